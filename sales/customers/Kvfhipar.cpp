/*
 * Shows a partner's history: a filter panel picks partner, kind of event, period, states and
 * product, and four tabs give events, chart, financial summary and debts. The constructor builds
 * the widgets and then fills them; the first showing restores the user's settings. A search checks
 * the input, keeps the searched partner in FFilialParceiro and FCodigoParceiro, and loads the
 * visible tab, while the other tabs load when chosen. Moving in the events grid restarts a timer
 * whose end refreshes the item and instalment panes from a table keyed by event kind. The
 * partner's data sets live in dm, and closing the form closes them and saves the settings.
 */
#include "sales/customers/Kvfhipar.h"

#include "platform/data/TField.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "platform/ui/WaitCursor.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/RecordPanelDemo.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVULayout.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/products/KVFLCGRA.h"
#include "sales/products/KVFLCPAR.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFLCDIR.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/uTreeViewKorvel.h"
#include "signing/TCompactFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>

namespace {

constexpr int ListaFiliais = 31;
constexpr const char* kSemPermissao = "Usuário não tem permissão para acessar as informações dos clientes!";

// Returns the same pointer with its own type, so a control can be created, named and assigned in
// one expression.
template <class W> W* Nomeado(W* pControle, const char* pNome) {
    pControle->setObjectName(pNome);
    return pControle;
}

QLineEdit* SomenteLeitura(QWidget* pPai, const char* pNome) {
    auto* e = Nomeado(new QLineEdit(pPai), pNome);
    e->setReadOnly(true);
    SetControlColor(e, clBtnFace);
    return e;
}

} // namespace

// MontaTela has to run before FormCreate, which fills combos and hides panels that must already
// exist.
TfrmHistParc::TfrmHistParc(QWidget* pParent) : QWidget(pParent), dm(dmHistParc()) {
    setObjectName("frmHistParc");
    setWindowTitle(QStringLiteral("Histórico de Parceiro"));
    MontaTela();
    FormCreate();
    // as the main window's child, when it becomes the area's active window
    OnFormActivate(this, [this] { RunGuarded([this] { FormActivate(); }); });
}

TfrmHistParc::~TfrmHistParc() {
    // The menu is a child object and is destroyed in the base class destructor, after this body,
    // so its pointer to qr_CFG is dropped first.
    RBPopupMenu->DataSet = nullptr;
    for (TDataSet* d : dm.DataSets())
        d->Close();
}

// Builds the whole form in code: on the left the print, search and registration buttons over the
// filter tabs, on the right the result tabs. Handlers that reach the database mostly go through
// RunGuarded. The grids are bound to the data sets of dm here, before those are opened.
void TfrmHistParc::MontaTela() {
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = Nomeado(new QWidget(this), "pnlEsq");
    esquerda->setMaximumWidth(300);
    auto* le = new QVBoxLayout(esquerda);
    le->setContentsMargins(0, 0, 0, 0);

    auto* botoes = new QHBoxLayout;
    btImpressao = Nomeado(new QToolButton(esquerda), "btImpressao");
    btImpressao->setText(QStringLiteral("Imprimir"));
    btImpressao->setPopupMode(QToolButton::MenuButtonPopup);
    RBPopupMenu = Nomeado(new TRBPopupMenu(this), "RBPopupMenu");
    btImpressao->setMenu(RBPopupMenu);
    btPesquisar = Nomeado(new QToolButton(esquerda), "btPesquisar");
    btPesquisar->setText(QStringLiteral("&Pesquisar"));
    btCadastro = Nomeado(new QToolButton(esquerda), "btCadastro");
    btCadastro->setText(QStringLiteral("Ca&dastro"));
    for (QToolButton* b : {btImpressao, btPesquisar, btCadastro})
        botoes->addWidget(b);
    botoes->addStretch();
    le->addLayout(botoes);
    connect(btPesquisar, &QToolButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btCadastro, &QToolButton::clicked, this, [this] { RunGuarded([this] { btCadastroClick(); }); });
    connect(btImpressao, &QToolButton::clicked, this, [this] { btImpressaoClick(); });

    PageControl1 = Nomeado(new QTabWidget(esquerda), "PageControl1");
    auto* condicoes = new QWidget(PageControl1);
    MontaFiltros(condicoes);
    PageControl1->addTab(condicoes, QStringLiteral("&1. Evento"));
    auto* filtros = new QWidget(PageControl1);
    auto* lf = new QVBoxLayout(filtros);
    Tree = Nomeado(new TfcTreeViewKORVEL(filtros), "Tree");
    Tree->setHeaderHidden(true);
    Tree->installEventFilter(this);
    lf->addWidget(Tree, 1);
    auto* lb = new QHBoxLayout;
    bt_Contrair = Nomeado(new QPushButton(QStringLiteral("&Contrai"), filtros), "bt_Contrair");
    bt_Expandir = Nomeado(new QPushButton(QStringLiteral("&Expande"), filtros), "bt_Expandir");
    bt_Desmarca = Nomeado(new QPushButton(QStringLiteral("&Limpa"), filtros), "bt_Desmarca");
    bt_Marca = Nomeado(new QPushButton(QStringLiteral("&Marca"), filtros), "bt_Marca");
    for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca}) {
        b->setAutoDefault(false);
        lb->addWidget(b);
    }
    lf->addLayout(lb);
    PageControl1->addTab(filtros, QStringLiteral("&2. Filtros"));
    le->addWidget(PageControl1, 1);
    raiz->addWidget(esquerda);
    connect(bt_Contrair, &QPushButton::clicked, this, [this] { bt_ContrairClick(); });
    connect(bt_Expandir, &QPushButton::clicked, this, [this] { bt_ExpandirClick(); });
    connect(bt_Desmarca, &QPushButton::clicked, this, [this] { bt_DesmarcaClick(); });
    connect(bt_Marca, &QPushButton::clicked, this, [this] { bt_MarcaClick(); });
    // itemChanged reports a change of an item's check box but also other changes to it, and
    // TreeToggleCheckbox then copies the box of a parent to its children. Code that changes many
    // nodes at once blocks the tree's signals to keep this handler out.
    connect(Tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* pItem, int) {
        if (TfcTreeNodeKORVEL* no = TfcTreeViewKORVEL::No(pItem))
            TreeToggleCheckbox(*no);
    });

    PageControl2 = Nomeado(new QTabWidget(this), "PageControl2");
    tsPrinc = Nomeado(new QWidget(PageControl2), "tsPrinc");
    auto* lp = new QVBoxLayout(tsPrinc);
    ttSplitter = Nomeado(new QSplitter(Qt::Vertical, tsPrinc), "ttSplitter");
    pn_Eventos = Nomeado(new QWidget(ttSplitter), "pn_Eventos");
    auto* lev = new QVBoxLayout(pn_Eventos);
    lev->setContentsMargins(0, 0, 0, 0);
    grdEventos = Nomeado(new TDbGrid(pn_Eventos), "grdEventos");
    grdEventos->SetDataSet(&dm.DimEventos);
    grdEventos->SetReadOnly(true);
    grdEventos->SetEditing(false);
    grdEventos->SetRowSelect(true);
    grdEventos->SetMinTitleLines(2);
    grdEventos->setToolTip(QStringLiteral("Um duplo \"click\" apresenta mais detalhes sobre este evento"));
    lev->addWidget(grdEventos, 1);
    auto* lbt = new QHBoxLayout;
    lbt->setContentsMargins(0, 0, 0, 0);
    // the re-send bar, and the instalments tool bar with its attachments and promise parts
    pn_BtnEnviaMail = Nomeado(new QWidget(pn_Eventos), "pn_BtnEnviaMail");
    pn_BtnEmail = Nomeado(new QWidget(pn_Eventos), "pn_BtnEmail");
    tb_BtnEmail = Nomeado(new QWidget(pn_BtnEmail), "tb_BtnEmail");
    tb_Cobranca = Nomeado(new QWidget(pn_BtnEmail), "tb_Cobranca");
    bt_EnviaMail = Nomeado(new QPushButton(QStringLiteral("Reenviar E-Mail"), pn_BtnEnviaMail), "bt_EnviaMail");
    bt_AnexosMail = Nomeado(new QPushButton(QStringLiteral("Anexos"), tb_BtnEmail), "bt_AnexosMail");
    bt_Cobranca = Nomeado(new QPushButton(QStringLiteral("Cobrança"), tb_Cobranca), "bt_Cobranca");
    bt_Cobranca->setToolTip(QStringLiteral("Promessa pagamento"));
    connect(bt_Cobranca, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_CobrancaClick(); }); });
    // Gives the three bars the same margin-free layout around their single button. They are
    // separate widgets so that MostraBarrasEvento can show and hide them by kind of event.
    const std::pair<QWidget*, QPushButton*> barras[] = {
        {pn_BtnEnviaMail, bt_EnviaMail}, {tb_BtnEmail, bt_AnexosMail}, {tb_Cobranca, bt_Cobranca}};
    for (const auto& [barra, b] : barras) {
        b->setAutoDefault(false);
        auto* l = new QHBoxLayout(barra);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(b);
    }
    auto* lbe = new QHBoxLayout(pn_BtnEmail);
    lbe->setContentsMargins(0, 0, 0, 0);
    lbe->addWidget(tb_BtnEmail);
    lbe->addWidget(tb_Cobranca);
    lbt->addWidget(pn_BtnEnviaMail);
    lbt->addWidget(pn_BtnEmail);
    bt_EnviaMail->setToolTip(QStringLiteral("Re-enviar e-mail"));
    connect(bt_EnviaMail, &QPushButton::clicked, this, [this] { RunGuarded([this] { bt_EnviaMailClick(); }); });
    bt_AnexosMail->setToolTip(QStringLiteral("Manipular Arquivos Anexos "));
    me_AnexoMail = Nomeado(new QMenu(this), "me_AnexoMail");
    me_AnexoMail->addAction(QStringLiteral("Salvar Todos Anexos em Disco"), this,
                            [this] { RunGuarded([this] { ime_SalvaAnexosClick(false); }); });
    me_AnexoMail->addSeparator();
    me_AnexoMail->addAction(QStringLiteral("Visualizar Anexo"), this,
                            [this] { RunGuarded([this] { ime_SalvaAnexosClick(true); }); });
    connect(bt_AnexosMail, &QPushButton::clicked, this, [this] { bt_AnexosMailClick(); });
    me_EnviaMail = Nomeado(new QMenu(this), "me_EnviaMail");
    me_EnviaMail->addAction(QStringLiteral("Re-enviar E-Mail"), this,
                            [this] { RunGuarded([this] { bt_EnviaMailClick(); }); });
    // Null means that a right click in the detail grids opens nothing. MostraBarrasEvento sets
    // both pointers when the current event is a mail and clears them for other kinds.
    PopupParcelas = PopupItens = nullptr;
    lbt->addStretch();
    lev->addLayout(lbt);
    DBMemoMSGEVE = Nomeado(new QTextEdit(pn_Eventos), "DBMemoMSGEVE");
    DBMemoMSGEVE->setReadOnly(true);
    DBMemoMSGEVE->setMaximumHeight(70);
    lev->addWidget(DBMemoMSGEVE);
    pn_Itens = Nomeado(new QWidget(ttSplitter), "pn_Itens");
    auto* lit = new QVBoxLayout(pn_Itens);
    lit->setContentsMargins(0, 0, 0, 0);
    grdItens = Nomeado(new TDbGrid(pn_Itens), "grdItens");
    grdItens->SetDataSet(&dm.Itens);
    grdItens->SetReadOnly(true);
    lit->addWidget(grdItens);
    pn_Parcelas = Nomeado(new QWidget(ttSplitter), "pn_Parcelas");
    auto* lpa = new QVBoxLayout(pn_Parcelas);
    lpa->setContentsMargins(0, 0, 0, 0);
    grdParcelas = Nomeado(new TDbGrid(pn_Parcelas), "grdParcelas");
    grdParcelas->SetDataSet(&dm.Parcelas);
    grdParcelas->SetReadOnly(true);
    lpa->addWidget(grdParcelas);
    // the details follow the events grid after a rest of 300 ms
    tmrEventos = Nomeado(new QTimer(this), "tmrEventos");
    tmrEventos->setSingleShot(true);
    tmrEventos->setInterval(0);
    connect(tmrEventos, &QTimer::timeout, this, [this] { tmrEventosTimer(); });
    grdEventos->OnRowChanged = [this](TDbGrid&) { RunGuarded([this] { grdEventosRowChanged(); }); };
    grdItens->OnRowChanged = [this](TDbGrid&) { RunGuarded([this] { grdItensRowChanged(); }); };
    grdParcelas->OnRowChanged = [this](TDbGrid&) { RunGuarded([this] { grdParcelasRowChanged(); }); };
    grdParcelas->OnFieldChanged = [this](TDbGrid&, TField&) { RunGuarded([this] { grdParcelasFieldChanged(); }); };
    // Mouse events of an item view arrive at its viewport and not at the view itself, so the
    // filter that catches the double click has to sit there. eventFilter compares its object with
    // this pointer.
    FVisaoEventos = grdEventos->View()->viewport();
    FVisaoEventos->installEventFilter(this);
    // The table holds the addresses of the two pop-up members and not their values. The handler
    // therefore reads the pointer at the moment of the right click and follows whatever
    // MostraBarrasEvento set last; a copy taken here would stay null.
    const std::pair<TDbGrid*, QMenu**> menus[] = {{grdItens, &PopupItens}, {grdParcelas, &PopupParcelas}};
    for (const auto& [grade, menu] : menus) {
        grade->View()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grade->View(), &QWidget::customContextMenuRequested, this, [menu, grade](const QPoint& pPonto) {
            if (*menu)
                (*menu)->popup(grade->View()->viewport()->mapToGlobal(pPonto));
        });
    }
    ttSplitter->addWidget(pn_Eventos);
    ttSplitter->addWidget(pn_Itens);
    ttSplitter->addWidget(pn_Parcelas);
    ttSplitter->setStretchFactor(0, 3);
    lp->addWidget(ttSplitter);
    connect(ttSplitter, &QSplitter::splitterMoved, this, [this](int, int) { ttSplitterMoved(); });
    PageControl2->addTab(tsPrinc, QStringLiteral("&Eventos"));
    tsGrafico = Nomeado(new QWidget(PageControl2), "tsGrafico");
    // the monthly sales and purchases, each bar with its value
    DBChartBar = Nomeado(new TChart(tsGrafico), "DBChartBar");
    DBChartBar->Model.LabelField = "MESANO";
    DBChartBar->Model.LabelAngle = 0;
    DBChartBar->Model.LegendVisible = false;
    TChartSeries& serie = DBChartBar->Model.AddSeries("Movimento Financeiro", "VALOR", TChartSeriesKind::Bar, Qt::blue);
    serie.Marks = true;
    serie.ValueFormat = "###,##0.00";
    // The chart reads MESANO for the labels and VALOR for the bars from this data set, which
    // AtivaPagina opens and closes with the second tab.
    DBChartBar->Model.DataSet = &dm.DimGrafico;
    DBChartBar->Bind();
    (new QVBoxLayout(tsGrafico))->addWidget(DBChartBar);
    PageControl2->addTab(tsGrafico, QStringLiteral("&Gráfico Financeiro"));
    tsResumo = Nomeado(new QWidget(PageControl2), "tsResumo");
    MontaResumo();
    PageControl2->addTab(tsResumo, QStringLiteral("&Resumo Financeiro"));
    pg_Dividas = Nomeado(new QWidget(PageControl2), "pg_Dividas");
    auto* ld = new QVBoxLayout(pg_Dividas);
    gd_Dividas = Nomeado(new TDbGrid(pg_Dividas), "gd_Dividas");
    gd_Dividas->SetDataSet(&dm.qr_Divida);
    gd_Dividas->SetReadOnly(true);
    gd_Dividas->SetEditing(false);
    gd_Dividas->SetShowFooter(true);
    // A column is one tab-separated text: field name, width, title and a closing flag. The flag is
    // added in the loop, so the first row becomes "NUMDOC", "15", "CPF/CNPJ" and "T" joined by
    // tabs. VLRDIV is the column whose footer carries the total.
    for (const char* c :
         {"NUMDOC\t15\tCPF/CNPJ", "DOCUME\t27\tDocumento", "CODFIL\t3\tFilial", "VLRDIV\t10\tValor da Dívida",
          "OCORRE\t10\tOcorrências", "DESDIV\t49\tOrigem", "VENCIMENTO\t10\tVencimento"})
        gd_Dividas->Selected().Add(std::string(c) + "\tT");
    gd_Dividas->ApplySelected();
    ld->addWidget(gd_Dividas);
    PageControl2->addTab(pg_Dividas, QStringLiteral("&Dívidas"));
    // The result tabs stay disabled until a search passes the access check in btPesquisarClick, so
    // there is no way to load a tab by clicking before that.
    PageControl2->setEnabled(false);
    raiz->addWidget(PageControl2, 1);
    // Connected after the pages were added, because QTabWidget also emits currentChanged when its
    // first page is inserted and the handler would then run on a half-built form.
    connect(PageControl2, &QTabWidget::currentChanged, this,
            [this](int) { RunGuarded([this] { PageControl2Change(); }); });

    // the event grid's columns; the user's two under one title
    grdEventos->Selected().Clear();
    for (const char* c :
         {"DATOPE\t10\tData", "DESEVE\t40\tEvento", "CODFIL\t4\tFilial", "EVE_ID\t15\tIdentificação",
          "SITEVE\t30\tSituação", "VLREVE\t15\tValor", "APEUSU\t15\tUsuário~Apelido", "NOMUSU\t20\tUsuário~Nome"})
        grdEventos->Selected().Add(std::string(c) + "\tT");
    grdEventos->ApplySelected();
    // button-face cells, blue text for the flagged events
    grdEventos->OnCalcCellColors = [this](TDbGrid&, TField&, TCellStyle& pEstilo, bool, TGridDrawState) {
        pEstilo.Brush = clBtnFace;
        TField* cor = dm.DimEventos.FindField("COREVE");
        pEstilo.FontColor = cor && cor->AsFloat() > 0 ? QColor(0, 0, 255) : QColor(0, 0, 0);
    };
    // the memo shows the text of the current event
    dm.DimEventos.AfterScroll = [this](TDataSet& d) {
        TField* m = d.FindField("MSGEVE");
        DBMemoMSGEVE->setPlainText(m ? QString::fromStdString(m->AsString()) : QString());
    };
    MontaMenuImpressao();
    resize(1100, 680);
}

// Builds the summary from one table of rows. Campo serves three purposes: object name of the value
// label, key in FTitulosResumo and FValoresResumo, and name of the field of dm.RFP that
// AbreResumoFinanceiro shows in it. Renaming one of them means changing the query and ExibeResumo
// too.
void TfrmHistParc::MontaResumo() {
    auto* l = new QVBoxLayout(tsResumo);
    pnResumo = Nomeado(new QWidget(tsResumo), "pnResumo");
    l->addWidget(pnResumo);
    auto* lr = new QGridLayout(pnResumo);
    struct TLinha {
        const char* Grupo;
        const char* Titulo;
        const char* Campo;
    };
    const TLinha linhas[] = {
        {"A pagar", "Vencidas não pagas", "RFF_VLRVEN"},
        {"A pagar", "A Vencer", "RFF_VLRAVE"},
        {"A pagar", "Pagas", "RFF_VLRPGT"},
        {"A receber", "Vencidas não recebidas", "RFC_VLRVEN"},
        {"A receber", "A Vencer", "RFC_VLRAVE"},
        {"A receber", "Recebidas em Dinheiro e Outros", "RFC_VLRPGT"},
        {"A receber", "Rec. Cartão e Cheque", "RFC_VLRCCH"},
        {"A receber", "Rec. Cheque a comp.", "RFC_VLRCHE"},
        {"A receber", "Rec. Cartão a baixar", "RFC_VLRCAR"},
        {"A receber", "Saldo de C/C", "RFC_VLRCCC"},
        {"A receber", "Total geral", "VLRSAL"},
        {"Cliente", "Total de Parcelas:", "TOTPAR"},
        {"Cliente", "Total Atrasos (dias):", "TOTATR"},
        {"Cliente", "Maior Atraso (dias):", "MAIATR"},
        {"Cliente", "Atraso Médio (dias):", "MEDATR"},
        {"Cliente", "Limite de Crédito:", "VALOR1"},
        {"Cliente", "Última Venda:", "ULTCOMFORMAT"},
    };
    // the balances on the left, the customer's figures and indicators on the right
    const std::map<std::string, std::pair<int, int>> lugares = {
        {"A pagar", {0, 0}}, {"A receber", {1, 0}}, {"Cliente", {0, 1}}};
    std::map<std::string, QGridLayout*> grupos;
    for (const TLinha& linha : linhas) {
        // The reference points into the map, so assigning g below stores the new layout. The first
        // row of a group creates its box; later rows of that group find the layout and append to
        // it.
        QGridLayout*& g = grupos[linha.Grupo];
        if (!g) {
            auto* caixa = new QGroupBox(QString::fromUtf8(linha.Grupo), pnResumo);
            g = new QGridLayout(caixa);
            // The group name must be a key of lugares, since at() throws for an unknown one.
            const auto [r, c] = lugares.at(linha.Grupo);
            lr->addWidget(caixa, r, c);
        }
        const int n = g->rowCount();
        auto* titulo = new QLabel(QString::fromUtf8(linha.Titulo), pnResumo);
        auto* valor = Nomeado(new QLabel(pnResumo), linha.Campo);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valor->setMinimumWidth(56);
        g->addWidget(titulo, n, 0);
        g->addWidget(valor, n, 1);
        FTitulosResumo[linha.Campo] = titulo;
        FValoresResumo[linha.Campo] = valor;
    }
    auto* indicadores = new QGroupBox(QStringLiteral("Indicadores do Cliente"), pnResumo);
    auto* li = new QVBoxLayout(indicadores);
    // The first three columns are fixed text and the fourth stays empty until AbreResumoFinanceiro
    // writes the index. The order of the seven rows is tied to the field list there: row 0,
    // settled and on time, takes QUIT_P, and row 6, renegotiated, takes RENEGO.
    grdIndicadores = Nomeado(new QTableWidget(7, 4, indicadores), "grdIndicadores");
    grdIndicadores->setHorizontalHeaderLabels({QStringLiteral("Situação"), QStringLiteral("Pagto Iniciado"),
                                               QStringLiteral("Pontualidade"), QStringLiteral("Índice")});
    grdIndicadores->verticalHeader()->hide();
    grdIndicadores->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const char* matriz[7][3] = {{"Quitadas", "", "Em dia"},   {"Quitadas", "", "Atrasadas"},
                                {"Abertas", "Sim", "Em dia"}, {"Abertas", "Sim", "Atrasadas"},
                                {"Abertas", "Não", "Em dia"}, {"Abertas", "Não", "Atrasadas"},
                                {"Renegociadas", "", ""}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            grdIndicadores->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(matriz[r][c])));
    li->addWidget(grdIndicadores);
    lr->addWidget(indicadores, 1, 1);
    lr->setRowStretch(2, 1);
    grdIndicadores->resizeColumnsToContents();
}

// Builds the first filter tab, with the partner above and the search conditions below. The
// handlers are connected here, yet the values come later: FormCreate loads the branches, and LeIni
// restores the kind of event and the sort order.
void TfrmHistParc::MontaFiltros(QWidget* pPainel) {
    auto* l = new QVBoxLayout(pPainel);
    auto* gParceiro = new QGroupBox(QStringLiteral("Parceiro"), pPainel);
    auto* lg = new QGridLayout(gParceiro);
    edParFil = Nomeado(new TMappedComboBox(gParceiro), "edParFil");
    edParFil->setEditable(true);
    ComboParCod = Nomeado(new QLineEdit(gParceiro), "ComboParCod");
    ComboParCod->setMaxLength(6);
    btParceiro = Nomeado(new QPushButton(QStringLiteral("..."), gParceiro), "btParceiro");
    btParceiro->setAutoDefault(false);
    // Without a focus policy the button leaves the focus in the code field when clicked. Otherwise
    // the click would first end the editing of that field and start a search by code before the
    // dialog opens.
    btParceiro->setFocusPolicy(Qt::NoFocus);
    lg->addWidget(edParFil, 0, 0);
    lg->addWidget(ComboParCod, 0, 1);
    lg->addWidget(btParceiro, 0, 2);
    DBNOMPAR = SomenteLeitura(gParceiro, "DBNOMPAR");
    dbUltNom = SomenteLeitura(gParceiro, "dbUltNom");
    lg->addWidget(DBNOMPAR, 1, 0, 1, 3);
    lg->addWidget(dbUltNom, 2, 0, 1, 3);
    lb_spc = Nomeado(new QLabel(QStringLiteral("Registro no \"SPC\""), gParceiro), "lb_spc");
    lb_spc->setStyleSheet("color: red; font-weight: bold");
    lb_spc->hide();
    lg->addWidget(lb_spc, 3, 0, 1, 3);
    l->addWidget(gParceiro);
    // isModified is true after typing by the user and is reset by setText, so walking through the
    // field with the Tab key starts no search. The flag is cleared afterwards, and the same text
    // is not looked up twice.
    connect(ComboParCod, &QLineEdit::editingFinished, this, [this] {
        if (ComboParCod->isModified())
            RunGuarded([this] { ComboParCodExit(); });
        ComboParCod->setModified(false);
    });
    connect(btParceiro, &QPushButton::clicked, this, [this] { RunGuarded([this] { ComboParCodCustomDlg(); }); });

    auto* gCond = new QGroupBox(QStringLiteral("Condições de Busca"), pPainel);
    auto* lc = new QGridLayout(gCond);
    lc->addWidget(new QLabel(QStringLiteral("Filtrar por"), gCond), 0, 0);
    edFilFil = Nomeado(new TMappedComboBox(gCond), "edFilFil");
    lc->addWidget(edFilFil, 0, 1, 1, 2);
    CheckBoxPer = Nomeado(new QCheckBox(QStringLiteral("Período:"), gCond), "CheckBoxPer");
    DtInicial = Nomeado(new TOptionalDateEdit(gCond), "DtInicial");
    DtFinal = Nomeado(new TOptionalDateEdit(gCond), "DtFinal");
    lc->addWidget(CheckBoxPer, 1, 0);
    lc->addWidget(DtInicial, 1, 1);
    lc->addWidget(DtFinal, 1, 2);
    connect(CheckBoxPer, &QCheckBox::toggled, this, [this] { CheckBoxPerClick(); });
    lc->addWidget(new QLabel(QStringLiteral("Considerar"), gCond), 2, 0);
    ComboEvento = Nomeado(new TMappedComboBox(gCond), "ComboEvento");
    // The items are text and value joined by a tab, and sorting puts them in the order of the
    // text. The position in the list therefore says nothing about the kind, and the other methods
    // compare Value(), such as "02", and not the index.
    TStringList tipos;
    for (const TTipoEvento& t : TiposEvento())
        tipos.Add(std::string(t.Texto) + "\t" + t.Valor);
    tipos.Sort();
    ComboEvento->SetItems(tipos);
    lc->addWidget(ComboEvento, 2, 1, 1, 2);
    // A choice from the open list arrives through OnCloseUp. A choice made while the list is
    // closed, for example with the arrow keys, arrives through activated, and the test for a
    // visible list keeps one choice from rebuilding the tree twice.
    ComboEvento->OnCloseUp = [this](TMappedComboBox&, bool) { ComboEventoCloseUp(); };
    connect(ComboEvento, &QComboBox::activated, this, [this](int) {
        if (!ComboEvento->view()->isVisible())
            ComboEventoCloseUp();
    });
    // This signal also comes when code sets the index, as LeIni does. It then adjusts the product
    // field but leaves the tree alone, which is why FormShow builds the tree itself after LeIni.
    connect(ComboEvento, &QComboBox::currentIndexChanged, this, [this](int) { ComboEventoChange(); });
    lc->addWidget(new QLabel(QStringLiteral("Produto"), gCond), 3, 0);
    comboProduto = Nomeado(new QLineEdit(gCond), "comboProduto");
    comboProduto->installEventFilter(this);
    btProduto = Nomeado(new QPushButton(QStringLiteral("..."), gCond), "btProduto");
    btProduto->setAutoDefault(false);
    btProduto->setFocusPolicy(Qt::NoFocus);
    lc->addWidget(comboProduto, 3, 1);
    lc->addWidget(btProduto, 3, 2);
    DBDESMAT = SomenteLeitura(gCond, "DBDESMAT");
    DBESPMAT = SomenteLeitura(gCond, "DBESPMAT");
    lc->addWidget(DBDESMAT, 4, 0, 1, 3);
    lc->addWidget(DBESPMAT, 5, 0, 1, 3);
    connect(btProduto, &QPushButton::clicked, this, [this] { RunGuarded([this] { comboProdutoCustomDlg(); }); });
    connect(comboProduto, &QLineEdit::textChanged, this, [this] { comboProdutoChange(); });
    lc->addWidget(new QLabel(QStringLiteral("Ordenar por"), gCond), 6, 0);
    DBComboOrd = Nomeado(new TMappedComboBox(gCond), "DBComboOrd");
    // The values 0 to 4 equal the positions, and the list is not sorted. Filtro hands the position
    // on as the sort order and LeIni restores it from the settings, so a new order belongs at the
    // end.
    TStringList ordens;
    for (const char* o :
         {"Data\t0", "Data decrescente\t1", "Evento e Data\t2", "Evento e Documento\t3", "Documento\t4"})
        ordens.Add(o);
    DBComboOrd->SetItems(ordens);
    lc->addWidget(DBComboOrd, 6, 1, 1, 2);
    l->addWidget(gCond);
    l->addStretch();
}

// Sets up the print menu. RBList ties a menu name to its subfolder, and qr_CFG supplies RBPATH
// from KV_CFG. The names in the two tables below have to agree, and ItemMenu looks items up by the
// same names.
void TfrmHistParc::MontaMenuImpressao() {
    RBPopupMenu->SetRBIniVar("HistoricoParceiros");
    qr_CFG.SetConnection(&dmGeral().Db);
    qr_CFG.Name = "qr_CFG";
    qr_CFG.SQL().SetText("SELECT RBPATH FROM KV_CFG");
    RBPopupMenu->DataSet = &qr_CFG;
    for (const char* pasta : {"MenuCompras=\\HiParCom", "MenuVendas=\\HiParVen", "MenuCadastros=\\HiParCad",
                              "MenuDividas=\\HiParDiv", "MenuVendasItens=\\HiParVenIte"})
        RBPopupMenu->RBList.Add(pasta);
    TRBMenuItem& raiz = RBPopupMenu->Items();
    const std::pair<const char*, const char*> itens[] = {
        {"MenuCompras", "Compras"},     {"MenuVendas", "Vendas"},   {"MenuVendasItens", "Vendas/Itens"},
        {"MenuCadastros", "Cadastros"}, {"MenuEventos", "Eventos"}, {"MenuGrafico", "Gráfico"},
        {"MenuResumo", "Resumo"},       {"MenuDividas", "Dívidas"}};
    for (const auto& [nome, titulo] : itens) {
        TRBMenuItem& item = raiz.Add(nome, titulo);
        // At the start two entries are enabled. btPesquisarClick switches the other six according
        // to the kind searched and leaves MenuVendasItens as it is.
        item.Enabled = std::string(nome) == "MenuVendasItens" || std::string(nome) == "MenuCadastros";
    }
    ConfiguraMenuImpressao();
}

// Gives null for a name that is not in the menu. The search uses the result without a test, so the
// names it passes must exist in the table of MontaMenuImpressao.
TRBMenuItem* TfrmHistParc::ItemMenu(const std::string& pNome) {
    TRBMenuItem& raiz = RBPopupMenu->Items();
    for (int i = 0; i < raiz.Count(); ++i)
        if (raiz.Items(i).Name == pNome)
            return &raiz.Items(i);
    return nullptr;
}

// The list of extracted files is created at first use. FormClose deletes the files named in it and
// then the list itself, so a later preview starts with a new one.
TStringList& TfrmHistParc::ArquivosTemporarios() {
    if (!FArquivosTemporarios)
        FArquivosTemporarios = std::make_unique<TStringList>();
    return *FArquivosTemporarios;
}

// The branch chosen, or as typed when it names no item.
std::string TfrmHistParc::FilialTela() const {
    // In an editable combo the index can stay on the old item while the user types something else.
    // Comparing the texts detects that: if they differ, the typed text counts and not the value of
    // the item.
    const int i = edParFil->currentIndex();
    if (i >= 0 && edParFil->currentText() == edParFil->itemText(i))
        return edParFil->Value();
    return Trim(edParFil->currentText().toStdString());
}

// Product search belongs to the kind with the value "02", and Filtro applies the same test before
// it uses the product. The two have to change together.
void TfrmHistParc::RegraProduto() {
    const bool vendas = ComboEvento->Value() == "02";
    comboProduto->setEnabled(vendas);
    btProduto->setEnabled(vendas);
    SetControlColor(comboProduto, vendas ? clWindow : clBtnFace);
}

// 1. Creation.
void TfrmHistParc::FormCreate() {
    dmDominio().CarregaComboPadrao(*edParFil, ListaFiliais);
    dmDominio().CarregaComboPadrao(*edFilFil, ListaFiliais);
    // Mode 1 hides the summary panel until figures have been loaded.
    ExibeResumo(1);
    const std::string filial = ObtemFilialParceiroAtual(), codigo = ObtemCodigoParceiroAtual();
    // The partner last used in the application is proposed, but only if both parts of its key are
    // known, since a branch or a code alone identifies nobody.
    if (!filial.empty() && !codigo.empty()) {
        edParFil->SetValue(filial);
        edParFil->setEditText(QString::fromStdString(filial));
        ComboParCod->setText(QString::fromStdString(codigo));
        SelecionaParceiro(filial, codigo);
    }
    // These two members hold the partner of the last search and not the one on the screen. Empty
    // means that no search has run yet: PageControl2Change then loads nothing and
    // AbreResumoFinanceiro returns without a query.
    FFilialParceiro.clear();
    FCodigoParceiro.clear();
    DefineClienteHistorico("", "");
    btImpressao->setEnabled(false);
    RegraProduto();
}

// The nickname is part of the section name, so users who share one settings file keep separate
// settings. A user with the nickname LOJA gets "_frmHistParcLOJA".
std::string TfrmHistParc::SecaoIni() const {
    return "_frmHistParc" + Sessao().UsuarioApelido;
}

void TfrmHistParc::LeIni() {
    TIniFile ini(ObtemArquivoIni());
    const std::string secao = SecaoIni();
    const char* chaves[] = {"pn_EventosTop", "pn_ItensTop", "pn_ParcelasTop",
                            "pn_EventosH",   "pn_ItensH",   "pn_ParcelasH"};
    // An absent or empty entry leaves the value already in FGeometria, so GravaIni later writes
    // that one back. The keys follow the layout of the array: tops at 0 to 2, heights at 3 to 5.
    for (size_t i = 0; i < FGeometria.size(); ++i)
        if (std::string v = ini.ReadString(secao, chaves[i], ""); !v.empty())
            FGeometria[i] = v;
    // A stored text that is no number gives index -1, that is no choice, and the next search turns
    // that into the first sort order.
    if (ini.ValueExists(secao, "ComboOrdena"))
        DBComboOrd->setCurrentIndex(StrToIntDef(ini.ReadString(secao, "ComboOrdena", "0"), -1));
    int selecao = 0;
    // The saved value is a list position. If it is not a number or lies beyond the list, no kind
    // is chosen and the search will ask for one. With 10 kinds, a stored 9 is accepted and a
    // stored 10 is not.
    if (TryStrToInt(Trim(ini.ReadString(secao, "SelEve", "0")), selecao) && selecao < ComboEvento->count())
        ComboEvento->setCurrentIndex(selecao);
    else
        ComboEvento->setCurrentIndex(-1);
}

// 2. Showing.
void TfrmHistParc::FormShow() {
    // Prepares the form at its first showing. The order matters at the end: LeIni restores the
    // kind of event, and MontaArvoreFiltros then builds the tree for that kind.
    RBPopupMenu->AtualizaMenu();
    for (QPushButton* b : {bt_EnviaMail, bt_AnexosMail, bt_Cobranca})
        b->setEnabled(false);
    PageControl1->setCurrentIndex(0);
    // The period starts with the dates kept in the session. FormClose writes them back, so a form
    // opened later begins with the period last used.
    DtInicial->SetDate(Sessao().PrimeiroDiaMes);
    DtFinal->SetDate(Sessao().DataInicial);
    CheckBoxPerClick();
    LeIni();
    MontaArvoreFiltros();
}

void TfrmHistParc::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    // A window gets a show event each time it is shown. The flag is set before FormShow runs, so
    // the preparation is tried once and later showings keep what the user has entered.
    if (!FMostrado) {
        FMostrado = true;
        RunGuarded([this] { FormShow(); });
    }
}

// 3. Activation.
void TfrmHistParc::FormActivate() {
    // On activation the partner on the screen is opened again by its key, without the search
    // dialog, and its names are refreshed. An incomplete key leaves the names as they are.
    const std::string filial = FilialTela();
    const std::string codigo = Trim(ComboParCod->text().toStdString());
    if (!filial.empty() && !codigo.empty()) {
        dm.AbreParceiro(filial, codigo);
        DBNOMPAR->setText(QString::fromStdString(dm.Parceiro.FieldByName("NOMCLI").AsString()));
        dbUltNom->setText(QString::fromStdString(dm.Parceiro.FieldByName("ULTNOM").AsString()));
    }
    RegraProduto();
}

// 4. Partner selection.
void TfrmHistParc::SelecionaParceiro(const std::string& pFilial, const std::string& pCodigo) {
    // PesquisaParceiro works on these copies, and the code goes on with what they hold afterwards.
    // Empty values come from the button and a typed key comes from the code field. If it returns
    // false, the partner on the screen stays unchanged.
    std::string filial = pFilial, codigo = pCodigo;
    if (!frmAchaPar().PesquisaParceiro(filial, codigo, false))
        return;
    edParFil->SetValue(filial);
    edParFil->setEditText(QString::fromStdString(filial));
    ComboParCod->setText(QString::fromStdString(codigo));
    // Marks the code as not typed by the user, so leaving the field does not look the same partner
    // up again.
    ComboParCod->setModified(false);
    dm.AbreParceiro(filial, codigo);
    DBNOMPAR->setText(QString::fromStdString(dm.Parceiro.FieldByName("NOMCLI").AsString()));
    dbUltNom->setText(QString::fromStdString(dm.Parceiro.FieldByName("ULTNOM").AsString()));
    // The red notice appears when ContaDevedor finds at least one record for this branch and code.
    if (!filial.empty() && !codigo.empty())
        lb_spc->setVisible(dm.ContaDevedor(filial, codigo) > 0);
}

void TfrmHistParc::ComboParCodCustomDlg() {
    SelecionaParceiro("", "");
}

void TfrmHistParc::ComboParCodExit() {
    // Pads the typed code to six characters, the most the field accepts, so that a shorter entry
    // has the width of the stored keys. btPesquisarClick does the same with the code it keeps.
    SelecionaParceiro(FilialTela(), PadLeft(Trim(ComboParCod->text().toStdString()), 6));
}

// Called by the check box and also directly by FormShow, because a box that starts unchecked sends
// no toggled signal and the date fields would otherwise stay enabled.
void TfrmHistParc::CheckBoxPerClick() {
    const bool ligado = CheckBoxPer->isChecked();
    for (TOptionalDateEdit* d : {DtInicial, DtFinal}) {
        d->setEnabled(ligado);
        SetControlColor(d, ligado ? clWindow : clBtnFace);
    }
}

// 5. Search.
void TfrmHistParc::btPesquisarClick() {
    // 1. the exit handlers of the field being left run first
    if (QWidget* foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        btPesquisar->setFocus();
    if (!VerificaPermissaoCliente())
        return;
    // Filtro would read a missing choice as 0 as well, but setting it here lets the user see the
    // order that is applied.
    if (DBComboOrd->currentIndex() < 0)
        DBComboOrd->setCurrentIndex(0);
    PageControl2->setEnabled(true);
    // The period is checked when its box is ticked. A missing end date becomes today before the
    // comparison, so an open end does not fail it. Equal dates pass and mean a single day.
    if (CheckBoxPer->isChecked()) {
        if (!DtFinal->HasDate())
            DtFinal->SetDate(Date());
        if (DtInicial->Date().Val > DtFinal->Date().Val) {
            ExibeMensagem("Data inicial não pode ser maior que a data final!", "Erro", TTipoMensagem::Erro);
            return;
        }
    }
    const std::string filial = FilialTela();
    const std::string codigo = Trim(ComboParCod->text().toStdString());
    if (filial.empty() || codigo.empty()) {
        ExibeMensagem("Informe o parceiro!", "Erro", TTipoMensagem::Erro);
        return;
    }
    // A kind without filter groups has an empty tree and skips this test. Otherwise one checked
    // node is enough, and the loop stops at the first one it finds.
    if (Tree->topLevelItemCount() > 0) {
        bool marcado = false;
        for (QTreeWidgetItemIterator it(Tree); *it && !marcado; ++it)
            marcado = (*it)->checkState(0) == Qt::Checked;
        if (!marcado) {
            ExibeMensagem("Informe ao menos um filtro para a pesquisa!", "Erro", TTipoMensagem::Erro);
            return;
        }
    }
    if (ComboEvento->currentIndex() < 0) {
        ExibeMensagem("Informe o evento a considerar!", "Erro", TTipoMensagem::Erro);
        ComboEvento->setFocus();
        return;
    }
    // 8. "Todos os Eventos" filters nothing by state
    const std::string tipo = ComboEvento->Value();
    // The value is compared as a number, so "01" counts as 1, and an empty or non-numeric value
    // falls to 0 and is treated as a specific kind.
    const bool todos = StrToIntDef(tipo, 0) == 1;
    if (todos)
        MontaArvoreFiltros();
    // With the kind that covers all events the tree has just been rebuilt with its boxes checked,
    // and it is locked so that it cannot suggest a restriction.
    Tree->setEnabled(!todos);
    SetControlColor(Tree, todos || Tree->topLevelItemCount() == 0 ? clBtnFace : clWindow);
    for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
        b->setEnabled(!todos && Tree->topLevelItemCount() > 0);
    // 9. the prints this kind offers
    btImpressao->setEnabled(true);
    // Purchases and sales are switched off first, because the former search may have enabled them.
    // The tests on the kind below then enable what applies: "01" both and the registration print,
    // "02" sales, "09" purchases.
    for (const char* n : {"MenuCompras", "MenuVendas"})
        ItemMenu(n)->Enabled = false;
    for (const char* n : {"MenuEventos", "MenuGrafico", "MenuResumo", "MenuDividas"})
        ItemMenu(n)->Enabled = true;
    if (tipo == "01")
        for (const char* n : {"MenuCompras", "MenuVendas", "MenuCadastros"})
            ItemMenu(n)->Enabled = true;
    if (tipo == "02")
        ItemMenu("MenuVendas")->Enabled = true;
    if (tipo == "09")
        ItemMenu("MenuCompras")->Enabled = true;
    // Called after the Enabled flags were changed, so that the visible menu is brought up to date
    // with them.
    RBPopupMenu->AtualizaMenu();
    // 10.-12.
    FFilialParceiro = filial;
    FCodigoParceiro = PadLeft(codigo, 6);
    DefineClienteHistorico(FFilialParceiro, FCodigoParceiro);
    // Needs the two partner members set just above, since it composes the debts query from them.
    // The rows are fetched when the debts tab is loaded.
    AbreDivida();
    // The four pages are closed and their flags cleared before one is loaded. Without this
    // AtivaPagina would see a page as loaded and leave the former partner's data in it. The tab
    // index starts at 0 and the page number at 1, hence the added 1.
    for (int p = 1; p <= 4; ++p)
        AtivaPagina(p, false);
    AtivaPagina(PageControl2->currentIndex() + 1, true);
}

// 6. Tab loading.
void TfrmHistParc::AtivaPagina(int pPagina, bool pCarrega) {
    if (tsPrinc->isVisible() && grdEventos->isEnabled())
        grdEventos->setFocus();
    if (pPagina < 1 || pPagina > 4 || FPaginaCarregada[pPagina - 1] == pCarrega)
        return;
    if (pCarrega) {
        // the chart, summary and debt tabs are filled by their own routines
        if (pPagina == 1 && !AbreEventos())
            return;
        if (pPagina == 2)
            AbreGrafico();
        if (pPagina == 3)
            AbreResumoFinanceiro(0);
        if (pPagina == 4)
            CarregaDividas();
    } else if (pPagina == 1) {
        // Closing page 1 also closes the items and instalments, which belong to an event that is
        // no longer listed.
        FechaEventos();
    } else if (pPagina == 2) {
        dm.DimGrafico.Close();
    } else if (pPagina == 3) {
        dm.RFP.Close();
    } else {
        dm.qr_Divida.Close();
    }
    // Reached after the work is done. If AbreEventos reports a failure or a query throws, the flag
    // keeps its old value, and choosing the tab again makes a new attempt.
    FPaginaCarregada[pPagina - 1] = pCarrega;
}

void TfrmHistParc::PageControl2Change() {
    // a hidden summary page comes back when its tab is chosen
    if (PageControl2->currentWidget() == tsResumo)
        pnResumo->show();
    // Before the first search there is no partner to load for. The search itself calls AtivaPagina
    // for the tab then in front.
    if (!FFilialParceiro.empty())
        AtivaPagina(PageControl2->currentIndex() + 1, true);
}

// The debts' text (step 4 of the debts).
void TfrmHistParc::AbreDivida() {
    // Without an open partner record the document is passed as empty text, and the query is
    // composed from branch and code alone with it.
    const std::string documento =
        dm.Parceiro.Active() && !dm.Parceiro.IsEmpty() ? dm.Parceiro.FieldByName("NUMDOC").AsString() : std::string();
    dm.MontaDivida(documento, FFilialParceiro, FCodigoParceiro);
    gd_DividasUpdateFooter();
}

// 5. The debts tab: opened and totalled with the grid's controls off.
void TfrmHistParc::CarregaDividas() {
    // The grid is disabled while its data set is opened and summed. The total is set to zero
    // first, so a query that fails cannot leave the sum of another partner behind.
    gd_Dividas->setEnabled(false);
    FTotalDivida = 0;
    try {
        FTotalDivida = dm.AbreDivida();
    } catch (...) {
        // The grid must be usable again on the error path too. The exception is passed on, so
        // AtivaPagina does not mark the page as loaded.
        gd_Dividas->setEnabled(true);
        throw;
    }
    gd_DividasUpdateFooter();
    gd_Dividas->setEnabled(true);
}

void TfrmHistParc::gd_DividasUpdateFooter() {
    gd_Dividas->SetFooterValue("VLRDIV", FormatFloat("#,###,###,##0.00", FTotalDivida));
}

// Re-send of a mail: the same mail queued again under a new number, its attachments with it.
void TfrmHistParc::bt_EnviaMailClick() {
    TDataSet& e = dm.DimEventos;
    if (!e.Active() || e.IsEmpty())
        return;
    // 1.
    if (ExibeMensagem("Tem certeza de que quer re-enviar este E-Mail?", "Confirmação", TTipoMensagem::SimNao) != idYes)
        return;
    // 2.
    dm.AbreMail(e.FieldByName("CODFIL").AsString(), e.FieldByName("CHVEVE").AsString());
    TDataSet& mai = dm.qr_Mai;
    // an event that is no queued mail has nothing to send again
    if (mai.IsEmpty())
        return;
    // The transaction is run on the connection of the insert queries, since it is their updates
    // that must succeed or fail together.
    TDbConnection& db = *dm.qr_IncMai.Connection();
    TDataSet &incMai = dm.qr_IncMai, &incAnx = dm.qr_IncAnx;
    try {
        // 3.-4.
        const std::string sequen = dm.ProximoMail();
        incMai.Close();
        incMai.Open();
        incMai.Append();
        // The new mail gets the current branch and the current user as its sender, while the
        // customer and the content are taken from the old mail.
        incMai.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
        incMai.FieldByName("FILCLI").SetAsString(mai.FieldByName("FILCLI").AsString());
        incMai.FieldByName("CODCLI").SetAsString(mai.FieldByName("CODCLI").AsString());
        incMai.FieldByName("FILUSU").SetAsString(Sessao().UsuarioFilial);
        incMai.FieldByName("CODUSU").SetAsString(Sessao().UsuarioCodigo);
        // The new number is what links the parts: it goes into SEQUEN of the mail here and into
        // SEQMAI of its attachments below.
        incMai.FieldByName("SEQUEN").SetAsString(sequen);
        incMai.FieldByName("DATSOL").SetAsDateTime(Now());
        incMai.FieldByName("EXCLUI").SetAsString("F");
        for (const char* c : {"TIPMSG", "MAI_TO", "MAI_FR", "ASSUNT", "TEXTOS"})
            incMai.FieldByName(c).SetAsString(mai.FieldByName(c).AsString());
        incMai.Post();
        // 5.
        incAnx.Close();
        incAnx.Open();
        TDataSet& anx = dm.qr_Anx;
        // Copies the attachments one by one under the new number. The files are not duplicated:
        // the new row refers to the same stored path as the old one.
        for (anx.First(); !anx.Eof(); anx.Next()) {
            incAnx.Append();
            incAnx.FieldByName("CODFIL").SetAsString(Sessao().FilialAtual);
            incAnx.FieldByName("SEQMAI").SetAsString(sequen);
            incAnx.FieldByName("NOMANX").SetAsString(anx.FieldByName("NOMANX").AsString());
            const std::string arquivo =
                CaminhoAnexo(anx.FieldByName("PASTA").AsString(), anx.FieldByName("ANXREL").AsString());
            // The error code makes is_regular_file return false where it would otherwise throw. An
            // attachment whose file is not there is reported, and its row is posted without ANEXO
            // while the re-send goes on.
            std::error_code ec;
            if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec))
                incAnx.FieldByName("ANEXO").SetAsString(anx.FieldByName("ANXREL").AsString());
            else
                ExibeMensagem("Arquivo em anexo não existe.", "ERRO", TTipoMensagem::Erro);
            incAnx.Post();
        }
        // 6.
        if (!db.InTransaction())
            db.StartTransaction();
        // The mail is written before its attachments, so the row they refer to exists first. An
        // error in either call leads to the handler below, which rolls both back.
        incMai.ApplyUpdates();
        incAnx.ApplyUpdates();
        if (db.InTransaction())
            db.Commit();
        // The pending changes are confirmed in the data sets after the database has committed.
        // Done earlier, a failed commit would leave them looking as if they had been stored.
        incMai.CommitUpdates();
        incAnx.CommitUpdates();
        QApplication::beep();
        ExibeMensagem("E-Mail foi Re-enviado!", "Informação", TTipoMensagem::Informacao);
    } catch (const std::exception& erro) {
        // 7.
        if (db.InTransaction())
            db.Rollback();
        ExibeMensagem(erro.what(), "Erro", TTipoMensagem::Erro);
    }
    // 8.
    incMai.Close();
    incAnx.Close();
}

namespace {

// A file the desktop would run rather than show: by its name or by its first bytes.
bool ArquivoExecutavel(const std::string& pArquivo) {
    // Decides by the name in lower case first, so "Nota.EXE" is caught by its ending. If the name
    // says nothing, the first four bytes are compared with the signatures of an ELF program and of
    // a script starting with "#!".
    const std::string nome = LowerCase(std::filesystem::path(pArquivo).filename().string());
    for (const char* e : {".desktop", ".sh", ".exe", ".bat", ".jar"})
        if (EndsStr(e, nome))
            return true;
    char cabecalho[4] = {};
    std::ifstream f(pArquivo, std::ios::binary);
    f.read(cabecalho, sizeof cabecalho);
    // gcount limits the text to what was really read. A file of two bytes gives two characters,
    // and one that cannot be opened gives an empty text that matches neither signature.
    const std::string inicio(cabecalho, static_cast<size_t>(f.gcount()));
    // The literal is split on purpose: written as one, the hexadecimal escape would also take in
    // the letter E, which is a valid hexadecimal digit.
    return StartsStr("\x7f"
                     "ELF",
                     inicio) ||
           StartsStr("#!", inicio);
}

} // namespace

void TfrmHistParc::bt_AnexosMailClick() {
    me_AnexoMail->popup(QCursor::pos());
}

// Extracts the attachments of the current mail. With pVisualizar they go to the temporary folder
// and are opened; without it they go to a folder the user picks and stay there. Apart from the
// destination both ways share the same loop.
void TfrmHistParc::ime_SalvaAnexosClick(bool pVisualizar) {
    TDataSet& e = dm.DimEventos;
    if (!e.Active() || e.IsEmpty())
        return;
    // 1. the destination
    std::string destino;
    if (pVisualizar) {
        destino = ObtemDiretorioTemp();
    } else {
        destino = DocumentsFolder();
        // The documents folder is the proposal, and the dialog changes destino to the folder
        // picked. A cancelled dialog ends the method before anything is extracted.
        if (!LocalizaDiretorio(destino))
            return;
    }
    // The destination is handed on with a closing slash. The test for empty text comes first
    // because back() must not be called on an empty string.
    if (!destino.empty() && destino.back() != '/')
        destino += '/';
    // 2.-4.
    TWaitCursor espera;
    // Opens the mail and its attachments by the event's key. The wait cursor above is a local
    // object and lasts until the method returns.
    dm.AbreMail(e.FieldByName("CODFIL").AsString(), e.FieldByName("CHVEVE").AsString());
    TDataSet& anx = dm.qr_Anx;
    TCompactFile compacto(TCompactFile::VersaoVendalo);
    compacto.MostreProgresso = false;
    compacto.CriarAquivoTMP = false;
    compacto.OnMensagem = [](const std::string& pTexto, const std::string& pTitulo) {
        ExibeMensagem(pTexto, pTitulo, TTipoMensagem::Erro);
    };
    for (anx.First(); !anx.Eof(); anx.Next()) {
        const std::string arquivo =
            CaminhoAnexo(anx.FieldByName("PASTA").AsString(), anx.FieldByName("ANXREL").AsString());
        // An attachment without a usable path is reported and skipped, and the remaining ones are
        // still extracted.
        if (arquivo.empty()) {
            ExibeMensagem("Arquivo em anexo não existe.", "ERRO", TTipoMensagem::Erro);
            continue;
        }
        // The same object serves the whole loop, so the file lists of the former attachment are
        // emptied before the next one is extracted.
        compacto.Files.Clear();
        compacto.FilesNovoNome.Clear();
        compacto.Descompacte(arquivo, destino);
        // One stored attachment can yield several files, and the steps below apply to each of
        // them.
        for (int i = 0; i < compacto.FilesExtractDestino.Count(); ++i) {
            const std::string extraido = compacto.FilesExtractDestino[i];
            // a mailed file never runs from here
            std::error_code ec;
            // Takes the execute permission away from owner, group and others and leaves the other
            // bits alone. This happens for saved files as well as previewed ones. An error is put
            // into ec and does not stop the loop.
            std::filesystem::permissions(extraido,
                                         std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::remove, ec);
            if (!pVisualizar)
                continue;
            // Removing the permission does not stop a desktop from starting a file by its type, so
            // a file recognised as a program or script is deleted and reported in place of being
            // opened.
            if (ArquivoExecutavel(extraido)) {
                std::filesystem::remove(extraido, ec);
                ExibeMensagem("O anexo " + std::filesystem::path(extraido).filename().string() +
                                  " não pode ser visualizado: tipo de arquivo executável.",
                              "Aviso", TTipoMensagem::Aviso);
                continue;
            }
            // The file is noted before it is opened, because the viewer may keep using it.
            // FormClose removes it later.
            ArquivosTemporarios().Add(extraido);
            OpenDocument(extraido);
        }
    }
}

// 1. The summary.
void TfrmHistParc::AbreResumoFinanceiro(int pModo) {
    // Without this permission no figures are read at all, and the labels keep the text they had.
    if (!Sessao().Permitido(Permissao::PagamentosFuncionarios)) {
        ExibeMensagem("Você não tem a permissão \"147 - Ver pagamentos a funcionários\", alguns dados financeiros não "
                      "serão exibidos!",
                      "Informação", TTipoMensagem::Informacao);
        return;
    }
    if (FCodigoParceiro.empty())
        return;
    dm.AbreResumo(FFilialParceiro, FCodigoParceiro);
    // A label whose key is not a field of the query is emptied, so no figure of the former partner
    // stays visible. DisplayText is used so that the label shows the field's own display format.
    for (auto& [campo, rotulo] : FValoresResumo) {
        TField* f = dm.RFP.FindField(campo);
        rotulo->setText(f ? QString::fromStdString(f->DisplayText()) : QString());
    }
    // the indicators, the renegotiated count left-aligned
    TDataSet& ind = dm.qr_IndCli;
    // The order of these names must match the rows built in MontaResumo, because r is used both as
    // the position here and as the row in the table.
    const char* colunas[] = {"QUIT_P", "QUIT_A", "ABER_P", "ABER_A", "ABER_F", "ABER_S", "RENEGO"};
    for (int r = 0; r < 7; ++r) {
        TField* f = ind.IsEmpty() ? nullptr : ind.FindField(colunas[r]);
        std::string texto = f ? f->AsString() : std::string();
        if (r == 6)
            texto = PadLeft(Trim(texto), 6);
        // A new item is made each time. setItem hands it to the table, which deletes the item it
        // replaces.
        auto* item = new QTableWidgetItem(QString::fromStdString(texto));
        item->setTextAlignment(r == 6 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        grdIndicadores->setItem(r, 3, item);
    }
    ExibeResumo(pModo);
}

// 2. Colours and visibility of the summary.
void TfrmHistParc::ExibeResumo(int pModo) {
    if (pModo == 1) {
        pnResumo->hide();
        return;
    }
    // The names used here must be rows of MontaResumo. The index operator would add an unknown
    // name to the map with a null label, and the call on it would fail.
    for (const char* c : {"RFF_VLRPGT", "VLRSAL"}) {
        FTitulosResumo[c]->hide();
        FValoresResumo[c]->hide();
    }
    FTitulosResumo["RFC_VLRPGT"]->show();
    FValoresResumo["RFC_VLRPGT"]->show();
    for (const char* c : {"RFF_VLRVEN", "RFC_VLRVEN"}) {
        FTitulosResumo[c]->setStyleSheet("color: red");
        FValoresResumo[c]->setStyleSheet("color: red");
    }
    // FindField is tried only on an open query. A balance of -0.01 is shown in red; zero, a
    // positive one or none at all is shown in blue.
    TField* saldo = dm.RFP.Active() ? dm.RFP.FindField("VLRSAL") : nullptr;
    const char* cor = saldo && saldo->AsFloat() < 0 ? "color: red" : "color: blue";
    FTitulosResumo["VLRSAL"]->setStyleSheet(cor);
    FValoresResumo["VLRSAL"]->setStyleSheet(cor);
    pnResumo->show();
}

// Returns the figure as it is displayed, formatting included, and empty text for a name without a
// label.
std::string TfrmHistParc::ValorResumo(const std::string& pCampo) const {
    auto it = FValoresResumo.find(pCampo);
    return it == FValoresResumo.end() ? std::string() : it->second->text().toStdString();
}

// 7. Access.
bool TfrmHistParc::VerificaPermissaoCliente() {
    bool permitido;
    if (ConfigTexto("Config", "SenhaOperacao") != "0") {
        std::string filial, codigo, permissoes;
        // A result other than 0 means that nobody was identified. The method then refuses without
        // the message about missing permission.
        if (Servico<IIdentificacaoUsuario>().IdentificaUsuario(filial, codigo, permissoes, false) != 0)
            return false;
        // The text holds one character per permission, with 'S' for granted. Permission n stands
        // at index n - 1, so permission 5 is permissoes[4]. The length is tested first, so a text
        // that is too short counts as not granted and is not read beyond its end.
        permitido =
            (permissoes.size() >= 1 && permissoes[0] == 'S') ||
            (permissoes.size() >= Permissao::ConsultaParceiro && permissoes[Permissao::ConsultaParceiro - 1] == 'S');
    } else {
        permitido = Sessao().Permitido(Permissao::CadastroParceiros) || Sessao().Permitido(Permissao::ConsultaParceiro);
    }
    if (!permitido)
        ExibeMensagem(kSemPermissao, "Aviso", TTipoMensagem::Aviso);
    return permitido;
}

// 8. Registration.
void TfrmHistParc::btCadastroClick() {
    // Moves the focus on, so a code just typed ends its editing and is looked up and padded before
    // it is read below.
    focusNextChild();
    if (!Sessao().Permitido(Permissao::CadastroParceiros) && !Sessao().Permitido(Permissao::VisualizarParceiro)) {
        ExibeMensagem("Usuário sem permissão 01 ou 280 - Cadastro de parceiro.", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    const std::string filial = FilialTela();
    const std::string codigo = Trim(ComboParCod->text().toStdString());
    if (filial.empty() || codigo.empty()) {
        ExibeMensagem("Preencha os dados do parceiro.", "Aviso", TTipoMensagem::Informacao);
        return;
    }
    // The steps that can fail throw, so a missing main window, a form that did not open and an
    // error inside it lead to the same message.
    try {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            throw std::runtime_error("sem janela principal");
        menu->AbreTela("frmParceiro");
        TModuloAplicacao* modulo = LocalizaFormulario("frmParceiro");
        // The cast gives null for a window of another type, and also if the module has no window,
        // so one test covers these cases.
        auto* cadastro = modulo ? dynamic_cast<TfrmParceiro*>(modulo->Janela()) : nullptr;
        if (!cadastro)
            throw std::runtime_error("cadastro não aberto");
        cadastro->DigitaParceiro(filial, codigo);
        cadastro->show();
    } catch (const std::exception&) {
        ExibeMensagem("Não foi possível abrir o cadastro !", "Erro", TTipoMensagem::Erro);
    }
}

// The button itself prints nothing. The layouts hang on the menu behind its arrow, and a click on
// the face, or F8, explains that.
void TfrmHistParc::btImpressaoClick() {
    ExibeMensagem("Escolha um modelo de impressão pressionando a seta ao lado deste botão", "Aviso",
                  TTipoMensagem::Aviso);
}

// 9. Keys.
void TfrmHistParc::keyPressEvent(QKeyEvent* pEvento) {
    const int tecla = pEvento->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
        !(pEvento->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget* foco = QApplication::focusWidget();
        bool emGrade = false;
        // The focus inside a grid sits on an inner widget, so the parents are followed upwards
        // until a grid turns up. In grids and multi-line texts Enter keeps its own meaning.
        for (QWidget* w = foco; w && !emGrade; w = w->parentWidget())
            emGrade = dynamic_cast<TDbGrid*>(w) != nullptr;
        if (foco && isAncestorOf(foco) && !emGrade && !qobject_cast<QPlainTextEdit*>(foco) &&
            !qobject_cast<QTextEdit*>(foco)) {
            focusNextChild();
            return;
        }
    }
    if (tecla == Qt::Key_Escape) {
        // Inside the main window the form sits in a frame, and that frame has to be closed;
        // closing the form alone would leave it empty.
        if (QWidget* janela = parentWidget(); janela && janela->inherits("QMdiSubWindow"))
            janela->close();
        else
            close();
        return;
    }
    if (tecla == Qt::Key_F8 && btImpressao->isEnabled()) {
        btImpressaoClick();
        return;
    }
    QWidget::keyPressEvent(pEvento);
}

// Watches three objects without deriving classes for them: the events grid's viewport, the tree
// and the product field. The double click is consumed by returning true, so the grid does not act
// on it as well. The focus events are observed and then take their normal course.
bool TfrmHistParc::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    if (pObjeto == FVisaoEventos && pEvento->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { ExibeDetalhesEvento(); });
        return true;
    }
    if (pObjeto == Tree && pEvento->type() == QEvent::FocusIn)
        TreeEnter();
    if (pObjeto == comboProduto) {
        if (pEvento->type() == QEvent::FocusIn)
            comboProdutoEnter();
        else if (pEvento->type() == QEvent::FocusOut)
            RunGuarded([this] { comboProdutoExit(); });
    }
    return QWidget::eventFilter(pObjeto, pEvento);
}

// 10. Panel geometry.
void TfrmHistParc::ttSplitterMoved() {
    const QWidget* paineis[] = {pn_Eventos, pn_Itens, pn_Parcelas};
    for (int i = 0; i < 3; ++i) {
        FGeometria[i] = IntToStr(paineis[i]->y());
        FGeometria[i + 3] = IntToStr(paineis[i]->height());
    }
}

void TfrmHistParc::GravaIni() {
    TIniFile ini(ObtemArquivoIni());
    const std::string secao = SecaoIni();
    // The section is rewritten as a whole, so keys that are no longer used disappear from the
    // file.
    ini.EraseSection(secao);
    // Stores the position in the sorted list, which is how LeIni reads it back, with its check
    // against the number of items.
    ini.WriteString(secao, "SelEve", IntToStr(ComboEvento->currentIndex()));
    const char* chaves[] = {"pn_EventosTop", "pn_ItensTop", "pn_ParcelasTop",
                            "pn_EventosH",   "pn_ItensH",   "pn_ParcelasH"};
    for (size_t i = 0; i < FGeometria.size(); ++i)
        ini.WriteString(secao, chaves[i], FGeometria[i]);
    ini.WriteString(secao, "ComboOrdena", IntToStr(DBComboOrd->currentIndex()));
}

// Closing.
void TfrmHistParc::FormClose() {
    for (TDataSet* d :
         {&dm.DimEventos, &dm.RFP, &dm.Parcelas, &dm.Itens, &dm.Produto, &dm.DimHistorico, &dm.DimHistoricoItem})
        d->Close();
    if (FArquivosTemporarios) {
        for (int i = 0; i < FArquivosTemporarios->Count(); ++i) {
            std::error_code ec;
            // A file still held by a viewer may refuse to be deleted. The error is put into ec and
            // ignored, so the remaining files are still tried.
            std::filesystem::remove((*FArquivosTemporarios)[i], ec);
        }
        FArquivosTemporarios.reset();
    }
    Sessao().PrimeiroDiaMes = DtInicial->Date();
    Sessao().DataInicial = DtFinal->Date();
    GravaIni();
    lb_spc->hide();
    // The data sets were closed above, so the flags must say the same; otherwise AtivaPagina would
    // skip loading a page that is now empty.
    FPaginaCarregada = {};
}

void TfrmHistParc::closeEvent(QCloseEvent* pEvento) {
    RunGuarded([this] { FormClose(); });
    QWidget::closeEvent(pEvento);
}

// Gives null when the module is not registered or its window is not of this class, so callers have
// to test the result.
TfrmHistParc* frmHistParc() {
    TModuloAplicacao* m = LocalizaFormulario("frmHistParc");
    return m ? dynamic_cast<TfrmHistParc*>(m->Janela()) : nullptr;
}

void RegistraHistoricoParceiro() {
    RegistraModuloHistParc();
    GaranteJanela<TfrmHistParc>("TfrmHistParc");
}

// The state tree, the product filter and the events query.
namespace {

constexpr int KindTodos = 1;

// The tag a node carries (empty until the tree is entered).
constexpr int PapelTag = Qt::UserRole + 1;
// A node that was not tagged has no data in this role and gives an empty text. TreeEnter and
// FiltrosArvore rely on that.
std::string Tag(const QTreeWidgetItem* pItem) {
    return pItem->data(0, PapelTag).toString().toStdString();
}
void DefineTag(QTreeWidgetItem* pItem, const std::string& pTag) {
    pItem->setData(0, PapelTag, QString::fromStdString(pTag));
}

} // namespace

void TfrmHistParc::LimpaFiltros() {
    Tree->clear();
}

// Groups are numbered from 1 and the table from 0, so group 1 is entry 0, and at() throws for a
// number outside the table. The states are added in table order, which lets TreeEnter use a
// child's position as the number of its state.
void TfrmHistParc::AdicionaGrupoFiltro(int pGrupo) {
    const TGrupoFiltro& g = GruposFiltro().at(pGrupo - 1);
    TfcTreeNodeKORVEL* raiz = Tree->AddChild(nullptr, g.Texto);
    for (const TEstadoFiltro& e : g.Estados)
        Tree->AddChild(raiz, e.Texto);
}

// 1. Building the tree of the chosen kind.
void TfrmHistParc::MontaArvoreFiltros() {
    // Blocks the tree's signals until the method returns. Each box set below would otherwise run
    // TreeToggleCheckbox.
    const QSignalBlocker bloqueio(Tree);
    LimpaFiltros();
    // A kind that is not found, for instance when nothing is chosen, leaves the tree empty, and
    // the colour and buttons below then show it as unavailable.
    if (const TTipoEvento* t = TipoEventoPorValor(ComboEvento->Value()))
        for (int g : t->Grupos)
            AdicionaGrupoFiltro(g);
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setExpanded(true);
        (*it)->setCheckState(0, Qt::Checked);
    }
    const bool nos = Tree->topLevelItemCount() > 0;
    Tree->setEnabled(true);
    SetControlColor(Tree, nos ? clWindow : clBtnFace);
    for (QPushButton* b : {bt_Contrair, bt_Expandir, bt_Desmarca, bt_Marca})
        b->setEnabled(nos);
}

// 2. Tagging at the first entry after a kind was chosen.
void TfrmHistParc::TreeEnter() {
    if (FArvoreIdentificada)
        return;
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        auto* raiz = TfcTreeViewKORVEL::No(Tree->topLevelItem(r));
        if (!raiz)
            continue;
        for (const TGrupoFiltro& g : GruposFiltro()) {
            // A root is matched to its group by the displayed text, so two groups with the same
            // text could not be told apart.
            if (raiz->text(0).toStdString() != g.Texto)
                continue;
            DefineTag(raiz, std::string(g.Prefixo) + "_Root");
            for (int c = 0; c < raiz->childCount(); ++c)
                if (auto* filho = TfcTreeViewKORVEL::No(raiz->child(c)); filho && Tag(filho).empty())
                    DefineTag(filho, std::string(g.Prefixo) + "_" + std::to_string(c));
            break;
        }
    }
    FArvoreIdentificada = true;
}

// 4. A parent's box sets its children.
void TfrmHistParc::TreeToggleCheckbox(TfcTreeNodeKORVEL& pNo) {
    if (pNo.childCount() == 0)
        return;
    // Setting the children changes items too, and without the blocker the handler would be called
    // again for each of them.
    const QSignalBlocker bloqueio(Tree);
    for (int c = 0; c < pNo.childCount(); ++c)
        pNo.child(c)->setCheckState(0, pNo.checkState(0));
}

// 5. The buttons.
void TfrmHistParc::bt_ContrairClick() {
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        (*it)->setExpanded(false);
}

void TfrmHistParc::bt_ExpandirClick() {
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (!(*it)->isExpanded())
            (*it)->setExpanded(true);
}

void TfrmHistParc::bt_DesmarcaClick() {
    // Both marking buttons visit parents and children themselves, so the copying from parent to
    // child is kept out while they work.
    const QSignalBlocker bloqueio(Tree);
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            (*it)->setCheckState(0, Qt::Unchecked);
}

void TfrmHistParc::bt_MarcaClick() {
    const QSignalBlocker bloqueio(Tree);
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->checkState(0) != Qt::Checked)
            (*it)->setCheckState(0, Qt::Checked);
}

// 3. Choosing a kind.
void TfrmHistParc::ComboEventoCloseUp() {
    if (ComboEvento->currentIndex() >= 0) {
        // The new nodes carry no tags, so the flag is reset and the next entry into the tree tags
        // them. If it stayed true, TreeEnter would return at once and the boxes would be ignored
        // by the query.
        FArvoreIdentificada = false;
        MontaArvoreFiltros();
    }
    ComboEventoChange();
}

void TfrmHistParc::ComboEventoChange() {
    const bool vendas = ComboEvento->Value() == "02";
    comboProduto->setEnabled(vendas);
    btProduto->setEnabled(vendas);
    SetControlColor(comboProduto, vendas ? clWindow : clBtnFace);
}

// 6. The product filter.
void TfrmHistParc::comboProdutoEnter() {
    // Remembers the text at entry. comboProdutoExit searches if the text differs from it and is
    // not empty, so passing through the field opens nothing.
    FProdutoAoEntrar = comboProduto->text().toStdString();
}

void TfrmHistParc::comboProdutoExit() {
    const std::string texto = Trim(comboProduto->text().toStdString());
    if (!texto.empty() && texto != Trim(FProdutoAoEntrar))
        SelecionaProduto(texto);
}

void TfrmHistParc::comboProdutoCustomDlg() {
    if (VerificaPermissaoCliente())
        SelecionaProduto("");
}

// Clearing the product also clears its descriptions. A partly edited text leaves them until the
// field is left and the new reference is looked up.
void TfrmHistParc::comboProdutoChange() {
    if (Trim(comboProduto->text().toStdString()).empty()) {
        DBDESMAT->clear();
        DBESPMAT->clear();
    }
}

void TfrmHistParc::SelecionaProduto(const std::string& pReferencia) {
    // The search works on a copy and leaves the product found in it. Empty text comes from the
    // button, a typed one from leaving the field. A search without a result keeps what is on the
    // screen.
    std::string referencia = pReferencia;
    if (!frmAchaGra().PesquisaGrade(referencia))
        return;
    dm.AbreProduto(referencia);
    // setText would otherwise trigger comboProdutoChange, which clears the descriptions when the
    // reference is empty.
    const QSignalBlocker bloqueio(comboProduto);
    if (!dm.Produto.IsEmpty()) {
        comboProduto->setText(QString::fromStdString(dm.Produto.FieldByName("REFPRO").AsString()));
        DBDESMAT->setText(QString::fromStdString(dm.Produto.FieldByName("DESMAT").AsString()));
        DBESPMAT->setText(QString::fromStdString(dm.Produto.FieldByName("ESPMAT").AsString()));
    }
    // Takes the accepted text as the new starting point, so leaving the field afterwards does not
    // search for it again.
    FProdutoAoEntrar = comboProduto->text().toStdString();
}

// Translates the tree into group numbers and state positions. A tagged root gives one entry even
// if none of its children is checked, so the query side can tell a group with nothing selected
// from a group that is not there.
std::vector<TFiltroGrupo> TfrmHistParc::FiltrosArvore() const {
    std::vector<TFiltroGrupo> grupos;
    const auto& tabela = GruposFiltro();
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* raiz = Tree->topLevelItem(r);
        const std::string tag = Tag(raiz);
        for (size_t g = 0; g < tabela.size(); ++g) {
            if (tag != std::string(tabela[g].Prefixo) + "_Root")
                continue;
            TFiltroGrupo f;
            f.Grupo = static_cast<int>(g) + 1;
            for (int c = 0; c < raiz->childCount(); ++c) {
                const std::string t = Tag(raiz->child(c));
                const std::string prefixo = std::string(tabela[g].Prefixo) + "_";
                // The number is what follows the prefix: with "XYZ_" the tag "XYZ_2" gives 2. Text
                // that is no number becomes -1, and the range test drops it together with
                // positions beyond the group's states.
                if (raiz->child(c)->checkState(0) == Qt::Checked && StartsStr(prefixo, t))
                    if (int i = StrToIntDef(t.substr(prefixo.size()), -1);
                        i >= 0 && i < static_cast<int>(tabela[g].Estados.size()))
                        f.Marcados.push_back(i);
            }
            grupos.push_back(std::move(f));
            break;
        }
    }
    return grupos;
}

// Collects the screen into one value for the query. The partner comes from the last search and not
// from the fields, so text typed since then does not mix into a tab that is loaded later.
TFiltroHistorico TfrmHistParc::Filtro() const {
    TFiltroHistorico f;
    const TTipoEvento* tipo = TipoEventoPorValor(ComboEvento->Value());
    // Falls back to the general view "EVE" when no kind matches.
    f.Visao = tipo ? tipo->Visao : "EVE";
    f.FilCli = FFilialParceiro;
    f.CodCli = FCodigoParceiro;
    f.FilialEvento = Trim(edFilFil->Value());
    // The dates are passed in either case; this flag tells whether they are to be applied.
    f.Periodo = CheckBoxPer->isChecked();
    f.DataInicial = DtInicial->Date();
    f.DataFinal = DtFinal->Date();
    f.Grupos = FiltrosArvore();
    TDataSet& p = dm.Produto;
    // The product counts when its field has text, its record is open with a row and the kind is
    // "02". The four key parts below can therefore be read without further tests.
    f.Produto =
        !Trim(comboProduto->text().toStdString()).empty() && p.Active() && !p.IsEmpty() && ComboEvento->Value() == "02";
    if (f.Produto) {
        f.FilMat = p.FieldByName("FILMAT").AsString();
        f.CodMat = p.FieldByName("CODMAT").AsString();
        f.CodCor = p.FieldByName("CODCOR").AsString();
        f.CodTam = p.FieldByName("CODTAM").AsString();
    }
    f.Ordem = DBComboOrd->currentIndex() < 0 ? 0 : DBComboOrd->currentIndex();
    return f;
}

void TfrmHistParc::FechaEventos() {
    // The memo is not bound to the data set, so its text has to be cleared separately.
    DBMemoMSGEVE->clear();
    for (TDataSet* d : {&dm.DimEventos, &dm.Itens, &dm.Parcelas})
        d->Close();
}

// 7. Query composition, opening and what follows.
bool TfrmHistParc::AbreEventos() {
    try {
        // The product record may have been closed by an earlier failure while its reference is
        // still on the screen. It is opened again here, because Filtro would otherwise leave the
        // product out.
        if (!Trim(comboProduto->text().toStdString()).empty() && !dm.Produto.Active())
            dm.AbreProduto(Trim(comboProduto->text().toStdString()));
        dm.MontaEventos(Filtro());
        DBMemoMSGEVE->clear();
        dm.DimEventos.Open();
    } catch (const std::exception& e) {
        // After a failure the form returns to a state without data: data sets closed, and the mail
        // and print buttons off. The message shows the text of the exception below its fixed first
        // line.
        FechaEventos();
        dm.Produto.Close();
        bt_EnviaMail->setEnabled(false);
        bt_AnexosMail->setEnabled(false);
        btImpressao->setEnabled(false);
        ExibeMensagem(std::string("Privilégios insuficientes.") + "\n" + e.what(), "Erro", TTipoMensagem::Erro);
        return false;
    }
    AposAbrirEventos();
    return true;
}

// 8. After opening.
void TfrmHistParc::AposAbrirEventos() {
    TDataSet& e = dm.DimEventos;
    if (e.IsEmpty()) {
        FechaEventos();
        for (QPushButton* b : {bt_EnviaMail, bt_AnexosMail, bt_Cobranca})
            b->setEnabled(false);
        // Brings the events tab to the front, so the message appears over the empty list it speaks
        // of.
        PageControl2->setCurrentWidget(tsPrinc);
        ExibeMensagem("Não há nenhum evento para este parceiro.", "Erro", TTipoMensagem::Erro);
        return;
    }
    bt_EnviaMail->setEnabled(true);
    bt_AnexosMail->setEnabled(true);
    bt_Cobranca->setEnabled(Sessao().Permitido(Permissao::GerarCobranca));
    if (TField* v = e.FindField("VLREVE"))
        DefineFormatoCampo(*v, 12, 2, true, 4);
    if (PageControl2->currentWidget() == tsResumo)
        AbreResumoFinanceiro(0);
    if (TField* m = e.FindField("MSGEVE"))
        DBMemoMSGEVE->setPlainText(QString::fromStdString(m->AsString()));
    AjustaColunasEventos();
    // the first event is current without a row change
    MostraBarrasEvento();
    AtualizaDetalhes();
}

// Adds the columns that belong to the view searched. They are inserted into the list behind the
// grid, and ApplySelected then rebuilds the grid from it.
void TfrmHistParc::AjustaColunasEventos() {
    const std::string visao = Filtro().Visao;
    TStringList& colunas = grdEventos->Selected();
    // Compares the name together with the tab behind it, so a column whose name merely begins with
    // the same letters is not taken for it. This keeps a repeated search from adding a column
    // twice.
    auto tem = [&colunas](const char* pCampo) {
        for (int i = 0; i < colunas.Count(); ++i)
            if (StartsStr(std::string(pCampo) + "\t", colunas[i]))
                return true;
        return false;
    };
    // Takes the display width of the field and 10 if the field is missing or has none.
    auto largura = [this](const char* pCampo) {
        TField* f = dm.DimEventos.FindField(pCampo);
        return IntToStr(f && f->DisplayWidth() > 0 ? f->DisplayWidth() : 10);
    };
    if (visao == "EVE_REC") {
        // The base layout has eight columns at 0 to 7, so the due date goes to 8 and the payment
        // to 9. The minimum with the current count keeps the position valid if the list is
        // shorter.
        if (!tem("DATVEN"))
            colunas.Insert(std::min(8, colunas.Count()), "DATVEN\t" + largura("DATVEN") + "\tVencimento\tT");
        if (!tem("PAGAME"))
            colunas.Insert(std::min(9, colunas.Count()), "PAGAME\t" + largura("PAGAME") + "\tPagamento\tT");
    } else if ((visao == "EVE_ORC" || visao == "EVE_VEN") && !tem("DESPGT")) {
        colunas.Add("DESPGT\t" + largura("DESPGT") + "\tPlano de Pagamento\tT");
    }
    grdEventos->ApplySelected();
    grdEventos->update();
}

// The event details: the panes below the events grid, the record dialog and the promise date.
namespace {

constexpr int IntervaloEventos = 300;

// Mantem leaves a pane as the former event left it, without opening or closing its query.
enum class TAcaoPainel { Mantem, Abre, Oculta };
// Says where the focus must be for a pane to be changed. This keeps a refresh from replacing the
// rows of a detail grid in which the user is working.
enum class TFoco { Sempre, Eventos, EventosOuItens };
enum class TAcaoMemo { Mantem, Mostra, Oculta };

// The panes of one kind of event: each layout code with its key column, an added condition and when it applies.
struct TPaineisEvento {
    const char* Tipos; // kinds joined by ","
    TAcaoPainel Itens;
    TFoco FocoItens;
    // The layout code is also the prefix of the branch column in the condition. ChaveItens is a
    // whole expression, so a numeric key can be converted to text there to fit the event's key.
    const char *LayoutItens, *ChaveItens, *CondicaoItens;
    TAcaoPainel Parcelas;
    TFoco FocoParcelas;
    const char *LayoutParcelas, *ChaveParcelas;
    TAcaoMemo Memo;
    bool ReexibeItens; // the items pane hidden and shown again
};

using A = TAcaoPainel;
using F = TFoco;
using M = TAcaoMemo;
// The items of a DAV are its live ones: a line cancelled by a quantity change is no item of the sale.
const TPaineisEvento PaineisEvento[] = {
    {"MAI", A::Abre, F::Eventos, "MAI", "MAI.SEQUEN", "", A::Abre, F::EventosOuItens, "ANX", "ANX.SEQMAI", M::Mantem,
     false},
    {"IRO", A::Abre, F::Eventos, "IRO", "IRO.SEQUEN", "", A::Mantem, F::Sempre, "", "", M::Mantem, false},
    {"MON", A::Abre, F::Eventos, "MON", "MON.SEQUEN", "", A::Mantem, F::Sempre, "", "", M::Mantem, false},
    {"DEV", A::Abre, F::Eventos, "DEV", "CAST(DEV.SEQUEN AS VARCHAR(20))", "", A::Mantem, F::Sempre, "", "", M::Mantem,
     false},
    {"COB", A::Abre, F::Eventos, "COB", "COB.SEQUEN", "", A::Mantem, F::Sempre, "", "", M::Mantem, false},
    {"COR", A::Abre, F::Eventos, "COR", "COR.SEQUEN", "", A::Mantem, F::Sempre, "", "", M::Mantem, false},
    {"PED", A::Abre, F::Eventos, "IPE", "IPE.NUMPED", "", A::Abre, F::EventosOuItens, "CPE", "CPE.NUMPED", M::Mantem,
     false},
    {"COM", A::Abre, F::Eventos, "ICO", "ICO.SEQUEN", "", A::Abre, F::EventosOuItens, "PAG", "PAG.SEQUEN", M::Mantem,
     false},
    {"ORC", A::Abre, F::Eventos, "IOR", "IOR.NUMPED", "IOR.TIPPED = 'O' AND COALESCE(IOR.FLGEST, 'A') <> 'C'",
     A::Oculta, F::Eventos, "", "", M::Mantem, false},
    {"PRE", A::Abre, F::Eventos, "IOR", "IOR.NUMPED", "IOR.TIPPED = 'P' AND COALESCE(IOR.FLGEST, 'A') <> 'C'",
     A::Oculta, F::Eventos, "", "", M::Mantem, false},
    {"DOS", A::Abre, F::Eventos, "IOR", "IOR.NUMPED", "IOR.TIPPED = 'S' AND COALESCE(IOR.FLGEST, 'A') <> 'C'",
     A::Oculta, F::Eventos, "", "", M::Mantem, false},
    {"VEN", A::Abre, F::Sempre, "IVE", "IVE.SEQUEN", "COALESCE(IVE.SITKIT, ' ') <> '3'", A::Abre, F::Sempre, "REC",
     "REC.SEQUEN", M::Oculta, false},
    {"LOG,WOR,RES,CCC,COS,FIN,RCP,CHR", A::Oculta, F::Eventos, "", "", "", A::Oculta, F::Eventos, "", "", M::Mostra,
     false},
    {"SUP", A::Abre, F::Eventos, "MSG", "MSG.SEQUEN", "", A::Oculta, F::Eventos, "", "", M::Oculta, true},
    {"TRC", A::Abre, F::Eventos, "PTR", "PTR.SEQUEN", "", A::Oculta, F::Eventos, "", "", M::Oculta, false},
};
// Stands for kinds without a row of their own and for no event at all: both panes and the memo are
// hidden wherever the focus is.
const TPaineisEvento OutrosEventos = {"",        A::Oculta, F::Sempre, "", "",        "",
                                      A::Oculta, F::Sempre, "",        "", M::Oculta, false};

// Commas around both texts make this a search for a whole entry: ",WOR," is found in
// ",LOG,WOR,RES,", while "WO" is not. An empty kind searches for ",,", matches no row and gets
// OutrosEventos.
const TPaineisEvento& PaineisDoTipo(const std::string& pTipo) {
    for (const TPaineisEvento& p : PaineisEvento)
        if (Pos("," + pTipo + ",", "," + std::string(p.Tipos) + ",") > 0)
            return p;
    return OutrosEventos;
}

// The record dialog of a kind: layout code, its condition and the caption. A split key reads SEQUEN, NUMPAR and
// SUBPAR from characters 1-10, 11-12 and 13-14 of CHVEVE.
struct TRegistroEvento {
    // Layout names what is opened, and Condicao is complete here, unlike in the pane table, where
    // the branch and key conditions are put together later.
    const char *Tipo, *Layout, *Condicao, *Titulo;
    bool ChaveDividida;
};
// The parameter names in a condition must be those ExibeDetalhesEvento supplies: CODFIL with
// CHVEVE, or CODFIL with the three parts for a divided key.
const TRegistroEvento RegistrosEvento[] = {
    {"MAI", "MAI", "MAI.CODFIL = :CODFIL AND MAI.SEQUEN = :CHVEVE", "Detalhes do E-Mail", false},
    {"PED", "PED", "PED.CODFIL = :CODFIL AND PED.NUMPED = :CHVEVE", "Detalhes do Pedido", false},
    {"COM", "COM", "COM.CODFIL = :CODFIL AND COM.SEQUEN = :CHVEVE", "Detalhes da Compra", false},
    {"IRO", "IRO", "IRO.CODFIL = :CODFIL AND IRO.SEQUEN = :CHVEVE", "Detalhes da Entrega (Romaneio)", false},
    {"MON", "MON", "MON.CODFIL = :CODFIL AND MON.SEQUEN = :CHVEVE", "Detalhes da Montagem", false},
    {"DEV", "DEV", "DEV.CODFIL = :CODFIL AND CAST(DEV.SEQUEN AS VARCHAR(20)) = :CHVEVE",
     "Detalhes dos Devedores(Registro no SPC)", false},
    {"COB", "COB", "COB.CODFIL = :CODFIL AND COB.SEQUEN = :CHVEVE", "Detalhes das Cobranças", false},
    {"COR", "COR", "COR.CODFIL = :CODFIL AND COR.SEQUEN = :CHVEVE", "Detalhes das Correspondências", false},
    {"ORC", "ORC", "ORC.CODFIL = :CODFIL AND ORC.NUMPED = :CHVEVE AND ORC.TIPPED = 'O'", "Detalhes do DAV", false},
    {"PRE", "PRE", "ORC.CODFIL = :CODFIL AND ORC.NUMPED = :CHVEVE AND ORC.TIPPED = 'P'", "Detalhes da Pré-Venda",
     false},
    {"VEN", "VEN", "VEN.CODFIL = :CODFIL AND VEN.SEQUEN = :CHVEVE", "Detalhes da Venda", false},
    {"CHR", "CHR", "CHR.CODFIL = :CODFIL AND CHR.SEQUEN = :CHVEVE", "Detalhes do Cheque de Cliente", false},
    {"REC", "REC",
     "REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN AND REC.NUMPAR = CAST(:NUMPAR AS INTEGER) AND REC.SUBPAR = :SUBPAR",
     "Detalhes do Recebimento", true},
    {"PAG", "PAG",
     "PAG.CODFIL = :CODFIL AND PAG.SEQUEN = :SEQUEN AND PAG.NUMPAR = CAST(:NUMPAR AS INTEGER) AND PAG.SUBPAR = :SUBPAR",
     "Detalhes do Pagamento", true},
    {"DOS", "DOS", "OS.CODFIL = :CODFIL AND OS.NUMPED = :CHVEVE AND OS.TIPPED = 'S'", "Detalhes do DAV-OS", false},
};

// The focused widget may be the control itself or something inside it, as with a grid whose inner
// view holds the focus.
bool FocoDentro(const QWidget* pControle) {
    const QWidget* foco = QApplication::focusWidget();
    return foco && (foco == pControle || pControle->isAncestorOf(foco));
}

// Ends the frozen drawing of the form however the refresh ends.
class TDesenhoCongelado {
public:
    // Remembers whether drawing was on before, so a form that was already frozen by its caller
    // stays frozen when this object ends.
    explicit TDesenhoCongelado(QWidget* pForm) : form_(pForm), estava_(pForm->updatesEnabled()) {
        form_->setUpdatesEnabled(false);
    }
    ~TDesenhoCongelado() { form_->setUpdatesEnabled(estava_); }
    // A copy would restore the drawing a second time, at the end of its own life, so copying is
    // ruled out.
    TDesenhoCongelado(const TDesenhoCongelado&) = delete;
    TDesenhoCongelado& operator=(const TDesenhoCongelado&) = delete;

private:
    QWidget* form_;
    bool estava_;
};

} // namespace

// The events grid has the focus; a form without the focus in it counts as resting on the events grid.
bool TfrmHistParc::FocoEventos() const {
    // With no focus in the form the answer is true as well, so a refresh that ends after the user
    // has gone to another window still fills the panes.
    const QWidget* foco = QApplication::focusWidget();
    return FocoDentro(grdEventos) || !foco || !isAncestorOf(foco);
}

bool TfrmHistParc::FocoEventosOuItens() const {
    return FocoEventos() || FocoDentro(grdItens);
}

// The items and the memo do not appear together: showing the pane hides the memo, while hiding the
// pane does not bring the memo back.
void TfrmHistParc::MostraItens(bool pMostra) {
    pn_Itens->setVisible(pMostra);
    if (pMostra)
        DBMemoMSGEVE->hide();
}

void TfrmHistParc::MostraParcelas(bool pMostra) {
    pn_Parcelas->setVisible(pMostra);
}

// 1. Row change of the events grid.
void TfrmHistParc::grdEventosRowChanged() {
    tmrEventos->stop();
    tmrEventos->setInterval(IntervaloEventos);
    tmrEventos->start();
    FDetalhesPendentes = true;
    // Showing the right buttons needs no query, so it is not delayed.
    MostraBarrasEvento();
}

// The bars and pop-ups of the current event's kind.
void TfrmHistParc::MostraBarrasEvento() {
    TDataSet& e = dm.DimEventos;
    if (!e.Active() || e.IsEmpty())
        return;
    const std::string tipo = Trim(e.FieldByName("TIPEVE").AsString());
    if (tipo == "MAI") {
        PopupParcelas = me_AnexoMail;
        PopupItens = me_EnviaMail;
        pn_BtnEmail->show();
        tb_BtnEmail->show();
        tb_Cobranca->hide();
        pn_BtnEnviaMail->show();
    } else if (tipo == "VEN") {
        PopupParcelas = PopupItens = nullptr;
        pn_BtnEmail->show();
        tb_BtnEmail->hide();
        tb_Cobranca->show();
        pn_BtnEnviaMail->hide();
    } else {
        PopupParcelas = PopupItens = nullptr;
        pn_BtnEmail->hide();
        pn_BtnEnviaMail->hide();
    }
}

// 2. The deferred refresh.
void TfrmHistParc::tmrEventosTimer() {
    // The flag tells a pending row change from a late timer event. It is cleared before the work,
    // so an error is not followed by a second attempt for the same row.
    if (!FDetalhesPendentes)
        return;
    tmrEventos->stop();
    FDetalhesPendentes = false;
    try {
        AtualizaDetalhes();
    } catch (const std::exception& erro) {
        // The timer event comes from the event loop, so the error is dealt with here. The data
        // sets are closed together, which keeps old items from standing next to a different event.
        for (TDataSet* d : {static_cast<TDataSet*>(&dm.DimEventos), static_cast<TDataSet*>(&dm.Itens),
                            static_cast<TDataSet*>(&dm.Parcelas), static_cast<TDataSet*>(&dm.Produto)})
            d->Close();
        bt_EnviaMail->setEnabled(false);
        bt_AnexosMail->setEnabled(false);
        btImpressao->setEnabled(false);
        ExibeMensagem(std::string("Privilégios insuficientes.") + "\n" + erro.what(), "Erro", TTipoMensagem::Erro);
    }
}

// Rebuilds the columns of a detail grid and then loads the user's saved ones. The list is emptied
// first, because the pane may have shown the fields of another kind of event.
void TfrmHistParc::ConfiguraGradeDetalhe(TDbGrid* pGrade) {
    pGrade->Selected().Clear();
    TGridIniAttributes& ini = pGrade->IniAttributes();
    ini.Enabled = true;
    ini.CheckNewFields = pGrade == grdItens;
    ini.FileName = ObtemArquivoIni();
    // The section is made of the form, the grid, the user's nickname and the kind chosen in the
    // combo, so column widths are kept separately for each kind. For the items it begins with
    // "_frmHistParcgrdItens".
    ini.SectionName = "_" + objectName().toStdString() + pGrade->objectName().toStdString() + Sessao().UsuarioApelido +
                      "_" + ComboEvento->currentText().toStdString();
    pGrade->ApplySelected();
    pGrade->LoadFromIniFile();
}

// 3. The panes of the current event.
void TfrmHistParc::AtualizaDetalhes() {
    TDataSet& e = dm.DimEventos;
    if (!e.Active())
        return;
    TDesenhoCongelado congelado(this);
    ConfiguraGradeDetalhe(grdItens);
    ConfiguraGradeDetalhe(grdParcelas);
    const std::string tipo = e.IsEmpty() ? std::string() : Trim(e.FieldByName("TIPEVE").AsString());
    // The key is kept in members because AbrePromessa uses it later, when the user presses the
    // promise button.
    FCodFilEvento = e.IsEmpty() ? std::string() : e.FieldByName("CODFIL").AsString();
    FChaveEvento = e.IsEmpty() ? std::string() : e.FieldByName("CHVEVE").AsString();

    const TPaineisEvento& p = PaineisDoTipo(tipo);
    // Sempre holds in any case; the other two values ask where the focus is at this moment.
    auto vale = [this](TFoco pFoco) {
        return pFoco == TFoco::Sempre || (pFoco == TFoco::Eventos ? FocoEventos() : FocoEventosOuItens());
    };
    // Composes the condition and opens the query with the event's key as parameters. For the items
    // of PED it reads "IPE.CODFIL = :CODFIL AND IPE.NUMPED = :CHVEVE"; a condition from the table
    // is added with AND.
    auto abre = [this](TDbDataSet& pQuery, const std::string& pLayout, const std::string& pChave,
                       const std::string& pExtra) {
        std::string condicao = pLayout + ".CODFIL = :CODFIL AND " + pChave + " = :CHVEVE";
        if (!pExtra.empty())
            condicao += " AND " + pExtra;
        const bool reaberta =
            dm.AbreDetalhe(pQuery, pLayout, condicao, {{"CODFIL", FCodFilEvento}, {"CHVEVE", FChaveEvento}});
        AplicaLayoutCampos(dm.Conexao(), pQuery, pLayout, "NOMUSU");
        // the grid was laid out over the fields of the pane's former query
        if (reaberta)
            ConfiguraGradeDetalhe(&pQuery == &dm.Itens ? grdItens : grdParcelas);
    };

    // The items of a sale have no focus condition, so they are instead limited to the time when
    // the events tab is in front.
    const bool itensVale = vale(p.FocoItens) && (tipo != "VEN" || PageControl2->currentWidget() == tsPrinc);
    if (p.Itens == TAcaoPainel::Abre && itensVale) {
        abre(dm.Itens, p.LayoutItens, p.ChaveItens, p.CondicaoItens);
        if (p.ReexibeItens)
            MostraItens(false);
        MostraItens(true);
    } else if (p.Itens == TAcaoPainel::Oculta && vale(p.FocoItens)) {
        MostraItens(false);
        dm.Itens.Close();
    }
    if (p.Parcelas == TAcaoPainel::Abre && vale(p.FocoParcelas)) {
        abre(dm.Parcelas, p.LayoutParcelas, p.ChaveParcelas, "");
        // shown below the items pane
        const bool itens = !pn_Itens->isHidden();
        // isHidden tells the pane's own state even while its tab is not in front, where isVisible
        // would be false. The pane is hidden for a moment and shown again once the instalments are
        // there.
        if (itens)
            pn_Itens->hide();
        MostraParcelas(true);
        if (itens)
            MostraItens(true);
    } else if (p.Parcelas == TAcaoPainel::Oculta && vale(p.FocoParcelas)) {
        MostraParcelas(false);
        dm.Parcelas.Close();
    }
    // Comes after the panes, because MostraItens hides the memo. The kinds that show it have both
    // panes hidden, so the memo takes their place.
    if (p.Memo == TAcaoMemo::Mostra)
        DBMemoMSGEVE->show();
    else if (p.Memo == TAcaoMemo::Oculta)
        DBMemoMSGEVE->hide();
    // Called directly, because opening or closing a query need not report a row change, and the
    // buttons depend on whether the panes now have rows.
    grdItensRowChanged();
    grdParcelasRowChanged();
    pn_Parcelas->repaint();
    grdParcelas->update();
}

// 4. The whole record of the current event.
void TfrmHistParc::ExibeDetalhesEvento() {
    TDataSet& e = dm.DimEventos;
    if (!e.Active() || e.IsEmpty())
        return;
    FCodFilEvento = e.FieldByName("CODFIL").AsString();
    FChaveEvento = e.FieldByName("CHVEVE").AsString();
    const std::string tipo = Trim(e.FieldByName("TIPEVE").AsString());
    for (const TRegistroEvento& r : RegistrosEvento) {
        if (tipo != r.Tipo)
            continue;
        std::vector<std::pair<std::string, std::string>> parametros = {{"CODFIL", FCodFilEvento}};
        if (r.ChaveDividida) {
            // Copy counts from 1. The key "00000001230201" gives "0000000123", "02" and "01", and
            // the condition turns "02" into the number 2 before it compares the instalment.
            parametros.emplace_back("SEQUEN", Copy(FChaveEvento, 1, 10));
            parametros.emplace_back("NUMPAR", Copy(FChaveEvento, 11, 2));
            parametros.emplace_back("SUBPAR", Copy(FChaveEvento, 13, 2));
        } else {
            parametros.emplace_back("CHVEVE", FChaveEvento);
        }
        dm.AbreDetalhe(dm.Detalhes, r.Layout, r.Condicao, parametros);
        RecordPanelDemo().ExibeRegistro(&dm.Detalhes, r.Titulo, false);
        return;
    }
    // Reached by kinds without an entry in RegistrosEvento, since a match returns from inside the
    // loop.
    ExibeMensagem("Não há dados detalhados a visualizar!", "Mensagem", TTipoMensagem::Erro);
}

// 5. Row changes of the detail grids.
void TfrmHistParc::grdItensRowChanged() {
    // Without a row in the items pane there is no mail to send again, so the button follows the
    // pane's contents.
    bt_EnviaMail->setEnabled(dm.Itens.Active() && !dm.Itens.IsEmpty());
}

// Switches the buttons by whether there are rows and keeps the current instalment in members. The
// promise dialog and its checks read those members and not the grid.
void TfrmHistParc::grdParcelasRowChanged() {
    const bool linhas = dm.Parcelas.Active() && !dm.Parcelas.IsEmpty();
    bt_AnexosMail->setEnabled(linhas);
    bt_Cobranca->setEnabled(linhas);
    if (!linhas)
        return;
    try {
        TDataSet& p = dm.Parcelas;
        // The fields are looked up by the names the query gives its columns. A missing one becomes
        // empty text, and an empty situation makes PromessaPermitida refuse, as it accepts nothing
        // but "Aberto".
        auto valor = [&p](const char* pCampo) {
            TField* f = p.FindField(pCampo);
            return f ? f->AsString() : std::string();
        };
        FParcela = valor("Parcela");
        if (Trim(dm.DimEventos.FieldByName("TIPEVE").AsString()) != "PED") {
            FSubParcela = valor("Sub-Parcela");
            FSituacaoParcela = valor("Situação");
        }
    } catch (const std::exception& erro) {
        ExibeMensagem(std::string("Erro : ") + erro.what(), "Erro", TTipoMensagem::Erro);
    }
}

// Checks the instalment, then the configuration, then the user, and shows the message of the first
// condition that fails. The situation comes first because it needs no query.
bool TfrmHistParc::PromessaPermitida() {
    if (Trim(FSituacaoParcela) != "Aberto") {
        ExibeMensagem("Esta parcela não esta em Aberto. Não é possível alterar Data Promessa", "Atenção",
                      TTipoMensagem::Aviso);
        return false;
    }
    TDbQuery cfg(&dm.Conexao());
    cfg.SQL().SetText("SELECT COB_FIL_GERENTE, COB_COD_GERENTE FROM KV_CFG");
    cfg.Open();
    // The manager counts as missing when branch and code are both empty; one of them filled in is
    // enough to go on.
    if (Trim(cfg.FieldByName("COB_FIL_GERENTE").AsString()).empty() &&
        Trim(cfg.FieldByName("COB_COD_GERENTE").AsString()).empty()) {
        ExibeMensagem("Gerente de Cobrança não cadastrado. Favor atualizar no Config em Outros/Ambiente/Cobrança.",
                      "Atenção", TTipoMensagem::Aviso);
        return false;
    }
    if (!Sessao().Permitido(Permissao::GerarCobranca)) {
        ExibeMensagem("Usuário não tem permissão para gerar ou alterar cobrança para cliente (Cobrança -> 161 Gerar "
                      "Cobrança).",
                      "Atenção", TTipoMensagem::Aviso);
        return false;
    }
    return true;
}

// Passes the event's key and the instalment to the promise dialog, together with a function that
// reads the instalments again, so the grid shows the stored date and the members are refreshed
// from the row then current.
void TfrmHistParc::AbrePromessa() {
    Servico<IDataPromessa>().InformaDataPromessa(FCodFilEvento, FChaveEvento, FParcela, FSubParcela, [this] {
        dm.Parcelas.Close();
        dm.Parcelas.Open();
        grdParcelasRowChanged();
    });
}

// 6. Promise date of the current instalment.
void TfrmHistParc::bt_CobrancaClick() {
    if (PromessaPermitida())
        AbrePromessa();
}

// The same dialog from a field change of the instalments, after the same checks.
void TfrmHistParc::grdParcelasFieldChanged() {
    if (PromessaPermitida())
        AbrePromessa();
}
