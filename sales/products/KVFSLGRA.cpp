/*
 * Runs a stock query for one product laid out as a size grid: a row per branch and division, a
 * column per size, showing stock, retail price or wholesale price. The form alternates between an
 * input state and a result state, and HabilitaPesquisaGrade is the switch between them. Leaving
 * the reference field loads the product into the data module's qrProduto, and the search reads the
 * product codes from there rather than from the typed text. PesquisaSaldoGrade then loads the
 * sizes into tamanhos_, builds and opens the query and shapes the grid columns from those same
 * sizes, so that order must hold.
 */
#include "sales/products/KVFSLGRA.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/products/KVFLCPRO.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/NovosControles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr const char* CRLF = "\r\n";

// The kinds of "Tipo de Exibição": the value and the column prefix it shows.
struct TExibicao {
    // Texto is the list caption and Grupo the group title placed over the size columns.
    const char* Texto;
    const char* Valor;
    const char* Prefixo;
    const char* Grupo;
};
// The order here is the order in the list. The value "E" is also tested literally in FormShow and
// DefineColunas, and the prefixes are repeated where PesquisaSaldoGrade formats the fields, so a
// change here must reach those places too.
constexpr TExibicao kExibicoes[] = {
    {"Estoque", "E", "SLD", "Saldo Real"},
    {"Preço Varejo", "V", "VAR", "Preço Varejo"},
    {"Preço Atacado", "A", "ATA", "Preço Atacado"},
};

// The whole part of a TDateTime counts days and the fraction is the time, so the cast drops the
// time: 45000.75 becomes 45000.0, midnight of the same day. The clock is the database server's,
// matching the checks made when searching.
TDateTime Hoje() {
    return TDateTime(static_cast<double>(static_cast<long long>(ObtemDataHoraServidor(dmGeral().Db).Val)));
}

} // namespace

TfrmSaldoGrade::TfrmSaldoGrade(QWidget* pParent) : QWidget(pParent), dm(dmSaldoGrade()) {
    setObjectName("frmSaldoGrade");
    setWindowTitle(QStringLiteral("Saldo Por Grade"));
    auto* raiz = new QVBoxLayout(this);
    pnEntrada = new QWidget(this);
    pnEntrada->setObjectName("pnEntrada");
    auto* g = new QGridLayout(pnEntrada);
    chFilial = new QCheckBox(QStringLiteral("Filial"), pnEntrada);
    chFilial->setObjectName("chFilial");
    cbFilial = NovaLista(pnEntrada, "cbFilial");
    g->addWidget(chFilial, 0, 0);
    g->addWidget(cbFilial, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Referência básica:"), pnEntrada), 1, 0);
    edREFBAS = new TComboDlg(pnEntrada);
    edREFBAS->setObjectName("edREFBAS");
    CampoMaiusculo(edREFBAS);
    g->addWidget(edREFBAS, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Saldo até Dia:"), pnEntrada), 1, 2);
    edData = new TOptionalDateEdit(pnEntrada);
    edData->setObjectName("edData");
    // The width is measured on a sample one digit longer than a full date, plus 12 pixels, so it
    // follows the current font.
    edData->setMinimumWidth(edData->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    g->addWidget(edData, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Estoque:"), pnEntrada), 2, 0);
    cbEstoque = NovaLista(pnEntrada, "cbEstoque");
    g->addWidget(cbEstoque, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Tabela de Preço:"), pnEntrada), 3, 0);
    g->addWidget(new QLabel(QStringLiteral("Varejo:"), pnEntrada), 3, 1);
    cbVarejo = NovaLista(pnEntrada, "cbVarejo");
    g->addWidget(cbVarejo, 3, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Atacado:"), pnEntrada), 4, 1);
    cbAtacado = NovaLista(pnEntrada, "cbAtacado");
    g->addWidget(cbAtacado, 4, 2, 1, 2);
    auto* botoes = new QVBoxLayout;
    btCancelar = new QPushButton(QStringLiteral("&Cancela"), pnEntrada);
    btCancelar->setObjectName("btCancelar");
    btCancelar->setToolTip(QStringLiteral("Cancela a pesquisa. Via teclado use Esc."));
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), pnEntrada);
    btPesquisar->setObjectName("btPesquisar");
    btPesquisar->setToolTip(QStringLiteral("Localizar bônus conforme os dados informados. Via teclado use F4"));
    for (QPushButton* b : {btPesquisar, btCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    // The buttons take column 4 across all five input rows, and column 3 absorbs the spare width.
    g->addLayout(botoes, 0, 4, 5, 1);
    g->setColumnStretch(3, 1);
    raiz->addWidget(pnEntrada);

    pnFiltro = new QWidget(this);
    pnFiltro->setObjectName("pnFiltro");
    auto* filtro = new QHBoxLayout(pnFiltro);
    filtro->setContentsMargins(0, 0, 0, 0);
    filtro->addWidget(new QLabel(QStringLiteral("Tipo de Exibição:"), pnFiltro));
    edFiltroColunas = NovaLista(pnFiltro, "edFiltroColunas");
    TStringList tipos;
    // A tab separates the caption from the value, as in "Estoque\tE"; the rest of the code works
    // with the value part.
    for (const TExibicao& e : kExibicoes)
        tipos.Add(std::string(e.Texto) + "\t" + e.Valor);
    edFiltroColunas->SetItems(tipos);
    filtro->addWidget(edFiltroColunas);
    filtro->addStretch();
    raiz->addWidget(pnFiltro);

    grdPesquisa = new TDbGrid(this);
    grdPesquisa->setObjectName("grdPesquisa");
    grdPesquisa->SetDataSet(&dm.qrPesquisa);
    grdPesquisa->SetReadOnly(true);
    grdPesquisa->SetEditing(false);
    grdPesquisa->SetRowSelect(false);
    // Greys the two columns that DefineColunas puts first and that SetFixedCols(2) keeps fixed, so
    // they read as row headings.
    grdPesquisa->OnCalcCellColors = [](TDbGrid&, TField& f, TCellStyle& s, bool, TGridDrawState) {
        if (SameText(f.FieldName(), "FILIAL") || SameText(f.FieldName(), "ITEDIV"))
            s.Brush = clBtnFace;
    };
    raiz->addWidget(grdPesquisa, 1);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The clicked signal comes only from the user, not from setChecked or setEnabled, which is why
    // HabilitaPesquisaGrade calls chFilialClick itself.
    connect(chFilial, &QCheckBox::clicked, this, [this] { chFilialClick(); });
    connect(edREFBAS, &QLineEdit::editingFinished, this, [this] { edREFBASExit(); });
    edREFBAS->OnCustomDlg = [this](TComboDlg&) { edREFBASCustomDlg(); };
    connect(edFiltroColunas, &QComboBox::currentIndexChanged, this, [this] { edFiltroColunasChange(); });
    // Key presses are delivered to the focused child, so the filter sits on the application to
    // catch the shortcuts before any control handles them. eventFilter narrows it back to this
    // form.
    qApp->installEventFilter(this);
    setMinimumSize(720, 460);
}

TfrmSaldoGrade::~TfrmSaldoGrade() {
    // The application object outlives this form, so the filter installed in the constructor is
    // taken off here.
    qApp->removeEventFilter(this);
}

// Qt sends a show event whenever the widget becomes visible again. The flag lets FormShow run on
// the first one only, so later ones don't reset what the user has entered.
void TfrmSaldoGrade::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TfrmSaldoGrade::closeEvent(QCloseEvent* pEvento) {
    FormClose();
    QWidget::closeEvent(pEvento);
}

// The lists must be loaded before their values are set. HabilitaPesquisaGrade comes after that,
// and focus last, because a disabled field cannot take it.
void TfrmSaldoGrade::FormShow() {
    TdmDominio& dominio = dmDominio();
    dominio.CarregaComboPadrao(*cbFilial, 31);
    // The two filters overlap: a table with VAREJO 2 is offered in both lists, 0 only for retail,
    // 1 and 3 only for wholesale.
    dominio.CarregaCombo(*cbVarejo, 159, "VAREJO IN (0, 2)");
    dominio.CarregaCombo(*cbAtacado, 159, "VAREJO IN (1, 2, 3)");
    dominio.CarregaComboPadrao(*cbEstoque, 68);
    // Closing first forces a fresh read of the configuration, whose PREVAR is the default retail
    // table.
    dm.qrCFG.Close();
    dm.qrCFG.Open();
    edData->SetDate(Hoje());
    cbEstoque->SetValue("0");
    cbVarejo->SetValue(dm.qrCFG.IsEmpty() ? "" : dm.qrCFG.FieldByName("PREVAR").AsString());
    cbAtacado->setCurrentIndex(cbAtacado->count() > 0 ? 0 : -1);
    edFiltroColunas->SetValue("E");
    HabilitaPesquisaGrade(true);
    if (edREFBAS->isEnabled())
        edREFBAS->setFocus();
}

void TfrmSaldoGrade::FormClose() {
    for (TDataSet* q : {static_cast<TDataSet*>(&dm.qrPesquisa), static_cast<TDataSet*>(&dm.qrProduto),
                        static_cast<TDataSet*>(&dm.qrSubDivisoes), static_cast<TDataSet*>(&dm.qrCFG)})
        q->Close();
}

void TfrmSaldoGrade::chFilialClick() {
    // Unticking also clears the chosen branch, so ticking again requires a new choice;
    // btPesquisarClick refuses a ticked box with no branch.
    const bool marcado = chFilial->isChecked() && chFilial->isEnabled();
    cbFilial->setEnabled(marcado);
    if (!marcado)
        cbFilial->setCurrentIndex(-1);
    AtualizaCoresCampos(pnEntrada);
}

// With text it looks the product up directly; with blank text it opens the product search dialog.
// The previous product is closed first, so cancelling the dialog or finding nothing leaves no
// product loaded and btPesquisarClick will refuse to search.
void TfrmSaldoGrade::LocalizaProdutoBasico(const std::string& pTexto) {
    dm.qrProduto.Close();
    std::string filMat, codMat;
    if (!Trim(pTexto).empty())
        dm.AbreProduto(pTexto, "", "");
    else if (frmAchaPro().PesquisaProduto(filMat, codMat))
        dm.AbreProduto("", filMat, codMat);
    else
        return;
    if (dm.qrProduto.IsEmpty()) {
        dm.qrProduto.Close();
        ExibeMensagem("Produto não localizado.", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // The field is rewritten with the product's own REFBAS, which is what lets edREFBASExit
    // recognise it later. setText does not emit editingFinished, so this starts no second lookup.
    edREFBAS->setText(QString::fromStdString(dm.qrProduto.FieldByName("REFBAS").AsString()));
}

void TfrmSaldoGrade::edREFBASExit() {
    if (!edREFBAS->isEnabled())
        return;
    const std::string texto = Trim(edREFBAS->text().toStdString());
    if (texto.empty()) {
        // An emptied field must also drop the loaded product, since the search takes its codes
        // from qrProduto.
        dm.qrProduto.Close();
        return;
    }
    // leaving the field again on the product it shows looks nothing up twice
    if (dm.qrProduto.Active() && !dm.qrProduto.IsEmpty() && dm.qrProduto.FieldByName("REFBAS").AsString() == texto)
        return;
    LocalizaProdutoBasico(texto);
}

void TfrmSaldoGrade::edREFBASCustomDlg() {
    LocalizaProdutoBasico("");
}

void TfrmSaldoGrade::btPesquisarClick() {
    std::string erros;
    QWidget* foco = nullptr;
    // Problems accumulate into a single message. Each call replaces the focus target, so focus
    // goes to the last field reported: with the date and the retail table both missing, it lands
    // on cbVarejo.
    auto problema = [&](const std::string& pTexto, QWidget* pCampo) {
        erros += pTexto + CRLF;
        foco = pCampo;
    };
    const bool produto = dm.qrProduto.Active() && !dm.qrProduto.IsEmpty();
    if (Trim(edREFBAS->text().toStdString()).empty())
        problema("Preencha o Campo \"Referência básica\" do Produto!", edREFBAS);
    if (!produto)
        problema("Produto não Localizada!", edREFBAS);
    if (!edData->HasDate())
        problema("Preencha o Campo \"Saldo até Dia\"!", edData);
    else if (edData->Date().Val > ObtemDataHoraServidor(dmGeral().Db).Val)
        problema("Data do Saldo não pode ser maior que hoje!", edData);
    if (chFilial->isChecked() && cbFilial->Value().empty())
        problema("Preencha o Campo \"Filial\"!", cbFilial);
    if (cbVarejo->Value().empty())
        problema("Tabela de Preço Varejo não informada!", cbVarejo);
    if (cbAtacado->Value().empty())
        problema("Tabela de Preço Atacado não informada!", cbAtacado);
    if (cbEstoque->Value().empty())
        problema("Estoque não informada!", cbEstoque);
    if (!erros.empty()) {
        ExibeMensagem(std::string("Erro ao realizar pesquisa.") + CRLF + erros, "Erro", TTipoMensagem::Erro);
        if (foco && foco->isEnabled())
            foco->setFocus();
        return;
    }
    // An empty branch argument means the branch box is not ticked.
    PesquisaSaldoGrade(dm.qrProduto.FieldByName("FILMAT").AsString(), dm.qrProduto.FieldByName("CODMAT").AsString(),
                       dm.qrProduto.FieldByName("CODGRA").AsInteger(), edData->Date(), cbEstoque->Value(),
                       cbVarejo->Value(), cbAtacado->Value(), chFilial->isChecked() ? cbFilial->Value() : "");
}

// Works from its arguments and validates them again, so it does not rely on btPesquisarClick
// having run; only the display type is still read from the screen. Returns true only when rows
// were found and the form is in the result state. An empty pFilial is accepted without an error.
bool TfrmSaldoGrade::PesquisaSaldoGrade(const std::string& FILMAT, const std::string& CODMAT, int CODGRA,
                                        TDateTime pData, const std::string& pEstoque, const std::string& pVarejo,
                                        const std::string& pAtacado, const std::string& pFilial) {
    const TDateTime agora = ObtemDataHoraServidor(dmGeral().Db);
    std::string erros;
    if (Trim(FILMAT).empty() || Trim(CODMAT).empty())
        erros += std::string("Produto não informada!") + CRLF;
    if (pData.Val > agora.Val)
        erros += std::string("Data do Saldo não pode ser maior que hoje!") + CRLF;
    if (pData.Val == 0)
        erros += std::string("Não informado a Data para Saldo!") + CRLF;
    if (Trim(pVarejo).empty())
        erros += std::string("Tabela de Preço Varejo não informada!") + CRLF;
    if (Trim(pAtacado).empty())
        erros += std::string("Tabela de Preço Atacado não informada!") + CRLF;
    if (Trim(pEstoque).empty())
        erros += std::string("Estoque não informada!") + CRLF;
    // Runs before the error test, so even a refused call leaves the previous result closed.
    FechaPesquisaGrade();
    if (!erros.empty()) {
        ExibeMensagem(std::string("Erro ao realizar pesquisa.") + CRLF + erros, "Erro", TTipoMensagem::Erro);
        return false;
    }
    // 1.
    tamanhos_ = dm.AbreSubDivisoes(CODGRA);
    // 2. to 4. A day before the server's today (not the workstation's) reads the movements.
    TFiltroSaldoGrade f;
    f.FILMAT = FILMAT;
    f.CODMAT = CODMAT;
    f.Data = pData;
    f.Estoque = StrToIntDef(Trim(pEstoque), 0);
    f.TabelaVarejo = pVarejo;
    f.TabelaAtacado = pAtacado;
    f.Filial = pFilial;
    // Whole days are compared, ignoring the time. With the server at 45000.75, a date of 45000.0
    // is today and gives false, while 44999.0 gives true.
    f.DiaPassado = static_cast<long long>(pData.Val) < static_cast<long long>(agora.Val);
    dm.MontaPesquisa(tamanhos_, f);
    // 5. and 6.
    DefineColunas();
    dm.qrPesquisa.Open();
    if (dm.qrPesquisa.IsEmpty()) {
        ExibeMensagem("Nenhum registro satisfaz a condição.", "Erro", TTipoMensagem::Erro);
        // Goes back to the input state, with both queries closed, so the user can change the
        // criteria.
        btCancelarClick();
        return false;
    }
    DefineFormatoCampo(dm.qrPesquisa.FieldByName("SLDTOT"), 14, 4, true, 0);
    // All three fields of each size are formatted now, whichever kind is displayed, so switching
    // the kind later needs neither a new search nor new formats.
    for (const TTamanhoSaldoGrade& s : tamanhos_) {
        DefineFormatoCampo(dm.qrPesquisa.FieldByName(ColunaSaldoGrade("SLD", s.CODITE)), 7, 4, true, 0);
        DefineFormatoCampo(dm.qrPesquisa.FieldByName(ColunaSaldoGrade("VAR", s.CODITE)), 12, 2, true, 0);
        DefineFormatoCampo(dm.qrPesquisa.FieldByName(ColunaSaldoGrade("ATA", s.CODITE)), 12, 2, true, 0);
    }
    // Must come after Open: it calls edFiltroColunasChange, which does nothing unless both queries
    // are active and which applies the columns to the grid.
    HabilitaPesquisaGrade(false);
    return true;
}

// Each entry is tab-separated, starting with field, width and title and optionally ending with a
// group. For display type "V", a size named M gives a VAR column of width 15 titled M under "Preço
// Varejo". If no type matches, only the branch and division columns remain.
void TfrmSaldoGrade::DefineColunas() {
    TStringList& colunas = grdPesquisa->Selected();
    colunas.Clear();
    colunas.Add("FILIAL\t25\tFilial\tT");
    colunas.Add("ITEDIV\t10\tDivisão\tT");
    const std::string tipo = edFiltroColunas->Value();
    for (const TExibicao& e : kExibicoes) {
        if (tipo != e.Valor)
            continue;
        for (const TTamanhoSaldoGrade& s : tamanhos_)
            colunas.Add(ColunaSaldoGrade(e.Prefixo, s.CODITE) + "\t15\t" + s.NOMEXT + "\tT\t" + e.Grupo);
    }
    // The total exists only for stock; adding up prices across sizes would mean nothing.
    if (tipo == "E")
        colunas.Add("SLDTOT\t10\tSaldo~Total\tT");
    grdPesquisa->SetFixedCols(2);
}

void TfrmSaldoGrade::edFiltroColunasChange() {
    if (!dm.qrPesquisa.Active() || !dm.qrSubDivisoes.Active())
        return;
    DefineColunas();
    grdPesquisa->ApplySelected();
}

void TfrmSaldoGrade::HabilitaPesquisaGrade(bool pEntrada) {
    resultado_ = !pEntrada;
    btCancelar->setEnabled(!pEntrada);
    btPesquisar->setEnabled(pEntrada);
    // This enables cbFilial along with the others, so chFilialClick must follow to disable it
    // again when the box is not ticked. That call also tests whether chFilial is enabled, another
    // reason for this order.
    for (QWidget* w : {static_cast<QWidget*>(chFilial), static_cast<QWidget*>(cbFilial),
                       static_cast<QWidget*>(edREFBAS), static_cast<QWidget*>(edData), static_cast<QWidget*>(cbVarejo),
                       static_cast<QWidget*>(cbAtacado), static_cast<QWidget*>(cbEstoque)})
        w->setEnabled(pEntrada);
    if (pEntrada)
        chFilialClick();
    else
        edFiltroColunasChange();
    AtualizaCoresCampos(pnEntrada);
}

void TfrmSaldoGrade::FechaPesquisaGrade() {
    dm.qrPesquisa.Close();
    dm.qrSubDivisoes.Close();
}

void TfrmSaldoGrade::btCancelarClick() {
    FechaPesquisaGrade();
    HabilitaPesquisaGrade(true);
    if (edREFBAS->isEnabled())
        edREFBAS->setFocus();
}

bool TfrmSaldoGrade::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    // The widget test also guards the cast below, since an application filter sees events for
    // objects of every kind.
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(pObjeto);
    // isAncestorOf is false for widgets in another window, even one parented here, so dialogs and
    // open list popups keep their own Enter and Esc.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    return TrataTecla(alvo, static_cast<QKeyEvent*>(pEvento)->key());
}

bool TfrmSaldoGrade::TrataTecla(QWidget* pAlvo, int pTecla) {
    switch (pTecla) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        // F4 is consumed even while the search is disabled, so it never reaches the focused
        // control, where a combo box would open its list.
        return true;
    case Qt::Key_Escape:
        // Esc works in two steps: the first leaves the result, the next closes the form. Inside an
        // MDI area the enclosing subwindow is what has to close, otherwise its empty frame would
        // stay behind.
        if (resultado_)
            btCancelarClick();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (grdPesquisa->isAncestorOf(pAlvo))
            return false;
        // Enter moves to the next field by sending a Tab in its place, except in the grid, which
        // keeps its own Enter. The Tab passes through this same filter and falls to the default
        // case, so it does not loop. sendEvent is synchronous, so a local event object is enough.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(pAlvo, &tab);
        return true;
    }
    default:
        return false;
    }
}

void RegistraJanelaSaldoGrade() {
    RegistraModuloSaldoGrade();
    GaranteJanela<TfrmSaldoGrade>("TfrmSaldoGrade");
}
