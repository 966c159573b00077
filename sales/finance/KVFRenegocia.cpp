/*
 * Renegotiates a customer's open instalments: the user marks sales, chooses and adjusts a plan,
 * checks the new schedule and saves or prints it. TfrmRenegocia owns the TdmRenegocia whose
 * queries feed the grids and plan fields. CarregaCliente opens the sales; a mark runs
 * SelecaoAlterada, which prepares the plans; a chosen plan or changed condition leads to
 * MontaSituacaoApos, which rebuilds schedule, total and footers. somas_, totalAtual_ and
 * recalcula_ carry state between these steps. btOKClick checks the schedule before
 * GravaRenegociacao writes it, and LimpaTela returns the window to its empty state.
 */
#include "sales/finance/KVFRenegocia.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/BuscaParceiro.h"
#include "sales/finance/KVFReportRenegocia.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUDadosServidor.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/KVFRELAT.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "shared/base/KVUFuncoes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int FiguraSalvaImprime = 33;
// The same entry fills the menu's report list and is passed to ObtemCaminhoRelatorio, so the
// report printed is looked up under the entry the menu offers.
constexpr const char* kEntradaRelatorio = "MenuItemSalvaImprime=\\Renegocia";

// On once "Salva e Imprime › Padrão" was chosen, for the rest of the run.
bool salvaEImprime = false;
constexpr int DominioSeries = 30, DominioFiliais = 31, DominioUnidades = 42;
// Passed to the checks that let a user leave the limits of a plan: discount, rate, down payment,
// number and value of instalments.
constexpr int PermissaoForaDoPlano = 213;

std::string Valor2(double v) {
    return FormatFloat("#,##0.00", v);
}

TDbGrid* Grade(QWidget* pDono, const char* pNome, std::initializer_list<const char*> pColunas) {
    auto* g = new TDbGrid(pDono);
    g->setObjectName(pNome);
    for (const char* c : pColunas)
        g->Selected().Add(c);
    return g;
}

TDbEdit* Campo(QWidget* pDono, const char* pNome) {
    auto* e = new TDbEdit(pDono);
    e->setObjectName(pNome);
    return e;
}

QToolButton* Botao(QToolBar* pBarra, const char* pNome, const char* pTexto) {
    auto* b = new QToolButton(pBarra);
    b->setObjectName(pNome);
    b->setText(QString::fromUtf8(pTexto));
    pBarra->addWidget(b);
    return b;
}

} // namespace

TfrmRenegocia::TfrmRenegocia(QWidget* pParent) : QDialog(pParent), dm_(std::make_unique<TdmRenegocia>()) {
    setObjectName("frmRenegocia");
    setWindowTitle(QString::fromUtf8("Manutenção de Renegociação"));
    auto* barra = new QToolBar(this);
    btImprimir = Botao(barra, "btImprimir", "&Imprimir");
    btDesfaz = Botao(barra, "btDesfaz", "&Desfaz");
    btOk = Botao(barra, "btOk", "O&K");

    edParFil = new TMappedComboBox(this);
    edParFil->setObjectName("edParFil");
    edParFil->setEditable(true);
    edParFil->setMaximumWidth(120);
    ComboDlgPar = new QLineEdit(this);
    ComboDlgPar->setObjectName("ComboDlgPar");
    ComboDlgPar->setMaximumWidth(90);
    DBNOMPAR = new QLineEdit(this);
    DBNOMPAR->setObjectName("DBNOMPAR");
    DBNOMPAR->setReadOnly(true);
    DBULTNOM = new QLineEdit(this);
    DBULTNOM->setObjectName("DBULTNOM");
    DBULTNOM->setReadOnly(true);
    DBNOMPAR->setMinimumWidth(160);
    DBULTNOM->setMinimumWidth(120);
    cb_Codser = new TMappedComboBox(this);
    cb_Codser->setObjectName("cb_Codser");
    cb_Codctr = new TMappedComboBox(this);
    cb_Codctr->setObjectName("cb_Codctr");

    GroupBoxCondicao = new QGroupBox(QString::fromUtf8("Condições de Renegociação:"), this);
    GroupBoxCondicao->setObjectName("GroupBoxCondicao");
    cb_Plano = new QComboBox(GroupBoxCondicao);
    cb_Plano->setObjectName("cb_Plano");
    // the drop-down shows the plans' conditions in columns
    modeloPlanos_ = new QStandardItemModel(0, 6, cb_Plano);
    modeloPlanos_->setHorizontalHeaderLabels({QStringLiteral("Apelido"), QString::fromUtf8("Descrição"),
                                              QString::fromUtf8("Data 1ª parcela"), QStringLiteral("Total Parcelas"),
                                              QStringLiteral("Valor Parcela"), QStringLiteral("Valor Entrada")});
    cb_Plano->setModel(modeloPlanos_);
    auto* listaPlanos = new QTableView(cb_Plano);
    listaPlanos->setSelectionBehavior(QAbstractItemView::SelectRows);
    listaPlanos->verticalHeader()->hide();
    listaPlanos->horizontalHeader()->setStretchLastSection(true);
    listaPlanos->setMinimumWidth(640);
    cb_Plano->setView(listaPlanos);
    DBVLRDES = Campo(GroupBoxCondicao, "DBVLRDES");
    dbVTAXDES = Campo(GroupBoxCondicao, "dbVTAXDES");
    DBVLRENT = Campo(GroupBoxCondicao, "DBVLRENT");
    DBQTDPAR = Campo(GroupBoxCondicao, "DBQTDPAR");
    DBQTDPAR->setMaxLength(3);
    DBVLRPAR = Campo(GroupBoxCondicao, "DBVLRPAR");
    ed_PriPar = Campo(GroupBoxCondicao, "ed_PriPar");
    ed_SegPar = Campo(GroupBoxCondicao, "ed_SegPar");
    edTotal = new QLineEdit(GroupBoxCondicao);
    edTotal->setObjectName("edTotal");
    edTotal->setReadOnly(true);
    auto* cond = new QGridLayout(GroupBoxCondicao);
    int col = 0;
    // Puts a caption in row 0 and its widget below it, then moves one column on. The signs +, x
    // and = pass null and take a column with no widget, so the line reads as the sum that
    // MostraTotal works out: down payment + number x instalment = total.
    auto rotulo = [&](const char* t, QWidget* w) {
        cond->addWidget(new QLabel(QString::fromUtf8(t), GroupBoxCondicao), 0, col);
        if (w)
            cond->addWidget(w, 1, col);
        ++col;
    };
    rotulo("Plano", cb_Plano);
    rotulo("Desc/Acrés", DBVLRDES);
    rotulo("%", dbVTAXDES);
    rotulo("Entrada", DBVLRENT);
    rotulo("+", nullptr);
    rotulo("Nº Parc.", DBQTDPAR);
    rotulo("x", nullptr);
    rotulo("Parcela", DBVLRPAR);
    rotulo("=", nullptr);
    rotulo("Total", edTotal);
    rotulo("1º Vencto.", ed_PriPar);
    rotulo("2º Vencto.", ed_SegPar);

    grdVendas = Grade(this, "grdVendas",
                      {"RENEG\t4\tRenegociar", "CODFIL\t4\tFilial", "DOCUME\t18\tDocumento",
                       "DATHOR\t16\tData da Venda", "VLRLIQ\t12\tValor Líquido", "PERCENTUAL\t10\tPercentual %"});
    grdAposReneg = Grade(this, "grdAposReneg",
                         {"CODFIL\t4\tFilial", "DOCUME\t18\tDocumento", "NUMPAR\t4\tParcela", "DATVEN\t10\tVencimento",
                          "VLRPAR\t10\tValor ~Parcela"});
    grdRenegociacao = Grade(this, "grdRenegociacao",
                            {"CODFIL\t4\tFilial", "DOCUME\t18\tDocumento", "NUMPAR\t4\tParcela",
                             "DATVEN\t10\tVencimento", "VLRPAR\t12\tValor ~Parcela", "JUROS\t12\tc/ Juros",
                             "VLRBASE\t12\tValor ~Base", "OPEREC\t20\tOperação parcela"});
    grdRenegociacao->SetReadOnly(true);
    grdParcelas = Grade(this, "grdParcelas",
                        {"CODFIL\t4\tFilial", "DOCUME\t18\tDocumento", "NUMPAR\t4\tParcela", "DATVEN\t10\tVencimento",
                         "VLRPAR\t10\tValor ~Parcela", "JUROS\t10\tc/ Juros", "OPEREC\t20\tOperação parcela"});
    grdParcelas->SetReadOnly(true);
    grdItens = Grade(this, "grdItens",
                     {"CODFIL\t4\tFilial", "DOCUME\t18\tDocumento", "QTDMOV\t6\tQtd", "NOMPRO\t30\tProduto",
                      "VLRMOV\t10\tValor ~Item"});
    grdItens->SetReadOnly(true);
    for (TDbGrid* g : {grdAposReneg, grdRenegociacao, grdParcelas})
        g->SetShowFooter(true);
    pcDividas = new QTabWidget(this);
    pcDividas->setObjectName("pcDividas");
    pcDividas->addTab(grdRenegociacao, QStringLiteral("&3 - A Renegociar"));
    pcDividas->addTab(grdParcelas, QString::fromUtf8("&4 - Dívidas"));
    pcDividas->addTab(grdItens, QStringLiteral("&5 - Itens"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(edParFil);
    topo->addWidget(ComboDlgPar);
    topo->addWidget(DBNOMPAR, 3);
    topo->addWidget(DBULTNOM, 3);
    topo->addWidget(new QLabel(QString::fromUtf8("Série"), this));
    topo->addWidget(cb_Codser);
    topo->addWidget(new QLabel(QString::fromUtf8("Unidade de Negócio"), this));
    topo->addWidget(cb_Codctr);
    auto* meio = new QHBoxLayout;
    auto* vendas = new QVBoxLayout;
    // the grids' captions: Alt and the number moves to the grid
    auto* rotuloVendas = new QLabel(QStringLiteral("&1 - Vendas"), this);
    rotuloVendas->setBuddy(grdVendas);
    vendas->addWidget(rotuloVendas);
    vendas->addWidget(grdVendas);
    auto* apos = new QVBoxLayout;
    auto* rotuloApos = new QLabel(QString::fromUtf8("&2 - Situação Após a Renegociação:"), this);
    rotuloApos->setBuddy(grdAposReneg);
    apos->addWidget(rotuloApos);
    apos->addWidget(grdAposReneg);
    meio->addLayout(vendas, 3);
    meio->addLayout(apos, 2);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(barra);
    raiz->addLayout(topo);
    raiz->addLayout(meio, 2);
    raiz->addWidget(GroupBoxCondicao);
    raiz->addWidget(pcDividas, 2);
    resize(980, 640);

    TdmRenegocia& d = *dm_;
    grdVendas->SetDataSet(&d.qrVendas);
    grdAposReneg->SetDataSet(&d.qrApos);
    grdRenegociacao->SetDataSet(&d.qrRenegocia);
    grdParcelas->SetDataSet(&d.qrParcelas);
    grdItens->SetDataSet(&d.qrItens);
    // These fields edit the current row of qrPlanos directly, so moving to another plan changes
    // what they show, and a typed value is in the dataset before a schedule is rebuilt from it.
    DBVLRDES->SetDataField(&d.qrPlanos, "VLRDES");
    dbVTAXDES->SetDataField(&d.qrPlanos, "TAXDES");
    DBVLRENT->SetDataField(&d.qrPlanos, "VLRENT");
    DBQTDPAR->SetDataField(&d.qrPlanos, "QTDPAR");
    DBVLRPAR->SetDataField(&d.qrPlanos, "VLRPAR");
    ed_PriPar->SetDataField(&d.qrPlanos, "DATPRI");
    ed_SegPar->SetDataField(&d.qrPlanos, "DATSEG");

    // Only a change of the RENEG mark starts a recalculation. carregando_ keeps out the changes
    // made by the program while it opens a customer or works on the sales in SelecaoAlterada,
    // which could otherwise call itself.
    grdVendas->OnFieldChanged = [this](TDbGrid&, TField& f) {
        if (!carregando_ && UpperCase(f.FieldName()) == "RENEG")
            SelecaoAlterada();
    };
    grdAposReneg->OnCellChanged = [this](TDbGrid&) { Rodapes(); };
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (!ComboDlgPar->isModified())
            return;
        ComboDlgPar->setModified(false);
        const std::string escolhida = edParFil->Value();
        CarregaCliente(escolhida.empty() ? Trim(edParFil->currentText().toStdString()).substr(0, 3) : escolhida,
                       ComboDlgPar->text().toStdString());
    });
    // activated is emitted for a choice of the user, not for setCurrentText or clear, so the code
    // that fills the combo does not land in cb_PlanoClick.
    connect(cb_Plano, qOverload<int>(&QComboBox::activated), this, [this](int) { cb_PlanoClick(); });
    connect(DBVLRDES, &QLineEdit::editingFinished, this, [this] { DBVLRDESExit(); });
    connect(dbVTAXDES, &QLineEdit::editingFinished, this, [this] { dbVTAXDESExit(); });
    connect(DBVLRENT, &QLineEdit::editingFinished, this, [this] { DBVLRENTExit(); });
    connect(DBQTDPAR, &QLineEdit::editingFinished, this, [this] { DBQTDPARExit(); });
    connect(DBVLRPAR, &QLineEdit::editingFinished, this, [this] { DBVLRPARExit(); });
    connect(ed_PriPar, &QLineEdit::textEdited, this, [this](const QString& pTexto) { ed_PriParChange(pTexto); });
    connect(ed_PriPar, &QLineEdit::editingFinished, this, [this] { ed_PriParExit(); });
    connect(ed_SegPar, &QLineEdit::editingFinished, this, [this] { ed_SegParExit(); });
    edTotal->setFocusPolicy(Qt::NoFocus);

    // Cell colours: the rows of the sale under the cursor of the sales shaded, the editable cells of the new
    // schedule in the tooltip colour, the rest in the button face.
    grdVendas->SetCellColor(
        [this](TDataSet&, TField& pCampo) { return pCampo.ReadOnly() ? palette().color(QPalette::Button) : QColor(); });
    // A sale is identified by CODFIL and SEQUEN together. A row is shaded when both equal those of
    // the current sale; a dataset lacking either field, or no open sale, gives the plain colour.
    auto daVenda = [this](TDataSet& pDados, TField&) {
        TDataSet& v = dm().qrVendas;
        TField* fil = pDados.FindField("CODFIL");
        TField* seq = pDados.FindField("SEQUEN");
        const bool mesma = v.Active() && !v.IsEmpty() && fil && seq &&
                           fil->AsString() == v.FieldByName("CODFIL").AsString() &&
                           seq->AsString() == v.FieldByName("SEQUEN").AsString();
        return palette().color(mesma ? QPalette::Mid : QPalette::Button);
    };
    for (TDbGrid* g : {grdParcelas, grdItens, grdRenegociacao})
        g->SetCellColor(daVenda);
    grdAposReneg->SetCellColor([this, daVenda](TDataSet& pDados, TField& pCampo) {
        const std::string nome = UpperCase(pCampo.FieldName());
        return nome == "VLRPAR" || nome == "DATVEN" ? palette().color(QPalette::ToolTipBase) : daVenda(pDados, pCampo);
    });
    // Colours in several grids depend on the current row of grdVendas, so a move there changes
    // cells in grids that received no event of their own and must be redrawn.
    auto repinta = [this](TDbGrid& pOrigem) {
        for (TDbGrid* g : {grdVendas, grdAposReneg, grdRenegociacao, grdParcelas, grdItens})
            if (g != &pOrigem)
                g->View()->viewport()->update();
    };
    grdVendas->OnRowChanged = repinta;
    grdRenegociacao->OnRowChanged = repinta;
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    MenuSalva = new TRBPopupMenu(this);
    MenuSalva->setObjectName("MenuSalva");
    // PadraoClick reaches these items by position, Salva at 0 and Salva e Imprime at 1, so the
    // order of the two Add calls matters.
    TRBMenuItem& salva = MenuSalva->Items().Add("MenuItemSalva", "Salva");
    salva.RadioItem = true;
    salva.Checked = true;
    salva.OnClick = [this](TRBMenuItem&) { btOKClick(); };
    TRBMenuItem& salvaImprime = MenuSalva->Items().Add("MenuItemSalvaImprime", "Salva e Imprime");
    salvaImprime.RadioItem = true;
    salvaImprime.Add("MenuItemPadrao", "Padrão").OnClick = [this](TRBMenuItem&) { PadraoClick(); };
    MenuSalva->SetRBIniVar("RENEGOCIA");
    MenuSalva->RBList.Add(kEntradaRelatorio);
    qr_CFG.SQL().Add("SELECT RBPATH FROM KV_CFG");
    MenuSalva->DataSet = &qr_CFG;
    MenuSalva->OnRBEventItem = [this](TRBMenuItem&) { PadraoClick(); };
    btOk->setMenu(MenuSalva);
    btOk->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btOk, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(btImprimir, &QToolButton::clicked, this, [this] { btImprimirClick(); });
    LimpaTela();
}

TdmRenegocia& TfrmRenegocia::dm() {
    return *dm_;
}

void TfrmRenegocia::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    try {
        qr_CFG.SetConnection(&dm().Conexao());
        dmDominio().CarregaComboPadrao(*edParFil, DominioFiliais);
        dmDominio().CarregaCombo(*cb_Codser, DominioSeries, "TITAVU = 'T'");
        SeriePadrao();
        dmDominio().CarregaComboPadrao(*cb_Codctr, DominioUnidades);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro.", TTipoMensagem::Informacao);
    }
    edParFil->setFocus();
}

// Keeps a series already shown and otherwise takes the highest active code. MAX without GROUP BY
// returns one row even when no series matches, so the field is read without a test for an empty
// result.
void TfrmRenegocia::SeriePadrao() {
    if (!cb_Codser->currentText().isEmpty())
        return;
    TDbDataSet& q = dm().qrGeral;
    q.Close();
    q.SQL().Clear();
    q.SQL().Add("SELECT MAX(CODSER) AS CODSER FROM TD_SER WHERE SERATI = 'T' AND TITAVU = 'T'");
    q.Open();
    cb_Codser->SetValue(q.FieldByName("CODSER").AsString());
    q.Close();
}

// Completes the code to six characters with blanks on the left, 42 becoming four blanks and 42. If
// PesquisaParceiro returns false, nothing on the screen changes. A customer with no instalment to
// renegotiate, or an error, ends in LimpaTela; otherwise btDesfaz is enabled, which Escape and
// closeEvent take as the sign that a customer is loaded.
void TfrmRenegocia::CarregaCliente(const std::string& pFilial, const std::string& pCodigo) {
    std::string filial = pFilial;
    std::string codigo = Trim(pCodigo);
    if (!codigo.empty() && codigo.size() < 6)
        codigo = std::string(6 - codigo.size(), ' ') + codigo;
    if (!PesquisaParceiro(filial, codigo, false))
        return;
    try {
        edParFil->setEditText(QString::fromStdString(filial));
        ComboDlgPar->setText(QString::fromStdString(codigo));
        // Changes to RENEG while the sales open must not count as marks made by the user. The
        // catch resets the flag too, or later marks would have no effect after an error.
        carregando_ = true;
        const bool temVendas = dm().AbreCliente(filial, codigo);
        carregando_ = false;
        DBNOMPAR->setText(QString::fromStdString(dm().qrClientes.FieldByName("NOMCLI").AsString()));
        DBULTNOM->setText(QString::fromStdString(dm().qrClientes.FieldByName("ULTNOM").AsString()));
        if (!temVendas) {
            edParFil->setFocus();
            ExibeMensagem("O Cliente não possui parcelas para renegociar.", "Aviso.", TTipoMensagem::Aviso);
            LimpaTela();
            return;
        }
        Rodapes();
        btDesfaz->setEnabled(true);
    } catch (const std::exception& e) {
        carregando_ = false;
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro.", TTipoMensagem::Informacao);
        LimpaTela();
    }
}

// btDesfaz is switched on here but not off: with the last mark removed the customer is still
// loaded and can still be abandoned. LimpaTela is what switches it off.
void TfrmRenegocia::HabilitaSelecao(bool pLigado) {
    GroupBoxCondicao->setEnabled(pLigado);
    btOk->setEnabled(pLigado);
    btImprimir->setEnabled(pLigado);
    if (pLigado)
        btDesfaz->setEnabled(true);
}

// Recomputes what depends on the marked sales. The filter comes before the sums, the sums before
// the plans that are calculated from them, and the schedule after the plans. carregando_ stays on
// until CalculaPercentualVenda is done, so its changes to the sales do not start the handler
// again.
void TfrmRenegocia::SelecaoAlterada() {
    carregando_ = true;
    TdmRenegocia& d = dm();
    // 1.
    const bool marcada = d.FiltraParcelasSelecionadas();
    HabilitaSelecao(marcada);
    somas_ = d.SomasRenegociacao();
    // 2.
    bool planos = true;
    if (marcada) {
        planos = d.PreparaPlanos(somas_, DateOf(ObtemDataHoraServidor(d.Conexao())));
        if (planos) {
            cb_Plano->clear();
            ListaPlanos();
        }
    }
    // 3.
    d.CalculaPercentualVenda();
    carregando_ = false;
    if (!planos) {
        LimpaTela();
        return;
    }
    // 4.
    if (!d.qrRenegocia.Active() || d.qrRenegocia.IsEmpty()) {
        // With no instalment left to renegotiate, the schedule and its sale are closed, so that
        // the next mark makes MontaSituacaoApos create the sale anew.
        d.qrApos.Close();
        d.qr_VenApos.Close();
    } else {
        // The plan the user last picked is found again, so changing the marks does not send the
        // window to another plan. The key is empty until cb_PlanoClick has stored one.
        if (!codPgt_.empty())
            d.qrPlanos.Locate("FILPGT;CODPGT", {Variant(filPgt_), Variant(codPgt_)});
        MontaSituacaoApos();
    }
    // 5.
    if (d.qrPlanos.Active() && !d.qrPlanos.IsEmpty())
        cb_Plano->setCurrentText(QString::fromStdString(d.qrPlanos.FieldByName("APEPGT").AsString()));
    // 6.
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty() || !d.qrApos.Active() || d.qrApos.IsEmpty())
        btOk->setEnabled(false);
    Rodapes();
}

// Down payment plus number times instalment, rounded to the cent: 100.00 + 3 x 50.00 gives 250.00.
// totalAtual_ is the amount that DBVLRENTExit, DBQTDPARExit and DBVLRPARExit then divide again,
// and these three do nothing while edTotal is empty, that is, before a total exists.
void TfrmRenegocia::MostraTotal() {
    TDataSet& p = dm().qrPlanos;
    totalAtual_ = ArredondaValor(
        p.FieldByName("VLRENT").AsFloat() + p.FieldByName("QTDPAR").AsInteger() * p.FieldByName("VLRPAR").AsFloat(), 2);
    edTotal->setText(QString::fromStdString(Valor2(totalAtual_)));
}

// Remembers the plan's key, so that SelecaoAlterada can return to it, and rebuilds the schedule
// with the plans prepared afresh. Unless RENSOB is O, VLRBASE is then distributed over the
// instalments; the second Rodapes call is needed because the one in MontaSituacaoApos ran before
// that distribution.
void TfrmRenegocia::cb_PlanoClick() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || !d.qrPlanos.Locate("APEPGT", {Variant(cb_Plano->currentText().toStdString())}))
        return;
    filPgt_ = d.qrPlanos.FieldByName("FILPGT").AsString();
    codPgt_ = d.qrPlanos.FieldByName("CODPGT").AsString();
    recalcula_ = true;
    MontaSituacaoApos();
    const bool base = d.qrPlanos.FieldByName("RENSOB").AsString() != "O";
    MostraColunaBase(base);
    if (base)
        d.DistribuiValorBase(d.qrPlanos.FieldByName("VLRBASE").AsFloat(), somas_.Atualizado);
    Rodapes();
}

// Edits the column list and applies it only when the state really changes. With VLRBASE present
// OPEREC has index 7; removing VLRBASE, at index 6, moves OPEREC to 6, and inserting at 6 brings
// the first order back. Should OPEREC be missing, the column goes to the end.
void TfrmRenegocia::MostraColunaBase(bool pMostra) {
    TStringList& linhas = grdRenegociacao->Selected();
    int atual = -1;
    for (int i = 0; i < linhas.Count(); ++i)
        if (linhas[i].rfind("VLRBASE\t", 0) == 0)
            atual = i;
    if (pMostra == (atual >= 0))
        return;
    if (pMostra) {
        int antes = linhas.Count();
        for (int i = 0; i < linhas.Count(); ++i)
            if (linhas[i].rfind("OPEREC\t", 0) == 0)
                antes = i;
        linhas.Insert(antes, "VLRBASE\t12\tValor ~Base");
    } else {
        linhas.Delete(atual);
    }
    grdRenegociacao->ApplySelected();
}

bool TfrmRenegocia::ColunaBaseVisivel() const {
    const TStringList& linhas = grdRenegociacao->Selected();
    for (int i = 0; i < linhas.Count(); ++i)
        if (linhas[i].rfind("VLRBASE\t", 0) == 0)
            return true;
    return false;
}

// Copies the plans into the drop-down and puts the dataset back on the row it had. With as many
// rows as plans the cells are overwritten in place, which keeps the combo's current item; removing
// rows would reset it. With a different number the model is emptied and filled row by row.
void TfrmRenegocia::ListaPlanos() {
    TDataSet& p = dm().qrPlanos;
    if (!p.Active())
        return;
    const TBookmark marca = p.GetBookmark();
    const bool mesmaLista = modeloPlanos_->rowCount() == p.RecordCount();
    if (!mesmaLista)
        modeloPlanos_->removeRows(0, modeloPlanos_->rowCount());
    int linha = 0;
    for (p.First(); !p.Eof(); p.Next(), ++linha) {
        const QStringList textos = {
            QString::fromStdString(p.FieldByName("APEPGT").AsString()),
            QString::fromStdString(p.FieldByName("DESPGT").AsString()),
            QString::fromStdString(FormatDateTime("dd/mm/yyyy", p.FieldByName("DATPRI").AsDateTime())),
            QString::number(p.FieldByName("QTDPAR").AsInteger()),
            QString::fromStdString(Valor2(p.FieldByName("VLRPAR").AsFloat())),
            QString::fromStdString(Valor2(p.FieldByName("VLRENT").AsFloat()))};
        if (!mesmaLista)
            modeloPlanos_->insertRow(linha);
        for (int c = 0; c < textos.size(); ++c)
            modeloPlanos_->setData(modeloPlanos_->index(linha, c), textos[c]);
    }
    if (p.BookmarkValid(marca))
        p.GotoBookmark(marca);
    else
        p.First();
}

// Called at each keystroke, so a text that is not yet a date is dropped by TryStrToDate. A full
// date puts the row in edit state, without which AjustaSegundoVencimento writes nothing, and the
// second due date is replaced even if it was typed.
void TfrmRenegocia::ed_PriParChange(const QString& pTexto) {
    TDataSet& p = dm().qrPlanos;
    TDateTime data;
    if (!p.Active() || p.IsEmpty() || !TryStrToDate(pTexto.toStdString(), data))
        return;
    if (p.State() == dsBrowse)
        p.Edit();
    AjustaSegundoVencimento(data, true);
}

// The two refusals differ: a missing or past date leaves the row in edit, while a date outside the
// plan's limits is cancelled, which brings back the values the row had before.
void TfrmRenegocia::ed_PriParExit() {
    TdmRenegocia& d = dm();
    TDataSet& p = d.qrPlanos;
    if (!p.Active() || p.IsEmpty() || !IsEditing(p))
        return;
    // Both sides lose their time of day, so a first instalment due today passes this test whatever
    // the hour at the server.
    const TDateTime hoje = DateOf(ObtemDataHoraServidor(d.Conexao()));
    const TDateTime primeira = DateOf(p.FieldByName("DATPRI").AsDateTime());
    if (p.FieldByName("DATPRI").IsNull() || primeira.Val < hoje.Val) {
        ExibeMensagem("A data da primeira parcela deve ser maior ou igual a hoje.", "Aviso.", TTipoMensagem::Aviso);
        ed_PriPar->setFocus();
        return;
    }
    if (!PrimeiraDataDentroDoLimite(TdmRenegocia::PlanoDaLinha(p), primeira, hoje)) {
        ExibeMensagem("A data da primeira parcela está fora dos limites deste plano.", "Aviso.", TTipoMensagem::Aviso);
        p.Cancel();
        ed_PriPar->setFocus();
        return;
    }
    p.Post();
    if (d.qrApos.Active()) {
        recalcula_ = false;
        MontaSituacaoApos();
    }
}

void TfrmRenegocia::ed_SegParExit() {
    TdmRenegocia& d = dm();
    TDataSet& p = d.qrPlanos;
    if (!p.Active() || p.IsEmpty() || !IsEditing(p))
        return;
    p.Post();
    if (d.qrApos.Active()) {
        recalcula_ = false;
        MontaSituacaoApos();
    }
}

// Common end of the paths that change the plan, its conditions or the marks. recalcula_ says
// whether the plans are first prepared again from somas_; callers that have just stored typed
// conditions set it to false to keep them. It returns to true at the end, so that exception lasts
// for one call.
void TfrmRenegocia::MontaSituacaoApos() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty())
        return;
    // 1-2.
    const std::string fil = d.qrPlanos.FieldByName("FILPGT").AsString();
    const std::string cod = d.qrPlanos.FieldByName("CODPGT").AsString();
    // Preparing the plans can leave the dataset on another row, so the key read above is used to
    // go back to the same plan.
    if (recalcula_) {
        d.PreparaPlanos(somas_, DateOf(ObtemDataHoraServidor(d.Conexao())));
        d.qrPlanos.Locate("FILPGT;CODPGT", {Variant(fil), Variant(cod)});
    }
    // 3-5.
    if (d.qrPlanos.FieldByName("QTDPAR").AsInteger() >= 0 && (!d.qr_VenApos.Active() || d.qr_VenApos.IsEmpty()))
        CriaVendaRenegociada();
    d.MontaSituacaoApos(ObtemDataHoraServidor(d.Conexao()));
    const bool linhas = d.qrApos.Active() && !d.qrApos.IsEmpty();
    btOk->setEnabled(linhas);
    btImprimir->setEnabled(linhas);
    // 7-8.
    MostraTotal();
    ListaPlanos();
    AjustaSegundoVencimento(d.qrPlanos.FieldByName("DATPRI").AsDateTime(), false);
    cb_Plano->setCurrentText(QString::fromStdString(d.qrPlanos.FieldByName("APEPGT").AsString()));
    recalcula_ = true;
    Rodapes();
}

// UpdateRecord moves the typed text into the field first. The OLD_ fields hold the last accepted
// conditions, and the calculation starts from them because VLRDES in the row already has the new
// value. A difference up to 0.001 counts as no change: 10.0005 against 10.00 returns, 10.01 goes
// on.
void TfrmRenegocia::DBVLRDESExit() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty())
        return;
    DBVLRDES->UpdateRecord();
    const TPlanoRenegociacao plano = TdmRenegocia::PlanoDaLinha(d.qrPlanos);
    const double total = TotalPlano(plano, somas_.Valor, somas_.Atualizado);
    TCondicoes atual = TdmRenegocia::CondicoesDaLinha(d.qrPlanos);
    atual.VlrEnt = d.qrPlanos.FieldByName("OLD_VLRENT").AsFloat();
    atual.VlrPar = d.qrPlanos.FieldByName("OLD_VLRPAR").AsFloat();
    atual.VlrDes = d.qrPlanos.FieldByName("OLD_VLRDES").AsFloat();
    const double digitado = d.qrPlanos.FieldByName("VLRDES").AsFloat();
    if (std::abs(digitado - atual.VlrDes) <= 0.001)
        return;
    // The discount in the result is written back in both cases; an accepted one also changes down
    // payment, instalment, rate and the OLD_ copies, so a refusal leaves the next attempt with the
    // same starting point.
    const TResultadoDesconto r =
        AlteraDesconto(plano, total, atual, digitado, Sessao().Permitido(PermissaoForaDoPlano));
    if (d.qrPlanos.State() == dsBrowse)
        d.qrPlanos.Edit();
    d.qrPlanos.FieldByName("VLRDES").SetAsFloat(r.Condicoes.VlrDes);
    if (r.Aceito) {
        d.qrPlanos.FieldByName("VLRENT").SetAsFloat(r.Condicoes.VlrEnt);
        d.qrPlanos.FieldByName("VLRPAR").SetAsFloat(r.Condicoes.VlrPar);
        d.qrPlanos.FieldByName("TAXDES").SetAsFloat(r.TaxDes);
        for (const char* campo : {"VLRENT", "VLRPAR", "VLRDES"})
            d.qrPlanos.FieldByName(std::string("OLD_") + campo).SetValue(d.qrPlanos.FieldByName(campo).Value());
    }
    d.qrPlanos.Post();
    recalcula_ = false;
    MontaSituacaoApos();
}

// Same path as DBVLRDESExit with the rate as input and the discount as result. It does not compare
// with an earlier rate, so leaving the field while a plan is present rebuilds the schedule.
void TfrmRenegocia::dbVTAXDESExit() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty())
        return;
    dbVTAXDES->UpdateRecord();
    const TPlanoRenegociacao plano = TdmRenegocia::PlanoDaLinha(d.qrPlanos);
    const double total = TotalPlano(plano, somas_.Valor, somas_.Atualizado);
    TCondicoes atual = TdmRenegocia::CondicoesDaLinha(d.qrPlanos);
    atual.VlrEnt = d.qrPlanos.FieldByName("OLD_VLRENT").AsFloat();
    atual.VlrPar = d.qrPlanos.FieldByName("OLD_VLRPAR").AsFloat();
    atual.VlrDes = d.qrPlanos.FieldByName("OLD_VLRDES").AsFloat();
    const TResultadoDesconto r = AlteraTaxa(plano, total, atual, d.qrPlanos.FieldByName("TAXDES").AsFloat(),
                                            Sessao().Permitido(PermissaoForaDoPlano));
    if (d.qrPlanos.State() == dsBrowse)
        d.qrPlanos.Edit();
    // TAXDES keeps the typed rate
    d.qrPlanos.FieldByName("VLRDES").SetAsFloat(r.Condicoes.VlrDes);
    if (r.Aceito) {
        d.qrPlanos.FieldByName("VLRENT").SetAsFloat(r.Condicoes.VlrEnt);
        d.qrPlanos.FieldByName("VLRPAR").SetAsFloat(r.Condicoes.VlrPar);
        for (const char* campo : {"VLRENT", "VLRPAR", "VLRDES"})
            d.qrPlanos.FieldByName(std::string("OLD_") + campo).SetValue(d.qrPlanos.FieldByName(campo).Value());
    }
    d.qrPlanos.Post();
    recalcula_ = false;
    MontaSituacaoApos();
}

// Undoes a refused entry with the last accepted value. No rebuild is needed, as the schedule was
// not changed by what was typed. pCampo must have a companion field with the OLD_ prefix.
void TfrmRenegocia::Restaura(const char* pCampo) {
    TDataSet& p = dm().qrPlanos;
    if (p.State() == dsBrowse)
        p.Edit();
    p.FieldByName(pCampo).SetValue(p.FieldByName(std::string("OLD_") + pCampo).Value());
    p.Post();
}

// Common end of the handlers for down payment, number and value of instalments. The values go to
// the OLD_ fields in the same edit, so the next comparison is against what was just accepted, and
// recalcula_ is off so that preparing the plans does not replace them.
void TfrmRenegocia::GravaEntradaParcela(double pVlrEnt, double pVlrPar, int pQtdPar) {
    TDataSet& p = dm().qrPlanos;
    if (p.State() == dsBrowse)
        p.Edit();
    p.FieldByName("QTDPAR").SetAsInteger(pQtdPar);
    p.FieldByName("VLRENT").SetAsFloat(pVlrEnt);
    p.FieldByName("VLRPAR").SetAsFloat(pVlrPar);
    for (const char* campo : {"VLRENT", "VLRPAR", "QTDPAR"})
        p.FieldByName(std::string("OLD_") + campo).SetValue(p.FieldByName(campo).Value());
    p.Post();
    recalcula_ = false;
    MontaSituacaoApos();
}

// The total stays at totalAtual_ and EntradaAlterada gives the matching pair of down payment and
// instalment, or nothing when the typed value is refused. With zero instalments a refusal restores
// the old value without a message. PermiteForaDoPlano is reached only for a value outside the
// plan's limits.
void TfrmRenegocia::DBVLRENTExit() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty() || edTotal->text().isEmpty())
        return;
    DBVLRENT->UpdateRecord();
    const TPlanoRenegociacao plano = TdmRenegocia::PlanoDaLinha(d.qrPlanos);
    const int n = d.qrPlanos.FieldByName("QTDPAR").AsInteger();
    const double entrada = d.qrPlanos.FieldByName("VLRENT").AsFloat();
    if (std::abs(entrada - d.qrPlanos.FieldByName("OLD_VLRENT").AsFloat()) <= 0.001)
        return;
    const std::optional<TEntradaParcela> v = EntradaAlterada(totalAtual_, n, entrada);
    if (!v) {
        if (n != 0)
            ExibeMensagem("O valor da entrada não deve ser menor que zero e nem maior que o valor total.", "Aviso.",
                          TTipoMensagem::Aviso);
        Restaura("VLRENT");
        return;
    }
    if (!EntradaDentroDoLimite(plano, entrada, totalAtual_) &&
        !PermiteForaDoPlano("O valor da entrada está fora dos limites para este plano, Continuar?",
                            Sessao().Permitido(PermissaoForaDoPlano))) {
        Restaura("VLRENT");
        return;
    }
    GravaEntradaParcela(v->VlrEnt, v->VlrPar, n);
}

// A cleared field counts as zero instalments. A negative count is refused without a question, and
// one outside the plan's limits goes to PermiteForaDoPlano. The total does not change; down
// payment and instalment are worked out again from it.
void TfrmRenegocia::DBQTDPARExit() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty() || edTotal->text().isEmpty())
        return;
    DBQTDPAR->UpdateRecord();
    const TPlanoRenegociacao plano = TdmRenegocia::PlanoDaLinha(d.qrPlanos);
    const int n = d.qrPlanos.FieldByName("QTDPAR").IsNull() ? 0 : d.qrPlanos.FieldByName("QTDPAR").AsInteger();
    if (n == d.qrPlanos.FieldByName("OLD_QTDPAR").AsInteger())
        return;
    if (n < 0 || (!ParcelasDentroDoLimite(plano, n) &&
                  !PermiteForaDoPlano("O número de parcelas está fora\rdos limites para este plano. Continuar?",
                                      Sessao().Permitido(PermissaoForaDoPlano)))) {
        Restaura("QTDPAR");
        return;
    }
    const TEntradaParcela v = ParcelasAlteradas(totalAtual_, n, d.qrPlanos.FieldByName("VLRENT").AsFloat());
    GravaEntradaParcela(v.VlrEnt, v.VlrPar, n);
}

// Works the other way round from DBVLRENTExit: the instalment is given and the down payment
// follows from the total. The limit on that down payment is tested only when the plan has PriMin
// above zero; with no possible down payment the field goes back at once.
void TfrmRenegocia::DBVLRPARExit() {
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty() || edTotal->text().isEmpty())
        return;
    DBVLRPAR->UpdateRecord();
    const TPlanoRenegociacao plano = TdmRenegocia::PlanoDaLinha(d.qrPlanos);
    const int n = d.qrPlanos.FieldByName("QTDPAR").AsInteger();
    const double parcela = d.qrPlanos.FieldByName("VLRPAR").AsFloat();
    if (std::abs(parcela - d.qrPlanos.FieldByName("OLD_VLRPAR").AsFloat()) <= 0.001)
        return;
    const std::optional<double> entrada = EntradaDaParcela(totalAtual_, n, parcela);
    if (!entrada || (plano.PriMin > 0 && !EntradaDentroDoLimite(plano, *entrada, totalAtual_) &&
                     !PermiteForaDoPlano("Com esta Alteração, o valor da entrada\rfica fora dos limites para este "
                                         "plano. Continuar?",
                                         Sessao().Permitido(PermissaoForaDoPlano)))) {
        Restaura("VLRPAR");
        return;
    }
    GravaEntradaParcela(*entrada, parcela, n);
}

void TfrmRenegocia::CriaVendaRenegociada() {
    try {
        dm().CriaVendaRenegociada(Gravacao(), cb_Codser->Value());
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao criar nova venda renegociada: ") + e.what(), "Erro", TTipoMensagem::Erro);
    }
}

// Sets whether ed_SegPar can be used as soon as a plan is present, but writes DATSEG only while
// the row is in edit. With no instalments the date is cleared; otherwise it is calculated from the
// first one when empty or when pForca is set, so a typed second date survives a call with false.
void TfrmRenegocia::AjustaSegundoVencimento(TDateTime pPrimeira, bool pForca) {
    TDataSet& p = dm().qrPlanos;
    if (!p.Active() || p.IsEmpty())
        return;
    const int n = p.FieldByName("QTDPAR").AsInteger();
    ed_SegPar->setEnabled(n > 0);
    if (!IsEditing(p))
        return;
    TField& segunda = p.FieldByName("DATSEG");
    if (n <= 0)
        segunda.Clear();
    else if (segunda.IsNull() || pForca)
        segunda.SetAsDateTime(SegundoVencimento(TdmRenegocia::PlanoDaLinha(p), pPrimeira));
}

// DatSeq is the second due date if its edit is enabled and the field is filled, else the first:
// with QTDPAR 0 AjustaSegundoVencimento has disabled ed_SegPar, so DATPRI is used. isEnabled() is
// also false while GroupBoxCondicao is disabled.
TGravacaoRenegociacao TfrmRenegocia::Gravacao() {
    TdmRenegocia& d = dm();
    TGravacaoRenegociacao g;
    g.CodFil = Sessao().FilialAtual;
    g.FilUsu = Sessao().UsuarioFilial;
    g.CodUsu = Sessao().UsuarioCodigo;
    g.CodCtr = cb_Codctr->Value();
    g.Pagamento = ObtemDataHoraServidor(d.Conexao());
    if (d.qrPlanos.Active() && !d.qrPlanos.IsEmpty())
        g.DatSeq =
            d.qrPlanos
                .FieldByName(ed_SegPar->isEnabled() && !d.qrPlanos.FieldByName("DATSEG").IsNull() ? "DATSEG" : "DATPRI")
                .AsDateTime();
    return g;
}

bool TfrmRenegocia::SalvaEImprime() {
    return salvaEImprime;
}

void TfrmRenegocia::EsqueceSalvaEImprime() {
    salvaEImprime = false;
}

// Checks the schedule and hands over to GravaRenegociacao; printing alone comes this way too, with
// somenteImprime_ set. Losing the focus makes the edit in use emit editingFinished, so a value
// typed just before F12 or the click still reaches its handler and the schedule.
void TfrmRenegocia::btOKClick() {
    if (QWidget* ativo = QApplication::focusWidget(); ativo && isAncestorOf(ativo))
        ativo->clearFocus();
    TdmRenegocia& d = dm();
    if (!d.qrPlanos.Active() || d.qrPlanos.IsEmpty() || !d.qrApos.Active())
        return;
    // The loop below moves the cursor, and a cell still being edited has to be posted to be
    // checked with its new value.
    if (IsEditing(d.qrApos))
        d.qrApos.Post();
    std::vector<TParcelaConferida> parcelas;
    const TBookmark marca = d.qrApos.GetBookmark();
    for (d.qrApos.First(); !d.qrApos.Eof(); d.qrApos.Next()) {
        TParcelaConferida p;
        p.NumPar = NumeroParcelaApos(d.qrApos.FieldByName("NUMPAR").AsInteger());
        p.TemVencimento = !d.qrApos.FieldByName("DATVEN").IsNull();
        if (!d.qrApos.FieldByName("VLRPAR").IsNull())
            p.VlrPar = d.qrApos.FieldByName("VLRPAR").AsFloat();
        parcelas.push_back(p);
    }
    if (d.qrApos.BookmarkValid(marca))
        d.qrApos.GotoBookmark(marca);
    // The errors come back together and are shown in one message; GravaRenegociacao is not reached
    // unless the list is empty.
    const std::vector<std::string> erros =
        ConfereRenegociacao(cb_Codser->Value(), cb_Codctr->Value(), d.qrPlanos.FieldByName("QTDPAR").AsInteger(),
                            d.qrPlanos.FieldByName("VLRENT").AsFloat(), parcelas);
    if (!erros.empty()) {
        ExibeMensagem(JuntaMensagens(erros), "Aviso", TTipoMensagem::Aviso);
        return;
    }
    GravaRenegociacao();
}

void TfrmRenegocia::PadraoClick() {
    MenuSalva->Items().Items(0).Checked = false;
    MenuSalva->Items().Items(1).Checked = true;
    MenuSalva->AtualizaMenu();
    btOk->setProperty("ImageIndex", FiguraSalvaImprime);
    salvaEImprime = true;
    btOKClick();
}

// Runs the same checks as saving. The flag must go back to false on both ways out: left on, the
// next OK would print without applying the renegotiation.
void TfrmRenegocia::btImprimirClick() {
    if (QWidget* ativo = QApplication::focusWidget(); ativo && isAncestorOf(ativo))
        ativo->clearFocus();
    somenteImprime_ = true;
    try {
        btOKClick();
    } catch (...) {
        somenteImprime_ = false;
        throw;
    }
    somenteImprime_ = false;
}

// Filters the sales to the marked ones so that the report reads only those, with the grids
// detached to keep the moves off the screen. restaura undoes both on success and on error, and the
// report window is destroyed before it runs, while the filter is still in place.
void TfrmRenegocia::ImprimeRenegociacao() {
    TdmRenegocia& d = dm();
    for (TDataSet* q : {static_cast<TDataSet*>(&d.qrVendas), static_cast<TDataSet*>(&d.qrParcelas),
                        static_cast<TDataSet*>(&d.qrItens)})
        q->DisableControls();
    auto restaura = [&d] {
        d.qrVendas.SetFiltered(false);
        d.qrVendas.SetFilter("");
        for (TDataSet* q : {static_cast<TDataSet*>(&d.qrVendas), static_cast<TDataSet*>(&d.qrParcelas),
                            static_cast<TDataSet*>(&d.qrItens)})
            q->EnableControls();
    };
    try {
        d.qrVendas.SetFilter("RENEG = 'T'");
        d.qrVendas.SetFiltered(true);
        const std::string modelo = ObtemCaminhoRelatorio(d.Conexao(), kEntradaRelatorio, MenuSalva->CaminhoEscolhido());
        std::unique_ptr<TFormularioRelatorio> formulario = std::make_unique<TfrmReportRenegocia>(d);
        auto janela = std::make_unique<TFRMRELATORIOS>(
            this, TClasseFormularioRelatorio{}, formulario, "rpRenegocia", "dsRenegocia", modelo, "",
            dm().qrVendas.FieldByName("FILCLI").AsString(), dm().qrVendas.FieldByName("CODCLI").AsString(), "", "", "",
            false, false, "");
        if (!janela->isVisible())
            ShowModalDialog(*janela);
        janela.reset();
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

// MarcaRenegociadas runs even when only printing; AplicaRenegociacao does not. Printing comes
// after the writing, so an error in the writing skips it. The grids are attached again after the
// catch, which is passed with or without an error. LimpaTela then empties the window, except after
// printing alone, when the user can go on with the same schedule.
void TfrmRenegocia::GravaRenegociacao() {
    TdmRenegocia& d = dm();
    // 1.
    if (d.qrPlanos.Active() && !d.qrPlanos.IsEmpty())
        AjustaSegundoVencimento(d.qrPlanos.FieldByName("DATPRI").AsDateTime(), true);
    // 2.
    d.qrRenegocia.DisableControls();
    d.qrApos.DisableControls();
    try {
        const TGravacaoRenegociacao g = Gravacao();
        // 3.
        d.MarcaRenegociadas(g);
        // 4.
        if (!somenteImprime_)
            d.AplicaRenegociacao(g);
        // 5.
        if (salvaEImprime || somenteImprime_)
            ImprimeRenegociacao();
    } catch (const std::exception& e) {
        // 6.
        if (d.Conexao().InTransaction())
            d.Conexao().Rollback();
        ExibeMensagem(std::string("Erro: ") + e.what(), "Erro", TTipoMensagem::Erro);
    }
    // 7.
    d.qrRenegocia.EnableControls();
    d.qrApos.EnableControls();
    if (!somenteImprime_)
        LimpaTela();
}

// Does more than display: it also refreshes somas_, which the discount and rate handlers and the
// preparation of the plans use, so it has to run after changes to qrRenegocia.
void TfrmRenegocia::Rodapes() {
    TdmRenegocia& d = dm();
    // A closed dataset sums to zero. The walk moves the cursor, so the row is marked before and
    // restored after.
    auto soma = [](TDataSet& q, const char* campo) {
        double t = 0;
        if (!q.Active())
            return t;
        const TBookmark marca = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            t += q.FieldByName(campo).AsFloat();
        if (q.BookmarkValid(marca))
            q.GotoBookmark(marca);
        return t;
    };
    grdParcelas->SetFooterValue("VLRPAR", Valor2(soma(d.qrParcelas, "VLRPAR")));
    grdParcelas->SetFooterValue("JUROS", Valor2(soma(d.qrParcelas, "JUROS")));
    somas_ = d.SomasRenegociacao();
    grdRenegociacao->SetFooterValue("VLRPAR", Valor2(somas_.Valor));
    grdRenegociacao->SetFooterValue("JUROS", Valor2(somas_.Atualizado));
    grdRenegociacao->SetFooterValue("VLRBASE", Valor2(somas_.Base));
    grdAposReneg->SetFooterValue("VLRPAR", Valor2(soma(d.qrApos, "VLRPAR")));
}

// Brings the window back to the state before a customer. Clearing the plan key keeps the next
// customer from starting on this one's plan, and the empty edTotal stops the handlers that need a
// total. Branch and code stay as typed, as do series and business unit. Disabling btDesfaz tells
// Escape and closeEvent that nothing is left to abandon.
void TfrmRenegocia::LimpaTela() {
    edTotal->clear();
    totalAtual_ = 0;
    cb_Plano->clear();
    filPgt_.clear();
    codPgt_.clear();
    DBNOMPAR->clear();
    DBULTNOM->clear();
    btOk->setEnabled(false);
    btImprimir->setEnabled(false);
    btDesfaz->setEnabled(false);
    GroupBoxCondicao->setEnabled(false);
    recalcula_ = true;
    somas_ = {};
    dm().Fecha();
    edParFil->setFocus();
}

// Asks only when qrApos has pending updates or an open edit. Any answer but yes returns before
// LimpaTela and so leaves btDesfaz enabled, which closeEvent reads.
void TfrmRenegocia::btDesfazClick() {
    TDataSet& apos = dm().qrApos;
    const bool alterado = apos.Active() && (apos.UpdatesPending() || IsEditing(apos));
    if (alterado && ExibeMensagem("Foram inseridos dados. Deseja abandonar as alterações?", "Abandono de Alteração",
                                  TTipoMensagem::SimNao) != idYes)
        return;
    LimpaTela();
}

// Enter moves on like Tab, except in a grid or a multi-line edit or with Ctrl or Alt. Escape works
// in two steps: the first abandons the customer, the next, with btDesfaz off, closes the window.
// F12 and F11 go through click(), so they do the same as the buttons.
void TfrmRenegocia::keyPressEvent(QKeyEvent* pEvento) {
    if ((pEvento->key() == Qt::Key_Return || pEvento->key() == Qt::Key_Enter) &&
        !(pEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* foco = QApplication::focusWidget();
        bool emGrade = false;
        for (QWidget* w = foco; w && !emGrade; w = w->parentWidget())
            emGrade = dynamic_cast<TDbGrid*>(w) != nullptr;
        if (foco && isAncestorOf(foco) && !emGrade && !qobject_cast<QPlainTextEdit*>(foco) &&
            !qobject_cast<QTextEdit*>(foco)) {
            focusNextChild();
            return;
        }
    }
    if (pEvento->key() == Qt::Key_Escape) {
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    }
    if (pEvento->key() == Qt::Key_F12 && btOk->isEnabled()) {
        btOk->click();
        return;
    }
    if (pEvento->key() == Qt::Key_F11 && btImprimir->isEnabled()) {
        btImprimir->click();
        return;
    }
    QDialog::keyPressEvent(pEvento);
}

// Uses btDesfaz as the answer: still enabled after btDesfazClick means the user chose to stay, so
// the event is ignored and the window remains open with its data.
void TfrmRenegocia::closeEvent(QCloseEvent* pEvento) {
    if (btDesfaz->isEnabled()) {
        btDesfazClick();
        if (btDesfaz->isEnabled()) {
            pEvento->ignore();
            return;
        }
    }
    dm().Fecha();
    QDialog::closeEvent(pEvento);
}

void RegistraJanelaRenegocia() {
    GaranteJanela<TfrmRenegocia>("TfrmRenegocia");
}

// Asks for the window by the name that RegistraJanelaRenegocia uses; the two strings must match.
TfrmRenegocia& frmRenegocia() {
    return JanelaPesquisa<TfrmRenegocia>("TfrmRenegocia");
}
