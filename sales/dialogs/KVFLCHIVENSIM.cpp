/*
 * Builds a modal dialog that looks up past sales by five optional filters and shows the chosen
 * sale's items and installments under it. The dialog switches between two states: EstadoFiltro,
 * where criteria are edited, and EstadoResultado, where the filter panel is locked and the grids
 * are browsed. btPesquisarClick validates the criteria, packs them into a TFiltroHistVenSim, has
 * dm build the query and opens it; gdVendaScroll then opens the two detail queries. Branch and
 * customer reach the widgets through a static record filled before showing, while the period is
 * read from the session on show and written back on close.
 */
#include "sales/dialogs/KVFLCHIVENSIM.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVULayout.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QPushButton* Botao(QWidget* pPai, const char* pNome, const char* pTexto) {
    auto* b = new QPushButton(QString::fromUtf8(pTexto), pPai);
    b->setObjectName(pNome);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one.
    // Turning that off leaves Enter to keyPressEvent, which uses it to move the focus.
    b->setAutoDefault(false);
    return b;
}

// A pTag of 0 means no group. A non-zero tag puts the widget in a group that HabilitaCamposPorTag
// switches as a whole.
template <class W> W* Controle(QWidget* pPai, const char* pNome, int pTag = 0) {
    auto* w = new W(pPai);
    w->setObjectName(pNome);
    if (pTag)
        SetTag(w, pTag);
    return w;
}

void Colore(std::initializer_list<QWidget*> pControles, bool pHabilita) {
    for (QWidget* w : pControles) {
        w->setEnabled(pHabilita);
        SetControlColor(w, pHabilita ? clWindow : clBtnFace);
    }
}

// The focus may sit on a widget inside the grid, such as its view or a cell editor, so the whole
// parent chain is searched. A null pControle gives false.
bool NaGrade(QWidget* pControle) {
    for (QWidget* w = pControle; w; w = w->parentWidget())
        if (dynamic_cast<TDbGrid*>(w))
            return true;
    return false;
}

// Each entry holds tab-separated parts: field name, width, title, a mark and, for some, a group
// title. Entries are appended to Selected(), so a second call on the same grid would add to the
// first list. ApplySelected comes last, once the list is complete.
void Colunas(TDbGrid* pGrade, std::initializer_list<const char*> pLinhas) {
    for (const char* l : pLinhas)
        pGrade->Selected().Add(l);
    pGrade->SetReadOnly(true);
    pGrade->ApplySelected();
}

} // namespace

TfrmHistVenSim::TfrmHistVenSim(TDbConnection* pConexao, QWidget* pParent)
    : QDialog(pParent), dm(pConexao ? pConexao : &frmMenu()->DBGeral) {
    setObjectName("frmHistVenSim");
    setWindowTitle(QString::fromUtf8("Histórico de vendas simplificado"));
    setModal(true);
    resize(1100, 640);
    auto* principal = new QHBoxLayout(this);
    pnFiltros = new QGroupBox(QString::fromUtf8("Condições de Busca"), this);
    pnFiltros->setObjectName("pnFiltros");
    auto* f = new QGridLayout(pnFiltros);
    // l is the next free row of the layout, and l++ on the last widget of a row moves on. Here the
    // branch check box takes row 0, its combo row 1 and the customer check box row 2, while
    // cbfilpar, cdCodPar and btBuscaPar share row 3. A widget added in between must keep that
    // pattern or two rows will overlap.
    int l = 0;
    chkFilial = new QCheckBox("Filial", pnFiltros);
    cbFilial = Controle<TMappedComboBox>(pnFiltros, "cbFilial");
    f->addWidget(chkFilial, l++, 0, 1, 3);
    f->addWidget(cbFilial, l++, 0, 1, 3);
    chkParceiro = new QCheckBox("Parceiro", pnFiltros);
    cbfilpar = Controle<TMappedComboBox>(pnFiltros, "cbfilpar");
    cdCodPar = Controle<QLineEdit>(pnFiltros, "cdCodPar");
    cdCodPar->setMaxLength(6);
    btBuscaPar = Botao(pnFiltros, "btBuscaPar", "...");
    ednome = Controle<QLineEdit>(pnFiltros, "ednome");
    edsobrenome = Controle<QLineEdit>(pnFiltros, "edsobrenome");
    // Both names are filled by PreencheParceiro, not typed. Without a focus policy they are
    // skipped when Tab or Enter moves the focus.
    for (QLineEdit* e : {ednome, edsobrenome}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    f->addWidget(chkParceiro, l++, 0, 1, 3);
    f->addWidget(cbfilpar, l, 0);
    f->addWidget(cdCodPar, l, 1);
    f->addWidget(btBuscaPar, l++, 2);
    f->addWidget(ednome, l++, 0, 1, 3);
    f->addWidget(edsobrenome, l++, 0, 1, 3);
    chkDocumento = new QCheckBox("Documento", pnFiltros);
    edSerDoc = Controle<QLineEdit>(pnFiltros, "edSerDoc", TagDocumento);
    edSerDoc->setMaxLength(2);
    edEcfDoc = Controle<QLineEdit>(pnFiltros, "edEcfDoc", TagDocumento);
    edEcfDoc->setMaxLength(3);
    edNumDoc = Controle<QLineEdit>(pnFiltros, "edNumDoc", TagDocumento);
    edNumDoc->setMaxLength(8);
    f->addWidget(chkDocumento, l++, 0, 1, 3);
    f->addWidget(edSerDoc, l, 0);
    f->addWidget(edEcfDoc, l, 1);
    f->addWidget(edNumDoc, l++, 2);
    chkPeriodo = new QCheckBox(QString::fromUtf8("Período"), pnFiltros);
    dtPerIni = Controle<TOptionalDateEdit>(pnFiltros, "dtPerIni", TagPeriodo);
    dtPerFim = Controle<TOptionalDateEdit>(pnFiltros, "dtPerFim", TagPeriodo);
    f->addWidget(chkPeriodo, l++, 0, 1, 3);
    f->addWidget(new QLabel("De", pnFiltros), l, 0);
    f->addWidget(dtPerIni, l++, 1, 1, 2);
    f->addWidget(new QLabel(QString::fromUtf8("Até"), pnFiltros), l, 0);
    f->addWidget(dtPerFim, l++, 1, 1, 2);
    chkVendedor = new QCheckBox("Vendedor", pnFiltros);
    cbFilVen = Controle<TMappedComboBox>(pnFiltros, "cbFilVen", TagVendedor);
    cbApeVen = Controle<TMappedComboBox>(pnFiltros, "cbApeVen", TagVendedor);
    f->addWidget(chkVendedor, l++, 0, 1, 3);
    f->addWidget(cbFilVen, l, 0, 1, 2);
    f->addWidget(cbApeVen, l++, 2);
    f->addWidget(new QLabel(QString::fromUtf8("Ordenação"), pnFiltros), l++, 0, 1, 3);
    cbOrdem = Controle<QComboBox>(pnFiltros, "cbOrdem");
    // The position matters: btPesquisarClick reads index 1 as ordering by document and any other
    // index as not. New entries must go after these two.
    cbOrdem->addItems({"Data da Venda", "Documento"});
    f->addWidget(cbOrdem, l++, 0, 1, 3);
    f->setRowStretch(l, 1);
    principal->addWidget(pnFiltros);

    auto* direita = new QVBoxLayout();
    auto* divisor = new QSplitter(Qt::Vertical, this);
    gdVenda = Controle<TDbGrid>(divisor, "gdVenda");
    gdItem = Controle<TDbGrid>(divisor, "gdItem");
    gdParcela = Controle<TDbGrid>(divisor, "gdParcela");
    gdVenda->SetDataSet(&dm.qr_Venda);
    gdItem->SetDataSet(&dm.qr_Item);
    gdParcela->SetDataSet(&dm.qr_Parcela);
    Colunas(gdVenda,
            {"CODFIL\t4\tFilial\tT\tNota Fiscal", "NUMECF\t4\tECF\tT\tNota Fiscal", "CODSER\t4\tSérie\tT\tNota Fiscal",
             "NUMNOT\t8\tNúmero\tT\tNota Fiscal", "CNT_RO\t4\tCRO\tT\tNota Fiscal",
             "DATHOR\t16\tData da Venda\tT\tNota Fiscal", "NATURE\t20\tNatureza da operação\tT\tNota Fiscal",
             "VLRLIQ\t10\tValor Líquido\tT\tNota Fiscal", "VLRNOT\t10\tValor Total\tT\tNota Fiscal",
             "DESPGT\t20\tPlano de Pagamento\tT\tNota Fiscal", "FILCLI\t4\tFilial\tT\tCliente",
             "CODCLI\t6\tCódigo\tT\tCliente", "NOMCLI\t24\tNome/Razão Social\tT\tCliente",
             "ULTNOM\t24\tSobrenome/Nome fantasia\tT\tCliente", "NUMDOC\t14\tCPF/CGC\tT\tCliente",
             "FILVEN\t4\tFilial\tT\tVendedor", "CODVEN\t6\tCódigo\tT\tVendedor", "APEUSU\t10\tApelido\tT\tVendedor"});
    Colunas(gdItem,
            {"NUMITE\t4\tItem\tT", "FILMAT\t4\tFilial\tT\tProduto", "CODMAT\t6\tCódigo\tT\tProduto",
             "CODEAN\t13\tEAN\tT\tProduto", "REFPRO\t10\tReferência\tT\tProduto", "DESMAT\t24\tDescrição\tT\tProduto",
             "ESPMAT\t16\tEspecificação\tT\tProduto", "ITEDIV\t6\tDivisão\tT\tProduto",
             "ITESUB\t6\tSub-Divisão\tT\tProduto", "QTDMOV\t8\tQtde\tT", "QTDENT\t8\tQtde Entregue\tT",
             "QTDDEVOLVIDA\t8\tQtde Devolvida\tT", "VLRUNI\t10\tValor Unitário\tT", "VLRMOV\t10\tValor Item\tT",
             "QTDFUT\t8\tQtde Entrega~Futura\tT", "QTDPEN\t8\tQtde Pendente\tT", "ESTPEN\t8\tQtde Estorno~Pendente\tT",
             "EMBQTD\t8\tQtde Original\tT"});
    Colunas(gdParcela, {"NUMPAR\t6\tNúmero~Parcela\tT", "PARCELA\t8\tParcela\tT", "SUBPAR\t4\tSub-Parcela\tT",
                        "NUMSUBPAR\t6\tNúmero~Sub-Parcela\tT", "DATVEN\t10\tVencimento\tT",
                        "PAGAME\t10\tData de Pagamento\tT", "VLRPAR\t10\tValor Parcela\tT", "VLRPGT\t10\tValor Pago\tT",
                        "SITUACAO\t16\tSituação\tT", "PORTADOR\t16\tPortador\tT"});
    direita->addWidget(divisor, 1);
    auto* botoes = new QHBoxLayout();
    btPesquisar = Botao(this, "btPesquisar", "&Pesquisar");
    btCancelar = Botao(this, "btCancelar", "&Cancelar");
    btOk = Botao(this, "btOk", "    O&K");
    botoes->addStretch(1);
    for (QPushButton* b : {btPesquisar, btCancelar, btOk})
        botoes->addWidget(b);
    direita->addLayout(botoes);
    principal->addLayout(direita, 1);

    // Items and installments follow the current sale through the pair CODFIL and SEQUEN, so the
    // sales query has to return both columns even if the grid does not show SEQUEN.
    dm.qr_Item.SetMasterSource(&dm.qr_Venda, "CODFIL;SEQUEN");
    dm.qr_Parcela.SetMasterSource(&dm.qr_Venda, "CODFIL;SEQUEN");
    // Moving to another sale runs gdVendaScroll. The callback captures this, which is valid
    // because dm, and with it the query, is a member of the dialog.
    dm.qr_Venda.AfterScroll = [this](TDataSet&) { gdVendaScroll(); };
    // The signal is clicked, not toggled, so a setChecked made by code, as in FormShow, does not
    // run these handlers. Code that ticks a box must bring the fields up to date itself.
    auto liga = [this](QCheckBox* c, std::function<void()> h) {
        connect(c, &QCheckBox::clicked, this, [h = std::move(h)](bool) { RunGuarded(h); });
    };
    liga(chkFilial, [this] { ClicaFilial(); });
    liga(chkParceiro, [this] { ClicaParceiro(); });
    // The three tagged groups need no handler of their own: the tag given to Controle selects the
    // fields to switch. Branch and customer fields carry no tag and go through ClicaFilial and
    // ClicaParceiro.
    liga(chkDocumento, [this] { HabilitaCamposPorTag(pnFiltros, TagDocumento, chkDocumento->isChecked()); });
    liga(chkPeriodo, [this] { HabilitaCamposPorTag(pnFiltros, TagPeriodo, chkPeriodo->isChecked()); });
    liga(chkVendedor, [this] { HabilitaCamposPorTag(pnFiltros, TagVendedor, chkVendedor->isChecked()); });
    connect(btBuscaPar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaParClick(); }); });
    // editingFinished fires on Enter and on loss of focus, so a typed code is looked up as soon as
    // the user leaves the field.
    connect(cdCodPar, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { cdCodParExit(); }); });
    connect(edEcfDoc, &QLineEdit::editingFinished, this, [this] { edEcfDocExit(); });
    connect(edNumDoc, &QLineEdit::editingFinished, this, [this] { edNumDocExit(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
}

// The arguments are stored before the dialog is shown because FormShow reads them from there.
// Blank arguments clear nothing: after a call with branch 01 and customer 01/000123, a call with
// just branch 02 opens with branch 02 and still that customer.
void TfrmHistVenSim::MostraHistorico(const std::string& pFilAtu, const std::string& pFilCli,
                                     const std::string& pCodCli) {
    TLembrados& l = Lembrados();
    if (!Trim(pFilAtu).empty())
        l.Filial = pFilAtu;
    if (!Trim(pFilCli).empty() && !Trim(pCodCli).empty()) {
        l.FilCli = pFilCli;
        l.CodCli = pCodCli;
    }
    ShowModalDialog(*this);
}

// A function-local static is built on the first call and lives until the program ends, so the
// returned reference stays valid for any instance.
TfrmHistVenSim::TLembrados& TfrmHistVenSim::Lembrados() {
    static TLembrados lembrados;
    return lembrados;
}

void TfrmHistVenSim::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}

// The combos are loaded first because the remembered values are then selected in them. The session
// period and the remembered criteria follow, and the dialog state is set at the end.
void TfrmHistVenSim::FormShow() {
    TdmDominio& dom = dmDominio();
    for (TMappedComboBox* c : {cbFilial, cbfilpar, cbFilVen})
        dom.CarregaCombo(*c, 31, "");
    dom.CarregaCombo(*cbApeVen, 39, "");
    const TSessao& s = Sessao();
    dtPerIni->SetDate(s.PrimeiroDiaMes);
    dtPerFim->SetDate(s.DataInicial);
    const TLembrados& l = Lembrados();
    if (!l.Filial.empty()) {
        chkFilial->setChecked(true);
        cbFilial->SetValue(l.Filial);
    }
    // Testing FilCli is enough, since MostraHistorico stores it together with a non-blank CodCli.
    // The cdCodParExit call looks the customer up to fill the names, and clears the fields if the
    // search fails.
    if (!l.FilCli.empty()) {
        chkParceiro->setChecked(true);
        cbfilpar->SetValue(l.FilCli);
        cdCodPar->setText(QString::fromStdString(l.CodCli));
        cdCodParExit();
    }
    // The boxes ticked above emit no clicked signal, so this last call is what brings enabling and
    // colours in line with them.
    EstadoFiltro();
}

// The panel is tested too because it is disabled while results are shown; a ticked box alone must
// not make the combo look editable then.
void TfrmHistVenSim::ClicaFilial() {
    Colore({cbFilial}, chkFilial->isChecked() && pnFiltros->isEnabled());
}

void TfrmHistVenSim::ClicaParceiro() {
    Colore({cbfilpar, cdCodPar, btBuscaPar}, chkParceiro->isChecked() && pnFiltros->isEnabled());
    // The two names keep the grey of a read-only field even when the customer filter is on.
    for (QLineEdit* e : {ednome, edsobrenome})
        SetControlColor(e, clBtnFace);
}

// An empty pFilial skips the query and blanks branch, code and both names, which is how the
// callers clear the customer. Otherwise the code is written back as received, so a padded code
// replaces what was typed.
void TfrmHistVenSim::PreencheParceiro(const std::string& pFilial, const std::string& pCodigo) {
    std::string nome, sobrenome;
    if (!pFilial.empty()) {
        TDbQuery q(&dm.Conexao());
        q.SQL().SetText("SELECT NOMCLI, ULTNOM FROM KV_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI");
        q.ParamByName("FILCLI").SetAsString(pFilial);
        q.ParamByName("CODCLI").SetAsString(pCodigo);
        q.Open();
        nome = q.FieldByName("NOMCLI").AsString();
        sobrenome = q.FieldByName("ULTNOM").AsString();
    }
    cbfilpar->SetValue(pFilial);
    cdCodPar->setText(QString::fromStdString(pCodigo));
    ednome->setText(QString::fromStdString(nome));
    edsobrenome->setText(QString::fromStdString(sobrenome));
}

// The search starts with an empty pair and returns the choice through the two references. If
// nothing is chosen, a customer already on screen is cleared as well.
void TfrmHistVenSim::btBuscaParClick() {
    std::string filial, codigo;
    if (PesquisaParceiro(filial, codigo, false))
        PreencheParceiro(filial, codigo);
    else
        PreencheParceiro("", "");
}

// Half a key counts as none: if the branch or the code is missing, the customer is cleared without
// a search. Otherwise the code is brought to width 6, so 123 gets three fill characters on its
// left before it is compared.
void TfrmHistVenSim::cdCodParExit() {
    std::string filial = cbfilpar->Value(), codigo = TrimmedTextOf(cdCodPar);
    if (filial.empty() || codigo.empty()) {
        PreencheParceiro("", "");
        return;
    }
    codigo = PadLeft(codigo, 6);
    if (PesquisaParceiro(filial, codigo, false))
        PreencheParceiro(filial, codigo);
    else
        PreencheParceiro("", "");
}

// Brings the typed value to width 3; a blank field stays blank, because btPesquisarClick treats
// blank as not given. Running it twice changes nothing, as the text is trimmed before it is padded
// again.
void TfrmHistVenSim::edEcfDocExit() {
    if (!TrimmedTextOf(edEcfDoc).empty())
        edEcfDoc->setText(QString::fromStdString(PadLeft(TrimmedTextOf(edEcfDoc), 3)));
}

// Works like edEcfDocExit, with width 6. The field itself accepts up to 8 characters.
void TfrmHistVenSim::edNumDocExit() {
    if (!TrimmedTextOf(edNumDoc).empty())
        edNumDoc->setText(QString::fromStdString(PadLeft(TrimmedTextOf(edNumDoc), 6)));
}

// Checks run first and may return early, leaving the dialog in the filter state. After them the
// filter goes to dm, the queries are opened and the state changes.
void TfrmHistVenSim::btPesquisarClick() {
    // F4 starts the search with the cursor still in a field. Moving the focus fires that field's
    // editingFinished, so a customer code just typed is looked up before it is read below. The two
    // document fields are then also formatted directly.
    focusNextChild();
    edEcfDocExit();
    edNumDocExit();
    TFiltroHistVenSim filtro;
    filtro.Filial = chkFilial->isChecked();
    filtro.Parceiro = chkParceiro->isChecked();
    filtro.Documento = chkDocumento->isChecked();
    filtro.Periodo = chkPeriodo->isChecked();
    filtro.Vendedor = chkVendedor->isChecked();
    if (filtro.Periodo) {
        // A missing end date becomes today, and this happens before the comparison below, which
        // needs both dates. A missing start date is refused instead of guessed. Equal dates pass
        // and give a one-day period.
        if (!dtPerFim->HasDate())
            dtPerFim->SetDate(Date());
        if (!dtPerIni->HasDate()) {
            ExibeMensagem("Selecione a data inicial do campo período!", "Aviso", TTipoMensagem::Aviso);
            return;
        }
        if (dtPerIni->Date().Val > dtPerFim->Date().Val) {
            ExibeMensagem("Data inicial do campo período não pode ser maior que a final!", "Aviso",
                          TTipoMensagem::Aviso);
            return;
        }
        filtro.DataIni = dtPerIni->Date();
        filtro.DataFim = dtPerFim->Date();
    }
    if (filtro.Vendedor && cbFilVen->Value().empty() && cbApeVen->Value().empty()) {
        ExibeMensagem("Selecione um vendedor.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    if (!filtro.Filial && !filtro.Parceiro && !filtro.Documento && !filtro.Periodo && !filtro.Vendedor) {
        ExibeMensagem("É necessário pelo menos um filtro para a pesquisa.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // These values are copied whether or not their box is ticked, so the tests below look at the
    // flag as well as the value.
    filtro.CodFil = cbFilial->Value();
    filtro.CodSer = TrimmedTextOf(edSerDoc);
    filtro.NumEcf = edEcfDoc->text().toStdString();
    filtro.NumNot = edNumDoc->text().toStdString();
    filtro.FilCli = cbfilpar->Value();
    filtro.CodCli = cdCodPar->text().toStdString();
    // A document counts as complete with series, ECF and number all filled in; one missing part
    // makes it too loose to spare the user the warning below.
    const bool documentoCompleto =
        filtro.Documento && !filtro.CodSer.empty() && !Trim(filtro.NumEcf).empty() && !Trim(filtro.NumNot).empty();
    const bool comCliente = filtro.Parceiro && !filtro.FilCli.empty() && !Trim(filtro.CodCli).empty();
    // Asks before a search narrowed by little more than the branch. Branch 01 alone asks, and so
    // does branch 01 with a salesman; branch 01 with a period, a full document or a full customer
    // does not. The message box is the last operand, so it appears when all the other conditions
    // hold, and any answer but yes stops the search.
    if (filtro.Filial && !filtro.CodFil.empty() && !documentoCompleto && !comCliente && !filtro.Periodo &&
        ExibeMensagem("Essa pesquisa fará uma busca demorada. Deseja continuar?", "Aviso", TTipoMensagem::SimNao) !=
            idYes)
        return;
    if (filtro.Vendedor && !cbApeVen->Value().empty()) {
        try {
            filtro.CodVen = dm.CodigoVendedor(cbApeVen->Value());
        } catch (const std::exception&) {
            ExibeMensagem("Não foi possível obter a chave primária da tabela.", "Erro", TTipoMensagem::Erro);
        }
        filtro.FilVen = cbFilVen->Value();
    }
    filtro.PorDocumento = cbOrdem->currentIndex() == 1;
    // The order matters: the query is built, then opened, then its details. EstadoResultado comes
    // last, so an exception on the way leaves the filters editable and btPesquisar enabled.
    dm.MontaVendas(filtro);
    gdVenda->setEnabled(true);
    dm.qr_Venda.Open();
    gdVendaScroll();
    EstadoResultado();
}

// Runs on each scroll of the sales and once directly after a search. The layouts are applied each
// time, but a detail query is opened just when it is closed; from then on the master link keeps it
// on the current sale. With the sales query closed nothing is opened.
void TfrmHistVenSim::gdVendaScroll() {
    TDbConnection& db = dm.Conexao();
    AplicaLayoutCamposUni(db, dm.qr_Venda, "VEN", "NOMCPO");
    AplicaLayoutCamposUni(db, dm.qr_Item, "IVE", "NOMCPO");
    AplicaLayoutCamposUni(db, dm.qr_Parcela, "REC", "NOMCPO");
    if (dm.qr_Venda.Active()) {
        if (!dm.qr_Item.Active())
            dm.qr_Item.Open();
        if (!dm.qr_Parcela.Active())
            dm.qr_Parcela.Open();
    }
}

// There is no separate state flag: the enabled state of btPesquisar tells the two states apart, so
// code that changes that button changes this answer too.
bool TfrmHistVenSim::Filtrando() const {
    return btPesquisar->isEnabled();
}

void TfrmHistVenSim::EstadoFiltro() {
    btPesquisar->setEnabled(true);
    btCancelar->setEnabled(false);
    btOk->setEnabled(false);
    // The panel goes first because Qt reports a child of a disabled parent as disabled. The
    // colours are updated last, when the fields have their final state.
    pnFiltros->setEnabled(true);
    HabilitaControles(pnFiltros, true);
    AtualizaCoresCampos(pnFiltros);
}

// Disabling btPesquisar also blocks F4, which tests the button. The grids lie outside pnFiltros
// and stay usable for browsing.
void TfrmHistVenSim::EstadoResultado() {
    btPesquisar->setEnabled(false);
    btCancelar->setEnabled(true);
    btOk->setEnabled(true);
    HabilitaControles(pnFiltros, false);
    pnFiltros->setEnabled(false);
}

// Goes back to the filters without closing the dialog; a new search can then start from them.
void TfrmHistVenSim::btCancelarClick() {
    dm.FechaConsultas();
    EstadoFiltro();
}

void TfrmHistVenSim::btOkClick() {
    done(QDialog::Accepted);
}

// F4 and F12 follow the enabled state of their buttons and are swallowed even when the button is
// off. Escape works in two steps: with results shown it returns to the filters, and from the
// filters it closes the dialog.
void TfrmHistVenSim::keyPressEvent(QKeyEvent* pEvento) {
    switch (pEvento->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            RunGuarded([this] { btPesquisarClick(); });
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            RunGuarded([this] { btCancelarClick(); });
        else
            done(QDialog::Rejected);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Outside the grids Enter acts like Tab. Inside a grid it is passed on to QDialog.
        if (!NaGrade(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(pEvento);
}

// OK, Escape and the window's close button all end here, because QDialog turns a close into reject
// and reject calls done. FormClose therefore needs no other hook.
void TfrmHistVenSim::done(int pResultado) {
    FormClose();
    QDialog::done(pResultado);
}

// The period is kept for the next FormShow whether the dialog was accepted or rejected, and even
// if no search was run. An empty date leaves the session's value as it was.
void TfrmHistVenSim::FormClose() {
    TSessao& s = Sessao();
    if (dtPerIni->HasDate())
        s.PrimeiroDiaMes = dtPerIni->Date();
    if (dtPerFim->HasDate())
        s.DataInicial = dtPerFim->Date();
    dm.FechaConsultas();
}
