/*
 * Runs a modal search for gift lists and returns the items the user marks, with their quantities.
 * SelecionaItensLista keeps a pointer to the caller's string list and shows the dialog;
 * btPesquisarClick opens the lists, and CarregaItensLista loads the items of the current one when
 * the row changes or the grid gains focus. btOkClick checks the marked quantities against the
 * balance and writes the accepted items to the caller's list. Grid layout and criteria are
 * restored on show, and the layout is saved once on close, with fechado_ guarding against a second
 * save.
 */
#include "sales/dialogs/KVFLCLIS.h"

#include "platform/data/EditMode.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SearchKeys.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVSpliter.h"
#include "sales/shell/kvcFiltroData.h"
#include "sales/shell/kvcItemFiltroData.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Read-only fields are painted grey to show that they are filled by code; editable ones keep their
// default colour.
QLineEdit* Texto(QWidget* pPai, const char* pNome, bool pSomenteLeitura) {
    auto* e = new QLineEdit(pPai);
    e->setObjectName(pNome);
    e->setReadOnly(pSomenteLeitura);
    if (pSomenteLeitura)
        SetControlColor(e, clBtnFace);
    return e;
}

} // namespace

TfrmAchaLis::TfrmAchaLis(QWidget* pParent) : TDialogoPesquisa(pParent), dm_(dmAchaLis()) {
    setObjectName("frmAchaLis");
    setWindowTitle(QStringLiteral("Pesquisa lista de presentes"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setSpacing(0);

    pnCriterios = new QWidget(this);
    pnCriterios->setObjectName("pnCriterios");
    auto* criterios = new QHBoxLayout(pnCriterios);
    pcCriterios = new QTabWidget(pnCriterios);
    pcCriterios->setObjectName("pcCriterios");
    tsGeral = new QWidget;
    tsGeral->setObjectName("tsGeral");
    pcCriterios->addTab(tsGeral, QStringLiteral("&Geral"));
    auto* geral = new QGridLayout(tsGeral);

    gbCliente = new QGroupBox(QStringLiteral("&Cliente:"), tsGeral);
    auto* lCli = new QGridLayout(gbCliente);
    ckCliente = new QCheckBox(QStringLiteral("Código"), gbCliente);
    ckCliente->setObjectName("ckCliente");
    cbFilCli = new TMappedComboBox(gbCliente);
    cbFilCli->setObjectName("cbFilCli");
    cdCodCli = new TComboDlg(gbCliente);
    cdCodCli->setObjectName("cdCodCli");
    cdCodCli->setMaxLength(6);
    edNomCli = Texto(gbCliente, "edNomCli", true);
    edUltNom = Texto(gbCliente, "edUltNom", true);
    lCli->addWidget(ckCliente, 0, 0);
    lCli->addWidget(cbFilCli, 0, 1);
    lCli->addWidget(cdCodCli, 0, 2);
    lCli->addWidget(edNomCli, 1, 0, 1, 3);
    lCli->addWidget(edUltNom, 2, 0, 1, 3);
    geral->addWidget(gbCliente, 0, 0);

    auto* gbLista = new QGroupBox(QStringLiteral("&Descrição da lista:"), tsGeral);
    auto* lLis = new QGridLayout(gbLista);
    edListaInicia = Texto(gbLista, "edListaInicia", false);
    edListaContem = Texto(gbLista, "edListaContem", false);
    lLis->addWidget(new QLabel(QStringLiteral("Inicia com"), gbLista), 0, 0);
    lLis->addWidget(edListaInicia, 0, 1);
    lLis->addWidget(new QLabel(QStringLiteral("Contém"), gbLista), 1, 0);
    lLis->addWidget(edListaContem, 1, 1);
    geral->addWidget(gbLista, 1, 0);

    rgSituacao = new QGroupBox(QStringLiteral("Situação"), tsGeral);
    rgSituacao->setObjectName("rgSituacao");
    auto* lSit = new QHBoxLayout(rgSituacao);
    rbTodas = new QRadioButton(QStringLiteral("Todas"), rgSituacao);
    rbAbertas = new QRadioButton(QStringLiteral("Abertas"), rgSituacao);
    rbCanceladas = new QRadioButton(QStringLiteral("Canceladas"), rgSituacao);
    for (QRadioButton* r : {rbTodas, rbAbertas, rbCanceladas})
        lSit->addWidget(r);
    // With neither of the other two buttons checked, btPesquisarClick sends situation 0, so this
    // default sets no restriction of its own.
    rbTodas->setChecked(true);
    geral->addWidget(rgSituacao, 2, 0);

    FiltroData = new TkvFiltroData(tsGeral);
    FiltroData->setObjectName("FiltroData");
    FiltroData->AdicionaFaixa("Validade", "LIS.DATVAL");
    // The range just added is number 0, with one line for its start and one for its end. The same
    // day-month-year shape is written twice because the notations differ: in Qt's pattern the day
    // and year are lower case, and MM is the month while mm would be minutes.
    for (TkvItemFiltroData* l : {FiltroData->LinhaDe(0), FiltroData->LinhaAte(0)}) {
        l->DisplayFormat = "DD/MM/YYYY";
        l->dtFiltro->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        l->AceitaNulo = true;
    }
    geral->addWidget(FiltroData, 0, 1, 3, 1);
    criterios->addWidget(pcCriterios, 1);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), pnCriterios);
    btPesquisar->setToolTip(QStringLiteral("Localiza as listas. Via teclado use F4."));
    btPesquisar->setAutoDefault(false);
    criterios->addWidget(btPesquisar, 0, Qt::AlignBottom);
    raiz->addWidget(pnCriterios);

    spCriterios = new TkvSplitter("Criterios", TAlinhamento::Topo, this);
    spCriterios->setFixedHeight(8);
    raiz->addWidget(spCriterios);

    GridListas = new TDbGrid(this);
    GridListas->setObjectName("GridListas");
    GridListas->SetDataSet(&dm_.qrDin_Lista);
    for (const char* c :
         {"FILCLI\t4\tFilial~Cliente\tT", "CODCLI\t7\tCódigo~Cliente\tT", "NOMCLI\t24\tNome/Razão Social\tT",
          "ULTNOM\t20\tSobrenome/Nome fantasia\tT", "DESLIS\t28\tDescrição da Lista\tT",
          "DATVAL\t10\tData de~validade\tT", "SITUACAO\t10\tSituação\tT"})
        GridListas->Selected().Add(c);
    GridListas->SetReadOnly(true);
    GridListas->SetRowSelect(true);
    GridListas->SetEditing(false);
    GridListas->ApplySelected();
    // Both grids stay disabled until a search has found something.
    GridListas->setEnabled(false);
    GridListas->OnRowChanged = [this](TDbGrid&) { GridListasChanged(); };
    // The focus lands on the inner view, not on the TDbGrid around it, so the filter has to watch
    // the view.
    GridListas->View()->installEventFilter(this);
    raiz->addWidget(GridListas, 1);

    gbItens = new QGroupBox(QStringLiteral("Itens da Lista"), this);
    gbItens->setObjectName("gbItens");
    auto* lItens = new QVBoxLayout(gbItens);
    // The toolbar gets a function instead of a fixed dataset because the items query opens and
    // closes with the searches. While it is closed the function returns null and there is nothing
    // to mark.
    tbItens = new TBarraMarcacao(
        gbItens, [this] { return dm_.qrDin_ListaItens.Active() ? &dm_.qrDin_ListaItens : nullptr; },
        "Inverte a seleção dos itens.", "Marca todos os itens", "Desmarca todos os itens.");
    lItens->addWidget(tbItens);
    GridListaItens = new TDbGrid(gbItens);
    GridListaItens->setObjectName("GridListaItens");
    GridListaItens->SetDataSet(&dm_.qrDin_ListaItens);
    // The mark F goes to VIRTUAL and QTD, the two columns that CarregaItensLista leaves editable;
    // the others have T. Both places must change together if another column becomes editable.
    for (const char* c : {"VIRTUAL\t6\tSelecionar\tF", "QTD\t12\tQuantidade\tF", "REFPRO\t14\tReferência\tT",
                          "DESMAT\t24\tDescrição\tT", "ESPMAT\t20\tEspecificação\tT", "DIVISAO\t10\tDivisão\tT",
                          "SUBDIVISAO\t10\tSubdivisão\tT", "QTDITE\t12\tQuantidade~do produto\tT",
                          "QTDRES\t12\tQuantidade~reservada\tT", "QTDCOM\t12\tQuantidade~comprada\tT"})
        GridListaItens->Selected().Add(c);
    GridListaItens->ApplySelected();
    GridListaItens->setEnabled(false);
    GridListaItens->OnCalcCellColors = [](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        TDataSet& d = f.DataSet();
        // The comparison is case-sensitive, so both spellings of the field name are accepted. The
        // quantity cell lights up just on marked rows, showing where a value is expected.
        const bool requerido = f.FieldName() == "QTD" || f.FieldName() == "qtd";
        s.Brush = requerido && Marcado(d) ? clInfoBk : clBtnFace;
        s.FontColor = Qt::black;
    };
    // the double click marks the row before the confirmation runs
    connect(GridListaItens->View(), &QTableView::doubleClicked, this, [this] { GridListaItensDblClick(); });
    lItens->addWidget(GridListaItens, 1);
    raiz->addWidget(gbItens, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setToolTip(QStringLiteral("Confirma os itens selecionados. Via teclado use F12."));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    for (QPushButton* b : {btOk, btCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    // toggled also fires when code changes the box, for instance when saved criteria are restored,
    // so the customer fields follow in that case too.
    connect(ckCliente, &QCheckBox::toggled, this, [this] { ckClienteClick(); });
    connect(cdCodCli, &QLineEdit::editingFinished, this, [this] { cdCodCliExit(); });
    cdCodCli->OnCustomDlg = [this](TComboDlg&) { cdCodCliCustomDlg(); };
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // A new check box emits no signal, so this call gives the customer fields their first,
    // disabled state.
    ckClienteClick();

    TSearchKeyActions teclas;
    teclas.Search = [this] { btPesquisarClick(); };
    teclas.CanSearch = [this] { return btPesquisar->isEnabled(); };
    teclas.Confirm = [this] { btOkClick(); };
    teclas.CanConfirm = [this] { return btOk->isEnabled(); };
    teclas.Close = [this] { reject(); };
    // Enter is handled in OtherKey instead, because its effect depends on where the focus is.
    teclas.EnterMovesFocus = false;
    teclas.OtherKey = [this](int pTecla, Qt::KeyboardModifiers pMod) {
        // Enter on the numeric keypad arrives with KeypadModifier, so that one is ignored.
        // Combined with Ctrl, Shift or Alt the key is not handled here.
        if ((pMod & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QWidget* foco = QApplication::focusWidget();
        QTableView* itens = GridListaItens->View();
        // While a cell is being edited the focus is on an editor inside the view, which still
        // counts as being in the grid.
        const bool naGrade = foco && (foco == itens || itens->isAncestorOf(foco));
        if (pTecla == Qt::Key_Return || pTecla == Qt::Key_Enter) {
            // In the items grid Enter confirms the dialog. The key counts as handled even if btOk
            // is disabled, so it does nothing else.
            if (naGrade) {
                if (btOk->isEnabled())
                    btOkClick();
                return true;
            }
            // Multi-line editors need Enter for a new line, so it is left to them; elsewhere it
            // moves to the next field.
            if (!foco || qobject_cast<QPlainTextEdit*>(foco) || qobject_cast<QTextEdit*>(foco))
                return false;
            focusNextChild();
            return true;
        }
        // Space toggles the mark when the view itself has the focus. The test is stricter than
        // naGrade on purpose: in an open cell editor the space belongs to the text.
        if (pTecla == Qt::Key_Space && foco == itens && dm_.qrDin_ListaItens.Active() &&
            !dm_.qrDin_ListaItens.IsEmpty()) {
            Marca(dm_.qrDin_ListaItens, !Marcado(dm_.qrDin_ListaItens));
            return true;
        }
        return false;
    };
    InstallSearchKeys(this, std::move(teclas));
    pnCriterios->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    resize(900, 720);
}

TfrmAchaLis::~TfrmAchaLis() = default;

// Lista must outlive the call, and lista_ points to it just for that time. Its content counts when
// the result is true, because btOkClick clears and fills it before its last checks. Quantidade is
// handed on to AbreItens each time items are loaded.
bool TfrmAchaLis::SelecionaItensLista(TStringList& Lista, const std::string& Quantidade) {
    lista_ = &Lista;
    quantidade_ = Quantidade;
    fechado_ = false;
    const int resultado = ExibeDialogo(*this);
    // done normally runs FormClose already; this covers a dialog that ended without passing
    // through done. The queries are closed afterwards, so the next call starts without old
    // results.
    if (!fechado_)
        FormClose();
    dm_.qrDin_Lista.Close();
    dm_.qrDin_ListaItens.Close();
    lista_ = nullptr;
    return resultado == QDialog::Accepted;
}

void TfrmAchaLis::showEvent(QShowEvent* pEvento) {
    TDialogoPesquisa::showEvent(pEvento);
    FormShow();
}

// Accepting, rejecting and closing the window all pass through done, so the layout is saved before
// the dialog goes away.
void TfrmAchaLis::done(int pResultado) {
    FormClose();
    TDialogoPesquisa::done(pResultado);
}

// The section is _frmAchaLisGridListas followed by the user's nickname, which gives each user a
// separate layout. Renaming the dialog or the grid object changes the key, and layouts saved under
// the old one are no longer found.
std::string TfrmAchaLis::SecaoGradeListas() const {
    return "_" + objectName().toStdString() + GridListas->objectName().toStdString() +
           Servico<IServicosPesquisa>().ApelidoUsuario();
}

void TfrmAchaLis::FormShow() {
    // Cleared again here so that closing after this show saves the layout once more.
    fechado_ = false;
    // The branch combo is filled before the saved criteria are read, so a restored branch has its
    // entry to select.
    dmDominio().CarregaComboPadrao(*cbFilCli, 31);
    if (spCriterios->Recolhido())
        spCriterios->Expande();
    pcCriterios->setCurrentWidget(tsGeral);
    ckCliente->setFocus();
    CarregaIni(GridListas);
    CarregaIni(pcCriterios);
    CarregaIni(this);
    // File and section must be set before LoadFromIniFile uses them. Enabled also lets FormClose
    // save; before the first show it would find nothing to do.
    TGridIniAttributes& ini = GridListas->IniAttributes();
    ini.Enabled = true;
    ini.FileName = ObtemArquivoIni();
    ini.SectionName = SecaoGradeListas();
    GridListas->LoadFromIniFile();
}

// May be called from both done and SelecionaItensLista; the flag turns the second call into a
// no-op.
void TfrmAchaLis::FormClose() {
    if (fechado_)
        return;
    fechado_ = true;
    if (GridListas->IniAttributes().Enabled)
        GridListas->SaveToIniFile();
}

void TfrmAchaLis::CarregaIni(QWidget* pContainer) {
    LeGrupoIni(pContainer);
}

void TfrmAchaLis::SalvaIni(QWidget* pContainer) {
    GravaGrupoIni(pContainer);
}

void TfrmAchaLis::ckClienteClick() {
    const bool marcado = ckCliente->isChecked();
    HabilitaCriterio(cbFilCli, marcado);
    HabilitaCriterio(cdCodCli, marcado);
    // The constructor calls this method before the window is shown, when moving the focus would
    // make no sense. On screen, ticking the box takes the user straight to the branch.
    if (marcado && isVisible())
        cbFilCli->setFocus();
}

// Unticking the box disables this field, and losing the focus that way can still fire
// editingFinished. The test keeps that from starting a customer search.
void TfrmAchaLis::cdCodCliExit() {
    if (!cdCodCli->isEnabled())
        return;
    CarregaClienteLista(cbFilCli->Value(), CodigoParceiro(TextOf(cdCodCli)));
}

// Starts the search with an empty pair, so the customer is picked there and not checked against
// what was typed.
void TfrmAchaLis::cdCodCliCustomDlg() {
    CarregaClienteLista("", "");
}

// Works on copies because the search returns the chosen branch and code through its references.
// The names are cleared first, so a failed search leaves no name of an earlier customer, though
// the typed branch and code stay. The names remain blank if the customer is not found by
// AbreCliente.
void TfrmAchaLis::CarregaClienteLista(const std::string& pFilCli, const std::string& pCodCli) {
    std::string filial = pFilCli, codigo = pCodCli;
    edNomCli->clear();
    edUltNom->clear();
    if (!PesquisaParceiro(filial, codigo, false))
        return;
    cbFilCli->SetValue(filial);
    cdCodCli->setText(QString::fromStdString(codigo));
    dm_.AbreCliente(filial, codigo);
    if (!dm_.qr_Cliente.IsEmpty()) {
        edNomCli->setText(QString::fromStdString(dm_.qr_Cliente.FieldByName("NOMCLI").AsString()));
        edUltNom->setText(QString::fromStdString(dm_.qr_Cliente.FieldByName("ULTNOM").AsString()));
    }
}

void TfrmAchaLis::btPesquisarClick() {
    TStringList validade;
    FiltroData->MontaFiltroSQL(validade);
    // Joining two fields lets one test cover both: with "Contém" alone filled in, descricao is not
    // empty and the search goes on. The situation is not counted, so choosing "Abertas" by itself
    // is refused.
    const std::string cliente = Trim(cbFilCli->Value() + TextOf(cdCodCli));
    const std::string descricao = Trim(TextOf(edListaInicia) + TextOf(edListaContem));
    if (cliente.empty() && descricao.empty() && validade.Count() == 0) {
        ExibeMensagem("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa", "Aviso",
                      TTipoMensagem::Aviso);
        pcCriterios->setCurrentWidget(tsGeral);
        ckCliente->setFocus();
        // A refused search also removes the results of the previous one, so the grids do not show
        // lists that match no current criteria.
        if (!dm_.qrDin_Lista.IsEmpty())
            dm_.qrDin_Lista.Close();
        if (!dm_.qrDin_ListaItens.IsEmpty())
            dm_.qrDin_ListaItens.Close();
        return;
    }
    TCriteriosLista c;
    c.Cliente = ckCliente->isChecked();
    c.FilCli = cbFilCli->Value();
    c.CodCli = TextOf(cdCodCli);
    c.ListaInicia = TextOf(edListaInicia);
    c.ListaContem = TextOf(edListaContem);
    // 1 stands for open, 2 for cancelled and 0 for all.
    c.Situacao = rbAbertas->isChecked() ? 1 : rbCanceladas->isChecked() ? 2 : 0;
    for (int i = 0; i < validade.Count(); ++i)
        c.Validade.push_back(validade[i]);
    dm_.MontaLista(c);
    // The grids are switched off while the query is replaced and come back on once at least one
    // list is found.
    GridListas->setEnabled(false);
    GridListaItens->setEnabled(false);
    {
        // The block ends the wait cursor right after Open, before a message box can appear, and
        // also if Open throws.
        TWaitCursor espera;
        dm_.qrDin_Lista.Open();
    }
    // the columns in the designed order, not the query's
    GridListas->ApplySelected();
    // Both queries are closed, so btOkClick finds no active items and refuses to confirm.
    if (dm_.qrDin_Lista.IsEmpty()) {
        dm_.qrDin_Lista.Close();
        dm_.qrDin_ListaItens.Close();
        ExibeMensagem("Nenhuma lista satifaz a condição.", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    GridListas->setEnabled(true);
    GridListaItens->setEnabled(true);
    GridListas->View()->setFocus();
    // Setting the focus sends FocusIn when the focus really changes, so the first list's items are
    // also loaded directly.
    CarregaItensLista();
}

void TfrmAchaLis::GridListasChanged() {
    CarregaItensLista();
}

// Just reacts and passes the event on; swallowing it would keep the view from handling its own
// focus.
bool TfrmAchaLis::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == GridListas->View() && pEvento->type() == QEvent::FocusIn)
        CarregaItensLista();
    return TDialogoPesquisa::eventFilter(pObjeto, pEvento);
}

// Focus and row events can arrive with the lists closed or empty, so those cases return early, as
// does a hidden items panel. CODFIL and SEQUEN identify the list, and quantidade_ is the value
// given to SelecionaItensLista.
void TfrmAchaLis::CarregaItensLista() {
    TDataSet& listas = dm_.qrDin_Lista;
    if (!listas.Active() || listas.IsEmpty() || !gbItens->isVisibleTo(this))
        return;
    dm_.AbreItens(listas.FieldByName("CODFIL").AsString(), listas.FieldByName("SEQUEN").AsString(), quantidade_);
    TDataSet& itens = dm_.qrDin_ListaItens;
    // Runs after AbreItens on each load, so the fields of the newly opened query get their access
    // rights. Names are upper-cased first, so their case does not matter. Everything but the mark
    // and the quantity becomes read-only.
    for (int i = 0; i < itens.FieldCount(); ++i) {
        TField& f = itens.Fields(i);
        const std::string nome = UpperCase(f.FieldName());
        f.SetReadOnly(nome != "VIRTUAL" && nome != "QTD");
    }
    for (const char* campo : {"QTD", "QTDITE", "QTDRES", "QTDCOM"})
        DefineFormatoCampo(itens.FieldByName(campo), 12, 4, false, 4);
    // a quantity of 0 is refused: the row keeps the one it had
    itens.FieldByName("QTD").OnValidate = [](TField& f) {
        if (f.AsCurrency() == Currency())
            throw EAbort("");
    };
    // Editing is switched on once the fields are restricted, and ApplySelected brings back the
    // designed columns after the reopening.
    GridListaItens->SetEditing(true);
    GridListaItens->ApplySelected();
}

// Sets the mark instead of toggling it, so double-clicking a marked row does not unmark it. Rows
// marked earlier are confirmed along with this one.
void TfrmAchaLis::GridListaItensDblClick() {
    TDataSet& itens = dm_.qrDin_ListaItens;
    if (!itens.Active() || itens.IsEmpty())
        return;
    Marca(itens, true);
    btOkClick();
}

void TfrmAchaLis::btOkClick() {
    // Taking the focus away lets a cell still being edited hand over its value. The Post further
    // down then stores that row before the loop leaves it; otherwise the last quantity typed could
    // be missed.
    TiraFoco(this);
    TDataSet& itens = dm_.qrDin_ListaItens;
    if (!itens.Active() || itens.IsEmpty()) {
        ExibeMensagem("Nenhum item da lista foi selecionado", "Erro", TTipoMensagem::Erro);
        return;
    }
    if (IsEditing(itens))
        itens.Post();
    // Emptied on each attempt, so a confirmation repeated after corrections does not add the same
    // items twice.
    if (lista_)
        lista_->Clear();
    std::string excedentes;
    // The loop moves the dataset's current row, so the position is kept here and restored after
    // it.
    const int atual = itens.RecNo();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (!Marcado(itens))
            continue;
        const Currency qtd = itens.FieldByName("QTD").AsCurrency();
        const Currency saldo = itens.FieldByName("SALDO").AsCurrency();
        // The limit itself is allowed: with a balance of 3, a quantity of 3 is added and 4 goes to
        // the warning text. An accepted item becomes REFPRO;CODFIL;SEQUEN;NUMITE;QTD; with a
        // closing semicolon, and the caller must split it in that order.
        if (qtd > saldo)
            excedentes += "- " + itens.FieldByName("DESMAT").AsString() + " " + itens.FieldByName("ESPMAT").AsString() +
                          " (Atual: " + itens.FieldByName("QTD").DisplayText() + " / " +
                          "Disponível: " + itens.FieldByName("SALDO").DisplayText() + ")\n";
        else if (lista_)
            lista_->Add(itens.FieldByName("REFPRO").AsString() + ";" + itens.FieldByName("CODFIL").AsString() + ";" +
                        itens.FieldByName("SEQUEN").AsString() + ";" + itens.FieldByName("NUMITE").AsString() + ";" +
                        itens.FieldByName("QTD").AsString() + ";");
    }
    itens.SetRecNo(atual);
    if (!excedentes.empty()) {
        const std::string pergunta =
            "Os seguintes itens estão com quantidade selecionada acima da disponível:\n\n" + excedentes +
            "\nDeseja retornar e alterar estes itens?\nCaso não sejam informadas quantidades válidas, os itens não "
            "serão adicionados.";
        // Yes keeps the dialog open at the first item for corrections. Any other answer goes on
        // without the items over the limit, since they were never added to the list.
        if (ExibeMensagem(pergunta, "Aviso", TTipoMensagem::SimNao) == idYes) {
            itens.First();
            return;
        }
    }
    // Reached when nothing was marked, or when all marked items were over the limit and the user
    // chose to go on. The dialog stays open, so a true result comes with at least one entry.
    if (!lista_ || lista_->Count() == 0) {
        ExibeMensagem("Nenhum item da lista foi selecionado", "Erro", TTipoMensagem::Erro);
        return;
    }
    accept();
}

// Callers should go through SelecionaItensLista on the returned window, because that call sets the
// target list and the quantity before showing it.
TfrmAchaLis& frmAchaLis() {
    return JanelaPesquisa<TfrmAchaLis>("TfrmAchaLis");
}
