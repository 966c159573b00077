/*
 * Shows the history of one product on tabs: charts, prices, stock balance, changes, purchases,
 * competitors' prices and average cost. A reference typed, picked in the grade search or taken
 * from the current product opens dm.Produto, and its key drives the page queries. A search checks
 * the permission, locks the inputs and loads the tab on view; other tabs load when first opened,
 * and carregadas_ records what is already loaded. The inputs stay locked until btDesfazClick, so
 * pages loaded at different moments share the same product, period and filters. The layout is kept
 * in the ini file between sessions.
 */
#include "sales/products/KVFHIPRO.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WindowsColor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/ImpressoraPadrao.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPosicaoEstoque.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFImpGrafico.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFOrigemReservas.h"
#include "sales/products/KVFSaldoNatureza.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/FuncoesTela.h"
#include "sales/ui/ServicosPesquisa.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPermissaoProdutos = 3;
// pages of PageControl1 and of the balance's own pages
enum { pgGrafico, pgPrecos, pgSaldo, pgAlteracoes, pgCompras, pgConcorrencia, pgCustoMedio };
enum { psPorFilial, psPorNatureza, psOrigem };
// chart pages of pcGraficos
enum { pcBarras, pcLinhas, pcGiroBar, pcGiroLin };

const QColor clBtnShadow{0xA0, 0xA0, 0xA0};

QLabel* Rotulo(QWidget* pPai, const char* pNome) {
    auto* l = new QLabel(pPai);
    l->setObjectName(pNome);
    return l;
}

QPushButton* Botao(QWidget* pPai, const char* pNome, const QString& pTexto, const QString& pDica) {
    auto* b = new QPushButton(pTexto, pPai);
    b->setObjectName(pNome);
    b->setToolTip(pDica);
    b->setAutoDefault(false);
    return b;
}

// The names are more than labels: HalilitaGrid finds two groups by theirs, and the saved layout of
// gdSaldo uses its name in the ini section.
template <class W> W* Nomeia(W* w, const char* pNome) {
    w->setObjectName(pNome);
    return w;
}

// Builds a read-only grid and stores its column list, each entry being field, width, heading and a
// flag. The columns take effect later, when ApplySelected runs with the query open.
TDbGrid* Grade(QWidget* pPai, const char* pNome, TDataSet* pDados, std::initializer_list<const char*> pColunas) {
    auto* g = Nomeia(new TDbGrid(pPai), pNome);
    g->SetDataSet(pDados);
    g->SetReadOnly(true);
    g->SetEditing(false);
    for (const char* c : pColunas)
        g->Selected().Add(c);
    return g;
}

// The average-cost legend: row colours and what they mean.
struct TCorCusto {
    // Held with blue in the high byte, as Windows stores colours: 0x0000FF is red, not blue.
    int Cor;
    const char* Legenda;
};
// CorCusto picks these rows by position and the legend shows them in this order, so an entry put
// in the middle shifts the indexes used there.
constexpr TCorCusto kCoresCusto[] = {{14085098, "Compras"},
                                     {13631229, "Saldo Inicial"},
                                     {10935728, "Ajuste"},
                                     {15526869, "Vendas"},
                                     {0x0000FF, "Estoque inválido por ter ficado negativo em data anterior"}};

QColor CorCusto(const std::string& pTipMov, double pOrdem) {
    // A negative order wins over the movement type: an "A" row with order -1 gets the last colour,
    // not the adjustment one.
    if (pOrdem < 0)
        return ColorFromBgr(static_cast<unsigned>(kCoresCusto[4].Cor));
    if (pTipMov == "C" || pTipMov == "I" || pTipMov == "N")
        return ColorFromBgr(static_cast<unsigned>(kCoresCusto[0].Cor));
    if (pTipMov == "S")
        return ColorFromBgr(static_cast<unsigned>(kCoresCusto[1].Cor));
    if (pTipMov == "A")
        return ColorFromBgr(static_cast<unsigned>(kCoresCusto[2].Cor));
    // Types not named above take the sales colour.
    return ColorFromBgr(static_cast<unsigned>(kCoresCusto[3].Cor));
}

// The user's nickname ends the section name, so users sharing an ini file keep separate layouts.
std::string SecaoLayout() {
    return "_frmHisPro" + Servico<IServicosPesquisa>().ApelidoUsuario();
}

} // namespace

// Builds the widgets and wires them up but runs no page query; FormShow starts that on the first
// show.
TFrmhispro::TFrmhispro(QWidget* pParent) : QWidget(pParent), dm(Dmhispro()) {
    setObjectName("frmHisPro");
    setWindowTitle(QStringLiteral("Histórico do Produto"));
    resize(557, 455);
    auto* raiz = new QVBoxLayout(this);

    // the inputs: reference and header, period, chart options and average cost
    gbEntradas = Nomeia(new QWidget(this), "gbEntradas");
    auto* entradas = new QHBoxLayout(gbEntradas);
    entradas->setContentsMargins(0, 0, 0, 0);
    auto* produto = Nomeia(new QGroupBox(QStringLiteral("Produto"), gbEntradas), "gbProduto");
    auto* f = new QFormLayout(produto);
    ComboCodRef = Nomeia(new TComboDlg(produto), "ComboCodRef");
    ComboCodRef->setMaxLength(15);
    CampoMaiusculo(ComboCodRef);
    f->addRow(QStringLiteral("Referência:"), ComboCodRef);
    lbDesmat = Rotulo(produto, "lbDesmat");
    lbEspmat = Rotulo(produto, "lbEspmat");
    lbNomdiv = Rotulo(produto, "lbNomdiv");
    lbItediv = Rotulo(produto, "lbItediv");
    lbNomsub = Rotulo(produto, "lbNomsub");
    lbItesub = Rotulo(produto, "lbItesub");
    lbProdutor = Rotulo(produto, "lbProdutor");
    lbMarca = Rotulo(produto, "lbMarca");
    f->addRow(QStringLiteral("Descrição:"), lbDesmat);
    f->addRow(QStringLiteral("Especificação:"), lbEspmat);
    // The left labels of these two rows are data too: MostraProduto fills them with the division
    // and subdivision names.
    f->addRow(lbNomdiv, lbItediv);
    f->addRow(lbNomsub, lbItesub);
    f->addRow(QStringLiteral("Produtor:"), lbProdutor);
    f->addRow(QStringLiteral("Marca:"), lbMarca);
    DtInicial = Nomeia(new TOptionalDateEdit(produto), "DtInicial");
    DtFinal = Nomeia(new TOptionalDateEdit(produto), "DtFinal");
    for (TOptionalDateEdit* d : {DtInicial, DtFinal})
        d->setMinimumWidth(90);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(DtInicial);
    periodo->addWidget(new QLabel(QStringLiteral("a"), produto));
    periodo->addWidget(DtFinal);
    f->addRow(QStringLiteral("Período:"), periodo);
    entradas->addWidget(produto, 1);

    auto* grafico = Nomeia(new QGroupBox(QStringLiteral("Gráfico:"), gbEntradas), "gbGrafico");
    auto* g = new QFormLayout(grafico);
    ckFilial = Nomeia(new QCheckBox(QStringLiteral("Filial"), grafico), "ckFilial");
    cbFilial = Nomeia(new TMappedComboBox(grafico), "cbFilial");
    g->addRow(ckFilial, cbFilial);
    ckEstoque = Nomeia(new QCheckBox(QStringLiteral("Estoque"), grafico), "ckEstoque");
    cbEstoque = Nomeia(new TMappedComboBox(grafico), "cbEstoque");
    g->addRow(ckEstoque, cbEstoque);
    auto* formato = new QHBoxLayout;
    rbBarras = Nomeia(new QRadioButton(QStringLiteral("Barras"), grafico), "rbBarras");
    rbLinhas = Nomeia(new QRadioButton(QStringLiteral("Linhas"), grafico), "rbLinhas");
    formato->addWidget(rbBarras);
    formato->addWidget(rbLinhas);
    g->addRow(QStringLiteral("Formato"), formato);
    auto* apresentacao = new QHBoxLayout;
    rbMensal = Nomeia(new QRadioButton(QStringLiteral("Mensal"), grafico), "rbMensal");
    rbSemanal = Nomeia(new QRadioButton(QStringLiteral("Semanal"), grafico), "rbSemanal");
    rbDiario = Nomeia(new QRadioButton(QStringLiteral("Diário"), grafico), "rbDiario");
    for (QRadioButton* r : {rbMensal, rbSemanal, rbDiario})
        apresentacao->addWidget(r);
    g->addRow(QStringLiteral("Apresentação"), apresentacao);
    // Radio buttons with the same parent exclude one another, so without separate groups choosing
    // Linhas would clear Mensal.
    auto* grupoFormato = new QButtonGroup(grafico);
    grupoFormato->addButton(rbBarras);
    grupoFormato->addButton(rbLinhas);
    auto* grupoApresentacao = new QButtonGroup(grafico);
    for (QRadioButton* r : {rbMensal, rbSemanal, rbDiario})
        grupoApresentacao->addButton(r);
    rbMensal->setChecked(true);
    entradas->addWidget(grafico);

    auto* custo = Nomeia(new QGroupBox(QStringLiteral("Custo Médio"), gbEntradas), "gbCustoMedio");
    auto* c = new QVBoxLayout(custo);
    cbFilialCusto = Nomeia(new TMappedComboBox(custo), "cbFilialCusto");
    ckConsolidado = Nomeia(new QCheckBox(QStringLiteral("Consolidado"), custo), "ckConsolidado");
    ckConsolidado->setChecked(true);
    c->addWidget(cbFilialCusto);
    c->addWidget(ckConsolidado);
    c->addStretch();
    btDesfaz =
        Botao(custo, "btDesfaz", QStringLiteral("&Desfaz"), QStringLiteral("Cancelar pesquisa. Via teclado use Esc."));
    btPesquisar = Botao(custo, "btPesquisar", QStringLiteral("&Pesquisar"),
                        QStringLiteral("Pesquisar saldo em estoque do produto conforme dados informados. Via teclado "
                                       "use F4."));
    c->addWidget(btDesfaz);
    c->addWidget(btPesquisar);
    entradas->addWidget(custo);
    raiz->addWidget(gbEntradas);

    PageControl1 = Nomeia(new QTabWidget(this), "PageControl1");
    // This has to come before the connections below, which use btimprime, pcSaldo and the rgExibir
    // buttons made in it. It also means that adding the tabs fires no PageControl1Change.
    CriaPaginas();
    raiz->addWidget(PageControl1, 1);

    // Handlers go through RunGuarded because Qt does not support exceptions thrown out of a slot.
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDesfazClick(); }); });
    connect(btimprime, &QPushButton::clicked, this, [this] { RunGuarded([this] { btimprimeClick(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { PageControl1Change(); }); });
    connect(pcSaldo, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { PageControl1Change(); }); });
    // editingFinished also comes with Enter while the field keeps the focus; the test lets through
    // only a real exit.
    connect(ComboCodRef, &QLineEdit::editingFinished, this, [this] {
        if (!ComboCodRef->hasFocus())
            RunGuarded([this] { ComboCodRefExit(); });
    });
    connect(ComboCodRef, &QLineEdit::textChanged, this,
            [this] { HabilitaPaginas(!Trim(ComboCodRef->text().toStdString()).empty() && dm.Produto.Active()); });
    ComboCodRef->OnCustomDlg = [this](TComboDlg&) { RunGuarded([this] { ComboCodRefCustomDlg(); }); };
    // toggled fires for the button going off as well as the one going on; acting on the latter
    // alone runs AjustaSeries once per choice.
    for (QRadioButton* r : {rbBarras, rbLinhas, rbValores, rbQuantidades, rbGiros})
        connect(r, &QRadioButton::toggled, this, [this](bool pLigado) {
            if (pLigado)
                AjustaSeries();
        });
    // toggled fires only on a change, so FormShow sets the combos' first state itself.
    connect(ckFilial, &QCheckBox::toggled, cbFilial, &QWidget::setEnabled);
    connect(ckEstoque, &QCheckBox::toggled, cbEstoque, &QWidget::setEnabled);
    connect(DtFinal, &QLineEdit::textChanged, this, [this] { update(); });
    // Installed on the application to catch keys wherever the focus is; eventFilter narrows them
    // down to this screen.
    qApp->installEventFilter(this);
}

TFrmhispro::~TFrmhispro() {
    qApp->removeEventFilter(this);
}

// Tabs, the inner ones of the balance included, must be added in the order of the pg and ps
// constants, because CarregaAtiva compares those with currentIndex.
void TFrmhispro::CriaPaginas() {
    tsGrafico = Nomeia(new QWidget(PageControl1), "tsGrafico");
    auto* gv = new QVBoxLayout(tsGrafico);
    auto* barra = new QHBoxLayout;
    auto* exibir = Nomeia(new QGroupBox(QStringLiteral("Exibir"), tsGrafico), "rgExibir");
    auto* ex = new QHBoxLayout(exibir);
    rbValores = Nomeia(new QRadioButton(QStringLiteral("Valores"), exibir), "rbValores");
    rbQuantidades = Nomeia(new QRadioButton(QStringLiteral("Quantidades"), exibir), "rbQuantidades");
    rbGiros = Nomeia(new QRadioButton(QStringLiteral("Giros"), exibir), "rbGiros");
    for (QRadioButton* r : {rbValores, rbQuantidades, rbGiros})
        ex->addWidget(r);
    rbValores->setChecked(true);
    barra->addWidget(exibir);
    barra->addStretch();
    btimprime = Botao(tsGrafico, "btimprime", QStringLiteral("&Imprimir"),
                      QStringLiteral("Imprime gráfico. Via teclado use F8."));
    barra->addWidget(btimprime);
    gv->addLayout(barra);
    pcGraficos = Nomeia(new QStackedWidget(tsGrafico), "pcGraficos");
    CriaGraficos(pcGraficos);
    pcGraficos->setMinimumHeight(240);
    gv->addWidget(pcGraficos, 1);
    PageControl1->addTab(tsGrafico, QStringLiteral("Gráfico"));

    tsPrecos = Nomeia(new QWidget(PageControl1), "tsPrecos");
    auto* pv = new QVBoxLayout(tsPrecos);
    pv->addWidget(new QLabel(QStringLiteral("Preços de Venda"), tsPrecos));
    gdVenda =
        Grade(tsPrecos, "gdVenda", &dm.Venda, {"TABELA\t25\tTabela\tT", "PRECO\t12\tPreço\tT", "MOEDA\t15\tMoeda\tT"});
    gdVenda->OnCalcCellColors = [this](TDbGrid&, TField&, TCellStyle& s, bool pRealce, TGridDrawState) {
        // Highlighted cells keep the grid's own colours. Among the others, a row with "D" in
        // TABATV gets the darker background.
        if (pRealce || !dm.Venda.Active())
            return;
        s.Brush = dm.Venda.FieldByName("TABATV").AsString() == "D" ? clBtnShadow : clBtnFace;
        s.FontColor = Qt::black;
    };
    pv->addWidget(gdVenda, 1);
    pv->addWidget(new QLabel(QStringLiteral("Histórico das Alterações"), tsPrecos));
    gdTLPre = Grade(tsPrecos, "gdTLPre", &dm.TLPre,
                    {"APEUSU\t10\tQuem fez\tT", "DATOPE\t18\tQuando\tT", "MSGLOG\t60\tO que foi feito...\tT"});
    pv->addWidget(gdTLPre, 1);
    PageControl1->addTab(tsPrecos, QStringLiteral("Preços"));

    tsSaldo = Nomeia(new QWidget(PageControl1), "tsSaldo");
    auto* sv = new QVBoxLayout(tsSaldo);
    pcSaldo = Nomeia(new QTabWidget(tsSaldo), "pcSaldo");
    tsPorFilial = Nomeia(new QWidget(pcSaldo), "tsPorFilial");
    auto* pf = new QVBoxLayout(tsPorFilial);
    auto* dia = new QHBoxLayout;
    dia->addWidget(new QLabel(QStringLiteral("Saldos do Dia:"), tsPorFilial));
    lbSaldosDia = Rotulo(tsPorFilial, "lbSaldosDia");
    dia->addWidget(lbSaldosDia);
    dia->addStretch();
    pf->addLayout(dia);
    // Created without columns: they depend on the list of stocks, which CarregaSaldoFilial reads
    // at each load.
    gdSaldo = Grade(tsPorFilial, "gdSaldo", &dm.qrDin_Saldo, {});
    gdSaldo->SetMinTitleLines(3);
    pf->addWidget(gdSaldo, 1);
    pcSaldo->addTab(tsPorFilial, QStringLiteral("Por Filial"));
    freSaldoNatureza = new TfreSaldoNatureza(pcSaldo);
    tsPorNatureza = freSaldoNatureza;
    pcSaldo->addTab(freSaldoNatureza, QStringLiteral("Por Natureza"));
    freOrigemReservas = new TfreOrigemReservas(pcSaldo, dm.Conexao);
    tsOrigem = freOrigemReservas;
    pcSaldo->addTab(freOrigemReservas, QStringLiteral("Origem das Reservas"));
    sv->addWidget(pcSaldo);
    PageControl1->addTab(tsSaldo, QStringLiteral("Saldo de Estoque"));

    tsAlteracoes = Nomeia(new QWidget(PageControl1), "tsAlteracoes");
    auto* av = new QHBoxLayout(tsAlteracoes);
    gdAlteracoes =
        Grade(tsAlteracoes, "gdAlteracoes", &dm.TLProTLGra, {"APEUSU\t10\tQuem fez\tT", "DATOPE\t18\tQuando\tT"});
    reMensagem = Nomeia(new QTextEdit(tsAlteracoes), "reMensagem");
    reMensagem->setReadOnly(true);
    // Shows the full message of the current log row beside the grid, and clears it when there is
    // none. CarregaPagina also calls this by hand after opening the query.
    gdAlteracoes->OnRowChanged = [this](TDbGrid&) {
        reMensagem->setPlainText(dm.TLProTLGra.Active() && !dm.TLProTLGra.IsEmpty()
                                     ? ToQString(dm.TLProTLGra.FieldByName("MSGLOG").AsString())
                                     : QString());
    };
    av->addWidget(gdAlteracoes, 1);
    av->addWidget(reMensagem, 1);
    PageControl1->addTab(tsAlteracoes, QStringLiteral("Alterações Cadastrais"));

    // The grid itself is the tab page, so both members point to one widget; the same goes for
    // tsConcorrencia and gdConcor.
    tsCompras = gdCompras =
        Grade(PageControl1, "gdCompras", &dm.Compras,
              {"DATA\t18\tData\tT", "VALOR\t12\tValor\tT", "VLRUNI_CM\t12\tCusto Médio~Fiscal\tT",
               "VLRUNI_CMG\t12\tCusto Médio~Gerencial\tT", "CUSTO\t12\tCusto~Reposição\tT",
               "FREFIS\t12\tCusto Frete~Fiscal\tT", "CUSFRE\t12\tCusto Frete~Gerencial\tT", "QTDE\t10\tQtdade\tT"});
    PageControl1->addTab(gdCompras, QStringLiteral("Últimas Compras"));
    tsConcorrencia = gdConcor = Grade(PageControl1, "gdConcor", &dm.Concor,
                                      {"NOME\t25\tConcorrente\tT", "TABELA\t20\tTabela\tT",
                                       "PRECOATUAL\t12\tPreço~Atual\tT", "DATAATUAL\t12\tData~Atual\tT",
                                       "PRECOANTERIOR\t12\tPreço~Anterior\tT", "DATAANTERIOR\t12\tData~Anterior\tT",
                                       "DIFCOLETA\t12\tDiferença~Coleta %\tT", "DIFNOSSOS\t12\tDiferença~Nossos %\tT"});
    PageControl1->addTab(gdConcor, QStringLiteral("Preços da Concorrência"));

    tsCustoMedio = Nomeia(new QWidget(PageControl1), "tsCustoMedio");
    auto* cv = new QVBoxLayout(tsCustoMedio);
    gdCusMed = Grade(tsCustoMedio, "gdCusMed", &dm.qrDin_CusMed,
                     {"DATA\t10\tData\tT", "NATURE\t25\tNatureza\tT", "DOCUME\t12\tDocumento\tT",
                      "QTDMOV\t12\tQuantidade\tT", "SALDO\t12\tSaldo\tT", "VLRMOV\t14\tValor\tT",
                      "GER_CUSTO\t16\tCusto~Gerencial\tT", "FIS_CUSTO\t16\tCusto~Fiscal\tT",
                      "GER_FINANC\t16\tFinanceiro~Gerencial\tT", "FIS_FINANC\t16\tFinanceiro~Fiscal\tT",
                      "GER_MEDIO\t16\tMédio~Gerencial\tT", "FIS_MEDIO\t16\tMédio~Fiscal\tT"});
    gdCusMed->OnCalcCellColors = [this](TDbGrid&, TField&, TCellStyle& s, bool pRealce, TGridDrawState) {
        if (!dm.qrDin_CusMed.Active() || dm.qrDin_CusMed.IsEmpty())
            return;
        if (pRealce) {
            s.FontColor = QApplication::palette().color(QPalette::WindowText);
            return;
        }
        s.Brush =
            CorCusto(dm.qrDin_CusMed.FieldByName("TIPMOV").AsString(), dm.qrDin_CusMed.FieldByName("ORD_CM").AsFloat());
    };
    cv->addWidget(gdCusMed, 1);
    auto* legenda = new QHBoxLayout;
    // The legend is drawn from the table that CorCusto uses, so a colour changed there changes in
    // both places.
    for (const TCorCusto& l : kCoresCusto) {
        auto* marca = new QLabel(tsCustoMedio);
        marca->setFixedSize(14, 14);
        marca->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;")
                                 .arg(ColorFromBgr(static_cast<unsigned>(l.Cor)).name()));
        legenda->addWidget(marca);
        legenda->addWidget(new QLabel(QString::fromUtf8(l.Legenda), tsCustoMedio));
    }
    legenda->addStretch();
    cv->addLayout(legenda);
    PageControl1->addTab(tsCustoMedio, QStringLiteral("Custo Médio"));
}

// Builds four charts in two pairs, values and turnover, each as bars and as lines. A pair shares
// one data set, so switching the format needs no new query.
void TFrmhispro::CriaGraficos(QWidget* pPai) {
    auto novo = [pPai](const char* pNome, bool pLinha) {
        auto* g = Nomeia(new TChart(pPai), pNome);
        TChartModel& m = g->Model;
        m.LabelField = "TITULO";
        m.LabelAngle = 90;
        const TChartSeriesKind k = pLinha ? TChartSeriesKind::Line : TChartSeriesKind::Bar;
        m.Title = "Valores";
        // AjustaSeries reaches these series by position, 0 to 4, so their order is fixed.
        m.AddSeries("Compras", "VLRCOM", k, Qt::red);
        m.AddSeries("Vendas", "VLRVEN", k, Qt::blue);
        m.AddSeries(pLinha ? "Tot. Outros Lançtos se Positivos" : "Tot. Outros Lançtos se positivos", "VLROUT_POS", k,
                    Qt::yellow);
        m.AddSeries(pLinha ? "Tot. Outros Lançtos se Negativos" : "Tot. Outros Lançtos se negativos", "VLROUT_NEG", k,
                    Qt::white);
        // Drawn as a line in both charts and hidden at first; AjustaSeries shows it with
        // quantities only.
        m.AddSeries("Saldo", "SALDO", TChartSeriesKind::Line, Qt::green).Visible = false;
        return g;
    };
    auto giro = [pPai](const char* pNome, bool pLinha) {
        auto* g = Nomeia(new TChart(pPai), pNome);
        g->Model.LabelField = "TITULO";
        g->Model.LeftAxisStep = 0.05;
        g->Model.Title = "Giro de Estoque";
        g->Model.AddSeries("Giro de Estoque", "VLRGIR", pLinha ? TChartSeriesKind::Line : TChartSeriesKind::Bar,
                           Qt::blue);
        return g;
    };
    GraficoBarras = novo("GraficoBarras", false);
    GraficoLinhas = novo("GraficoLinhas", true);
    GiroBar = giro("GiroBar", false);
    GiroLin = giro("GiroLin", true);
    // The stack order must match the pc constants that AjustaSeries passes to setCurrentIndex.
    for (TChart* c : {GraficoBarras, GraficoLinhas, GiroBar, GiroLin})
        static_cast<QStackedWidget*>(pPai)->addWidget(c);
    GraficoBarras->Model.DataSet = GraficoLinhas->Model.DataSet = &dm.qrDin_Grafico;
    GiroBar->Model.DataSet = GiroLin->Model.DataSet = &dm.qrDin_Giro;
    for (TChart* c : {GraficoBarras, GraficoLinhas, GiroBar, GiroLin})
        c->Bind();
}

void TFrmhispro::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A show event comes again each time the window is shown, and FormShow would reset the inputs,
    // so it runs just for the first.
    if (!mostrado_) {
        mostrado_ = true;
        RunGuarded([this] { FormShow(); });
    }
}

void TFrmhispro::closeEvent(QCloseEvent* pEvento) {
    FormClose();
    QWidget::closeEvent(pEvento);
}

TDateTime TFrmhispro::FimPeriodo() const {
    // The last instant of the final day: 45000 becomes 45000.999999, less than a tenth of a second
    // before midnight. A time inside the date itself is cut off by floor first.
    return TDateTime(std::floor(DtFinal->Date().Val) + 0.999999);
}

// Sets the starting state in order: defaults, combos, saved layout, then the current product. The
// layout must come after the line that sets filial_, as the ini value replaces that default.
void TFrmhispro::FormShow() {
    abrindo_ = true;
    // 1.
    const TDateTime hoje(std::floor(Now().Val));
    DtInicial->SetDate(hoje);
    DtFinal->SetDate(hoje);
    rbValores->setChecked(true);
    rbBarras->setChecked(true);
    pcGraficos->setCurrentIndex(pcBarras);
    LimpaProduto();
    TdmDominio& dominio = dmDominio();
    dominio.CarregaComboPadrao(*cbFilial, 31);
    dominio.CarregaComboPadrao(*cbFilialCusto, 31);
    dominio.CarregaComboPadrao(*cbEstoque, 68);
    cbFilialCusto->SetValue(Sessao().FilialAtual);
    cbFilial->setEnabled(ckFilial->isChecked());
    cbEstoque->setEnabled(ckEstoque->isChecked());
    dm.qr_Estoques.Close();
    dm.qr_Estoques.Open();
    // 2.
    filial_ = Sessao().FilialAtual;
    LeLayoutHistorico();
    abrindo_ = false;
    HalilitaGrid(false);
    ComboCodRef->setFocus();
    // 3.
    const std::string atual = Trim(ObtemProdutoAtual());
    if (!atual.empty()) {
        ComboCodRef->setText(ToQString(atual));
        // This loads the tab on view for the current product, but resultado_ stays false: the
        // inputs remain open and changing tabs loads nothing until a search is made.
        if (SelecionaProdutoHistorico(atual)) {
            MarcaPaginasCarregadas(false);
            CarregaAtiva();
        }
    }
    // 4.
    HabilitaPaginas(!Trim(ComboCodRef->text().toStdString()).empty() && dm.Produto.Active() && !dm.Produto.IsEmpty());
}

// The layout is written while the window still has its size and tab; clearing permitida_ makes the
// next opening check the permission again.
void TFrmhispro::FormClose() {
    dm.qr_Estoques.Close();
    GravaLayoutHistorico();
    FechaConsultas();
    // the data module outlives the screen: the next one starts without a product
    dm.Produto.Close();
    permitida_.clear();
}

// Inside an MDI area the frame is what gets sized, maximized and closed, not the widget it holds.
static QWidget* JanelaDe(QWidget* pTela) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(pTela->parentWidget()))
        return sub;
    return pTela;
}

// Three cases: no section yet gives the first tab at the default size; a section without WState,
// as left by a window closed while minimized, does much the same but restores filial_; otherwise
// tab, state and size come from the file.
void TFrmhispro::LeLayoutHistorico() {
    const std::string arquivo = ObtemArquivoIni();
    QWidget* janela = JanelaDe(this);
    TIniFile ini(arquivo);
    const std::string secao = SecaoLayout();
    if (!ini.SectionExists(secao)) {
        PageControl1->setCurrentIndex(0);
        janela->showNormal();
        janela->resize(QSize(557, 455).expandedTo(janela->minimumSizeHint()));
        return;
    }
    filial_ = ini.ReadString(secao, "Filial", Sessao().FilialAtual);
    if (!ini.ValueExists(secao, "WState")) {
        PageControl1->setCurrentIndex(0);
        janela->resize(QSize(557, 455).expandedTo(janela->minimumSizeHint()));
        return;
    }
    PageControl1->setCurrentIndex(ini.ReadInteger(secao, "Pagina", 0));
    if (ini.ReadInteger(secao, "WState", 1) == 0) {
        janela->showMaximized();
    } else {
        janela->showNormal();
        // A saved size smaller than the layout's minimum is raised to it: a width of 300 with a
        // minimum of 520 opens at 520.
        janela->resize(QSize(ini.ReadInteger(secao, "Largura", 557), ini.ReadInteger(secao, "Altura", 455))
                           .expandedTo(janela->minimumSizeHint()));
    }
}

void TFrmhispro::GravaLayoutHistorico() {
    QWidget* janela = JanelaDe(this);
    TIniFile ini(ObtemArquivoIni());
    const std::string secao = SecaoLayout();
    // Erasing first matters when the window is minimized: no WState is written then, and an old
    // one must not remain.
    ini.EraseSection(secao);
    if (janela->isMaximized())
        ini.WriteInteger(secao, "WState", 0);
    else if (!janela->isMinimized())
        ini.WriteInteger(secao, "WState", 1);
    ini.WriteInteger(secao, "Largura", janela->width());
    ini.WriteInteger(secao, "Altura", janela->height());
    ini.WriteInteger(secao, "Pagina", PageControl1->currentIndex());
    ini.WriteString(secao, "Filial", filial_);
}

void TFrmhispro::LimpaProduto() {
    for (QLabel* l : {lbDesmat, lbEspmat, lbNomdiv, lbItediv, lbNomsub, lbItesub, lbProdutor, lbMarca})
        l->clear();
}

void TFrmhispro::MostraProduto() {
    TDataSet& p = dm.Produto;
    lbDesmat->setText(ToQString(p.FieldByName("DESMAT").AsString()));
    lbEspmat->setText(ToQString(p.FieldByName("ESPMAT").AsString()));
    lbItediv->setText(ToQString(p.FieldByName("ITEDIV").AsString()));
    lbItesub->setText(ToQString(p.FieldByName("ITESUB").AsString()));
    // Only the first ten characters are kept: "Departamento" shows as "Departamen:".
    lbNomdiv->setText(ToQString(Copy(p.FieldByName("NOMDIV").AsString(), 1, 10) + ":"));
    lbNomsub->setText(ToQString(Copy(p.FieldByName("NOMSUB").AsString(), 1, 10) + ":"));
    lbProdutor->setText(ToQString(p.FieldByName("PRODUTOR").AsString()));
    lbMarca->setText(ToQString(p.FieldByName("MARCA").AsString()));
}

// Opens the product and fills the header. When the reference does not exist, the queries, the
// header and the pages are all cleared, so nothing of the previous product stays on screen, and
// the focus goes back to the reference.
bool TFrmhispro::SelecionaProdutoHistorico(const std::string& pReferencia) {
    if (!dm.AbreProduto(Trim(pReferencia))) {
        ExibeMensagem("Produto não existe!", "Aviso", TTipoMensagem::Aviso);
        FechaConsultas();
        dm.Produto.Close();
        HabilitaPaginas(false);
        ComboCodRef->setFocus();
        LimpaProduto();
        return false;
    }
    // The typed text gives way to the product's own REFPRO, which btPesquisarClick later compares
    // with the field.
    ComboCodRef->setText(ToQString(dm.Produto.FieldByName("REFPRO").AsString()));
    MostraProduto();
    return true;
}

void TFrmhispro::ComboCodRefExit() {
    const std::string referencia = Trim(ComboCodRef->text().toStdString());
    // While a result is on show the product must not change under the loaded pages; a blank field
    // keeps the product already open.
    if (referencia.empty() || resultado_)
        return;
    SelecionaProdutoHistorico(referencia);
}

void TFrmhispro::ComboCodRefCustomDlg() {
    if (!VerificaPermissao())
        return;
    std::string referencia;
    if (frmAchaGra().PesquisaGrade(referencia) && !Trim(referencia).empty()) {
        ComboCodRef->setText(ToQString(referencia));
        SelecionaProdutoHistorico(referencia);
    }
}

// Two ways to decide: if SenhaOperacao is anything but "0", an authorization is requested and 0
// means granted; otherwise the user's own permissions count. The message below belongs to the
// second way only.
bool TFrmhispro::VerificaPermissao() {
    if (ConfigTexto("Config", "SenhaOperacao") != "0") {
        std::string filial, codigo, permissoes;
        return Servico<ISolicitacaoAutorizacao>().SolicitaAutorizacao(filial, codigo, permissoes, kPermissaoProdutos,
                                                                      false) == 0;
    }
    if (Sessao().Permitido(kPermissaoProdutos))
        return true;
    ExibeMensagem("Usuário não tem permissão para acessar as informações dos produtos!", "Aviso", TTipoMensagem::Aviso);
    return false;
}

void TFrmhispro::btPesquisarClick() {
    const std::string referencia = Trim(ComboCodRef->text().toStdString());
    // 1. the product shown again: no new permission check, once its first search passed it (the product a
    // reference field loads on leaving it is not yet allowed)
    if (dm.Produto.Active() && !dm.Produto.IsEmpty() && dm.Produto.FieldByName("REFPRO").AsString() == referencia &&
        !referencia.empty() && referencia == permitida_) {
        HabilitaPaginas(true);
        HalilitaGrid(true);
        // The marks are cleared before CarregaAtiva, or CarregaPagina would find the page loaded
        // and keep figures of the former period.
        MarcaPaginasCarregadas(false);
        CarregaAtiva();
        return;
    }
    // 2.
    if (!VerificaPermissao()) {
        permitida_.clear();
        JanelaDe(this)->close();
        return;
    }
    // 3.
    if (!referencia.empty())
        SelecionaProdutoHistorico(referencia);
    // A reference that was not found arrives here with Produto closed. A blank field passes if a
    // product is still open, and the search then goes on with that one.
    if (!dm.Produto.Active() || dm.Produto.IsEmpty()) {
        ExibeMensagem("Selecione o Produto!", "Aviso", TTipoMensagem::Aviso);
        return;
    }
    // 4.
    permitida_ = Trim(dm.Produto.FieldByName("REFPRO").AsString());
    HabilitaPaginas(true);
    MarcaPaginasCarregadas(false);
    // resultado_ turns true here, which is what lets PageControl1Change load the other tabs from
    // now on.
    HalilitaGrid(true);
    CarregaAtiva();
}

// Returns to the input state. The marks are cleared along with the queries, or CarregaPagina would
// take closed sets for loaded ones.
void TFrmhispro::btDesfazClick() {
    FechaConsultas();
    MarcaPaginasCarregadas(false);
    HalilitaGrid(false);
}

void TFrmhispro::MarcaPaginasCarregadas(bool pValor) {
    carregadas_.fill(pValor);
}

void TFrmhispro::HabilitaPaginas(bool pLigado) {
    // Only the content is disabled; the tabs themselves can still be clicked.
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setEnabled(pLigado);
}

// Switches between the input state and the result state, which resultado_ records. Search and undo
// are enabled in turn, and TrataTecla reads the two buttons to decide what F4 and Esc do.
void TFrmhispro::HalilitaGrid(bool pLigado) {
    resultado_ = pLigado;
    HabilitaPaginas(pLigado);
    btDesfaz->setEnabled(pLigado);
    btPesquisar->setEnabled(!pLigado);
    // gbCustoMedio is not disabled as a whole because it holds the undo button; its two inputs are
    // locked one by one below.
    for (const char* g : {"gbProduto", "gbGrafico"})
        findChild<QWidget*>(g)->setEnabled(!pLigado);
    cbFilialCusto->setEnabled(!pLigado);
    ckConsolidado->setEnabled(!pLigado);
}

void TFrmhispro::PageControl1Change() {
    if (abrindo_ || !resultado_)
        return;
    CarregaAtiva();
}

// Maps the tab on view to the numbered groups of CarregaPagina, which are not tab indexes: a tab
// may need two groups, and groups 5 and 6 each serve two tabs.
void TFrmhispro::CarregaAtiva() {
    if (!dm.Produto.Active()) {
        if (!dm.AbreProduto(Trim(ComboCodRef->text().toStdString())))
            return;
    }
    switch (PageControl1->currentIndex()) {
    case pgGrafico:
        CarregaPagina(6);
        break;
    case pgPrecos:
        CarregaPagina(1);
        CarregaPagina(5);
        break;
    case pgSaldo:
        if (pcSaldo->currentIndex() == psOrigem) {
            CarregaPagina(7);
        } else if (pcSaldo->currentIndex() == psPorNatureza) {
            CarregaPagina(8);
        } else {
            CarregaPagina(3);
            TDataSet& s = dm.qrDin_Saldo;
            // The balance opens on the row of the branch in filial_, or on the first row when that
            // branch is not listed.
            if (s.Active() && !s.Locate("CODFIL", Variant(filial_)))
                s.First();
        }
        break;
    case pgAlteracoes:
        CarregaPagina(5);
        CarregaPagina(6);
        break;
    case pgCompras:
        CarregaPagina(2);
        break;
    case pgConcorrencia:
        CarregaPagina(4);
        break;
    case pgCustoMedio:
        CarregaPagina(9);
        break;
    default:
        break;
    }
}

// Loads one group at most once per search. Formats and columns are applied after the query opens,
// because they need its fields. The mark is set at the very end, so a load that throws is tried
// again on the next visit.
void TFrmhispro::CarregaPagina(int pPagina) {
    if (Carregada(pPagina))
        return;
    const TChaveHistorico chave = dm.Chave();
    const TDateTime inicio(std::floor(DtInicial->Date().Val));
    const TDateTime fim = FimPeriodo();
    switch (pPagina) {
    case 1:
        dm.AbreVenda(chave);
        DefineFormatoCampo(dm.Venda.FieldByName("PRECO"), 9, 4, true, 0);
        gdVenda->ApplySelected();
        break;
    case 2:
        dm.AbreCompras(chave, inicio, fim);
        DefineFormatoCampo(dm.Compras.FieldByName("QTDE"), 7, 4, true, 0);
        for (const char* c : {"VALOR", "CUSTO"})
            DefineFormatoCampo(dm.Compras.FieldByName(c), 9, 4, true, 0);
        gdCompras->ApplySelected();
        break;
    case 3:
        // Balance and average cost both need the recalculated costs, so whichever of groups 3 and
        // 9 loads first runs it and the other skips it.
        if (!Carregada(9))
            RecalculaCustoMedio();
        CarregaSaldoFilial();
        break;
    case 4:
        dm.AbreConcor(chave);
        for (const char* c : {"PRECOATUAL", "PRECOANTERIOR", "DIFCOLETA", "DIFNOSSOS"})
            DefineFormatoCampo(dm.Concor.FieldByName(c), 9, 4, true, 0);
        gdConcor->ApplySelected();
        break;
    case 5:
        dm.AbreTLPre(chave, inicio, fim);
        gdTLPre->ApplySelected();
        break;
    case 6:
        dm.AbreTLProTLGra(chave, inicio, fim);
        gdAlteracoes->ApplySelected();
        if (gdAlteracoes->OnRowChanged)
            gdAlteracoes->OnRowChanged(*gdAlteracoes);
        // The charts belong to this group, so a first visit to the changes tab builds them as
        // well.
        MontaGraficos();
        break;
    case 7:
        freOrigemReservas->CarregaReservas(chave.FILMAT, chave.CODMAT, chave.CODCOR, chave.CODTAM);
        break;
    case 8:
        freSaldoNatureza->FechaConsultas();
        freSaldoNatureza->CarregaSaldosNatureza(dm.Produto.FieldByName("REFPRO").AsString());
        break;
    case 9:
        if (!Carregada(3))
            RecalculaCustoMedio();
        dm.AbreCustoMedio(cbFilialCusto->Value(), chave, inicio, fim, ckConsolidado->isChecked());
        for (const char* c : {"QTDMOV", "SALDO"})
            DefineFormatoCampo(dm.qrDin_CusMed.FieldByName(c), 12, 4, true, 0);
        DefineFormatoCampo(dm.qrDin_CusMed.FieldByName("VLRMOV"), 14, 4, true, 0);
        for (const char* c : {"GER_CUSTO", "FIS_CUSTO", "GER_FINANC", "FIS_FINANC", "GER_MEDIO", "FIS_MEDIO"})
            DefineFormatoCampo(dm.qrDin_CusMed.FieldByName(c), 16, 4, true, 0);
        gdCusMed->ApplySelected();
        break;
    default:
        return;
    }
    // Groups run from 1 to 9 and the marks from 0 to 8. An unknown group has returned above
    // without a mark.
    carregadas_[static_cast<size_t>(pPagina - 1)] = true;
}

void TFrmhispro::RecalculaCustoMedio() {
    // The first connection found is used: the one set on the screen, the main window's, or the
    // data module's own.
    TDbConnection* conexao = ConexaoRecalculo;
    if (!conexao)
        conexao = frmMenu() ? &frmMenu()->DBGeral : dm.Conexao;
    dm.RecalculaCustoMedio(*conexao, dm.Chave());
}

// Rebuilds the per-branch balance with three columns for each stock. The user's column layout is
// saved before the list is cleared and read back at the end, so it survives the rebuild.
void TFrmhispro::CarregaSaldoFilial() {
    // 1.
    TGridIniAttributes& atributos = gdSaldo->IniAttributes();
    atributos.Enabled = true;
    atributos.FileName = ObtemArquivoIni();
    atributos.SectionName = "_" + objectName().toStdString() + gdSaldo->objectName().toStdString() +
                            Servico<IServicosPesquisa>().ApelidoUsuario();
    // There is nothing to save on the first load, when the grid has no columns yet.
    if (dm.qrDin_Saldo.Active() && gdSaldo->Selected().Count() > 0)
        gdSaldo->SaveToIniFile();
    gdSaldo->SetShowFooter(false);
    // 2.
    const std::string referencia = Trim(dm.Produto.FieldByName("REFPRO").AsString());
    dm.qrKit.Close();
    dm.qrKit.ParamByName("REFPRO").SetAsString(referencia);
    dm.qrKit.Open();
    const bool kit = !dm.qrKit.IsEmpty();
    dm.qrKit.Close();
    dm.qrDin_Saldo.Close();
    const TDateTime fim = FimPeriodo();
    lbSaldosDia->setText(ToQString(FormatDateTime("dd/mm/yyyy", fim)));
    // 3.
    std::vector<int> estoques;
    std::vector<std::string> nomes;
    dm.qr_Estoques.Close();
    dm.qr_Estoques.Open();
    // The position in this list becomes the column number, so the ids and the names must stay in
    // step.
    for (dm.qr_Estoques.First(); !dm.qr_Estoques.Eof(); dm.qr_Estoques.Next()) {
        estoques.push_back(dm.qr_Estoques.FieldByName("CODTAB").AsInteger());
        nomes.push_back(dm.qr_Estoques.FieldByName("DESMUL").AsString());
    }
    // The statement depends on the stocks, so the set was closed above and gets new text; its
    // parameters are set after that.
    dm.qrDin_Saldo.SQL().SetText(MontaSQLPosicaoEstoque(*dm.Conexao, referencia, estoques, kit, fim, fim));
    dm.qrDin_Saldo.ParamByName("REFPRO").SetAsString(referencia);
    dm.qrDin_Saldo.ParamByName("DATPOS").SetAsDateTime(fim);
    TStringList& c = gdSaldo->Selected();
    c.Clear();
    c.Add("CODFIL\t3\t Filial \tT\t");
    // The second stock, at i = 1, gives QTD2, RES2 and SLD2 under its own name as the group
    // heading.
    for (size_t i = 0; i < estoques.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        c.Add("QTD" + n + "\t10\tSaldo\tT\t" + nomes[i]);
        c.Add("RES" + n + "\t10\tReserva~Atual\tT\t" + nomes[i]);
        c.Add("SLD" + n + "\t10\tSaldo~Real\tT\t" + nomes[i]);
    }
    for (const char* l :
         {"VLRUNI\t12\tCusto~Unitário\tT\tCompra", "TOTCOM\t12\tCusto~Total\tT\tCompra",
          "VLRFRE\t12\tCusto~Unitário\tT\tFrete", "TOTFRE\t12\tCusto~Total\tT\tFrete",
          "VLRREP\t12\tCusto~Unitário\tT\tReposição", "TOTREP\t12\tCusto~Total\tT\tReposição",
          "CUSTOMEDIO1\t12\tSaldo\tT\tCusto Médio", "CUSTOMEDIO2\t12\tTotal\tT\tCusto Médio~Legal",
          "CUSTOMEDIO3\t12\tUnitário\tT\tCusto Médio~Legal", "CUSTOMEDIO4\t12\tTotal\tT\tCusto Médio~Gerencial",
          "CUSTOMEDIO5\t12\tUnitário\tT\tCusto Médio~Gerencial", "QTDPED\t10\tPedido~Pendente\tT\t",
          "EM_TRANSITO\t10\tEm Trânsito\tT\t", "NF_PENDENTE\t10\tNF Pendentes\tT\t"})
        c.Add(l);
    // 4.
    dm.qrDin_Saldo.Open();
    for (size_t i = 0; i < estoques.size(); ++i)
        for (const char* p : {"QTD", "RES", "SLD"})
            if (TField* f = dm.qrDin_Saldo.FindField(p + std::to_string(i + 1)))
                DefineFormatoCampo(*f, 14, 4, true, 0);
    for (const char* n : {"VLRUNI", "VLRREP", "VLRFRE", "TOTCOM", "TOTREP", "TOTFRE", "CUSTOMEDIO1", "CUSTOMEDIO2",
                          "CUSTOMEDIO3", "CUSTOMEDIO4", "CUSTOMEDIO5"})
        if (TField* f = dm.qrDin_Saldo.FindField(n))
            DefineFormatoCampo(*f, 14, 4, true, 0);
    for (const char* n : {"QTDPED", "EM_TRANSITO", "NF_PENDENTE"})
        if (TField* f = dm.qrDin_Saldo.FindField(n))
            DefineFormatoCampo(*f, 7, 4, true, 0);
    gdSaldo->ApplySelected();
    // 5. and 6.
    SomaTotaisSaldo();
    gdSaldo->SetShowFooter(true);
    // Comes after ApplySelected and the totals, so the saved layout has the last word over the
    // default widths.
    gdSaldo->LoadFromIniFile();
}

void TFrmhispro::SomaTotaisSaldo() {
    TDataSet& s = dm.qrDin_Saldo;
    std::vector<std::string> somadas;
    // The stocks are counted by probing QTD1, QTD2 and so on until a field is missing; with two
    // stocks the loop stops at QTD3.
    for (int i = 1; s.FindField("QTD" + std::to_string(i)); ++i)
        for (const char* p : {"QTD", "RES", "SLD"})
            somadas.push_back(p + std::to_string(i));
    // Unit costs such as VLRUNI are left out, as their sum across branches would mean nothing.
    for (const char* n : {"TOTCOM", "TOTREP", "TOTFRE", "QTDPED"})
        if (s.FindField(n))
            somadas.push_back(n);
    std::vector<double> somas(somadas.size(), 0.0);
    const auto marca = s.GetBookmark();
    // Keeps the bound grid from following the walk through the rows; the bookmark then brings back
    // the row that was current.
    s.DisableControls();
    for (s.First(); !s.Eof(); s.Next())
        for (size_t i = 0; i < somadas.size(); ++i)
            somas[i] += s.FieldByName(somadas[i]).AsFloat();
    if (s.BookmarkValid(marca))
        s.GotoBookmark(marca);
    s.EnableControls();
    for (size_t i = 0; i < somadas.size(); ++i)
        gdSaldo->SetFooterValue(somadas[i], FloatToStrF(somas[i], ffNumber, 14, 4));
}

void TFrmhispro::MontaGraficos() {
    TOpcoesGrafico o;
    if (ckFilial->isChecked())
        o.Filial = cbFilial->Value();
    // An unticked or blank stock leaves the option at its default; text that is not a number
    // becomes -1.
    if (ckEstoque->isChecked() && !cbEstoque->Value().empty())
        o.Estoque = StrToIntDef(Trim(cbEstoque->Value()), -1);
    // 0 is monthly, 1 weekly and 2 daily.
    o.Apresentacao = rbSemanal->isChecked() ? 1 : rbDiario->isChecked() ? 2 : 0;
    o.Inicio = TDateTime(std::floor(DtInicial->Date().Val));
    o.Fim = FimPeriodo();
    dm.MontaGraficos(dm.Chave(), o);
    // The data has changed, so each chart is bound again, and AjustaSeries then reapplies the
    // display chosen by the user.
    for (TChart* c : {GraficoBarras, GraficoLinhas, GiroBar, GiroLin})
        c->Bind();
    AjustaSeries();
}

// Redirects the series to the quantity or the value fields of data already loaded and brings the
// right chart to the front. No query runs, so the display options stay usable while a result is on
// show.
void TFrmhispro::AjustaSeries() {
    const bool quantidades = rbQuantidades->isChecked();
    for (TChart* c : {GraficoBarras, GraficoLinhas}) {
        std::vector<TChartSeries>& s = c->Model.Series;
        s[0].ValueField = quantidades ? "QTDCOM" : "VLRCOM";
        s[1].ValueField = quantidades ? "QTDVEN" : "VLRVEN";
        s[2].ValueField = quantidades ? "QTDOUT_POS" : "VLROUT_POS";
        s[3].ValueField = quantidades ? "QTDOUT_NEG" : "VLROUT_NEG";
        s[4].Visible = quantidades;
        c->Model.Title = quantidades ? "Quantidades" : "Valores";
        c->update();
    }
    const bool linhas = rbLinhas->isChecked();
    // rbGiros only changes which chart is in front: the two hidden ones were set to values above,
    // as it is not the quantity option.
    if (rbGiros->isChecked())
        pcGraficos->setCurrentIndex(linhas ? pcGiroLin : pcGiroBar);
    else
        pcGraficos->setCurrentIndex(linhas ? pcLinhas : pcBarras);
}

// The two frames hold queries of their own, so they are closed here besides those of the data
// module.
void TFrmhispro::FechaConsultas() {
    dm.FechaConsultas();
    freSaldoNatureza->FechaConsultas();
    freOrigemReservas->qr_Consulta.Close();
}

void TFrmhispro::btimprimeClick() {
    if (!ExisteImpressoraPadrao()) {
        ExibeMensagem(
            "Não é possível utilizar esta opção de impressão sem uma impressora padrão configurada no Windows.",
            "Aviso", TTipoMensagem::Aviso);
        return;
    }
    if (!dm.qrDin_Grafico.Active())
        return;
    // The printed form follows the bars or lines option and is given the data module, not the
    // chart on screen.
    if (rbLinhas->isChecked()) {
        TFrmimpLin relatorio(dm);
        relatorio.Imprime();
    } else {
        TFrmimpBar relatorio(dm);
        relatorio.Imprime();
    }
}

// Sees the key presses of the whole application but handles just those of this screen's widgets.
// Returning false lets the event go on to its target.
bool TFrmhispro::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pEvento->type() != QEvent::KeyPress || !pObjeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(pObjeto);
    // isAncestorOf leaves out the widget itself and anything in another window, so keys typed in a
    // dialog opened from here pass untouched.
    if (alvo != this && !isAncestorOf(alvo))
        return false;
    return TrataTecla(alvo, static_cast<QKeyEvent*>(pEvento)->key());
}

// Returns true when the key is used up, which holds for F4, F8 and Esc even if their button is
// disabled.
bool TFrmhispro::TrataTecla(QWidget* pAlvo, int pTecla) {
    switch (pTecla) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            RunGuarded([this] { btPesquisarClick(); });
        return true;
    case Qt::Key_F8:
        // The button may be enabled before a search, after FormShow loads the current product, so
        // resultado_ is tested too.
        if (btimprime->isEnabled() && resultado_)
            RunGuarded([this] { btimprimeClick(); });
        return true;
    case Qt::Key_Escape:
        // the undo button's hint and the screen's key: undo a search, else close
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            JanelaDe(this)->close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The focus may be in an inner view of a grid or an editor, so the parents are climbed up
        // to the screen; those widgets keep Enter for themselves.
        for (QWidget* w = pAlvo; w && w != this; w = w->parentWidget())
            if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || dynamic_cast<TDbGrid*>(w))
                return false;
        // The synthetic Tab passes through eventFilter again and falls into the default case, so
        // it reaches the widget and moves the focus on.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(pAlvo, &tab);
        return true;
    }
    default:
        return false;
    }
}

void RegistraJanelaHisPro() {
    // The data module is registered first because the window's constructor asks for it through
    // Dmhispro().
    RegistraModuloHisPro();
    GaranteJanela<TFrmhispro>("TFrmhispro");
}
