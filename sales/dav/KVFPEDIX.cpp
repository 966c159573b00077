// The DAV screen: components, creation, showing, closing and the screen states.
#include "sales/dav/KVFPEDIX.h"
#include "sales/dav/TSaidaCaixa.h"

#include "platform/data/EditMode.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TLookupComboBox.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/KVFPEDIX_Log.h"
#include "sales/dav/ServicosDav.h"
#include "sales/dav/kvdluord.h"
#include "sales/dav/kvfluord.h"
#include "sales/dialogs/PadraoPesquisa.h"
#include "sales/dialogs/TSequence.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/FormularioRelatorio.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RBPOPMEN.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/ui/ExportaGrade.h"
#include "sales/ui/TravaControles.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parent passed here owns the new widget, so nothing in this file deletes a control. The
// object name is more than a label: CriaPaginaParcelas and FormCreate look boxes up again with
// findChild, so a name changed here must change there too.
template <class W> W* Cria(QWidget* pPai, const char* pNome) {
    auto* w = new W(pPai);
    w->setObjectName(pNome);
    return w;
}

// A null pLayout leaves the placing to the caller; otherwise the button is appended, so the order
// of the calls is the order on the bar.
QToolButton* Botao(QWidget* pPai, QLayout* pLayout, const char* pNome, const char* pTitulo, const char* pDica = "") {
    auto* b = Cria<QToolButton>(pPai, pNome);
    // A single "&" comes through both replacements: "&Busca F4" becomes "&&Busca F4" and then
    // "&Busca F4" again, so Qt still reads it as the mark for Alt+B.
    b->setText(QString::fromUtf8(pTitulo).replace("&", "&&").replace("&&", "&"));
    b->setToolTip(QString::fromUtf8(pDica));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (pLayout)
        pLayout->addWidget(b);
    return b;
}

QFrame* Painel(QWidget* pPai, const char* pNome) {
    auto* p = Cria<QFrame>(pPai, pNome);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

// Grid layouts need a row and column, so their callers pass a null pLayout and place the returned
// label themselves. The name stays blank for captions that no code looks up later.
QLabel* Rotulo(QWidget* pPai, QLayout* pLayout, const char* pTexto, const char* pNome = "") {
    auto* l = Cria<QLabel>(pPai, pNome);
    l->setText(QString::fromUtf8(pTexto));
    if (pLayout)
        pLayout->addWidget(l);
    return l;
}

// Tabs appear in the order of the calls. addTab moves the page into the tab widget's inner stack,
// yet the page remains a descendant of the form, so the recursive findChildren in CriaComponentes
// still reaches it.
QWidget* Pagina(QTabWidget* pPaginas, const char* pNome, const char* pTitulo) {
    auto* p = Cria<QWidget>(pPaginas, pNome);
    pPaginas->addTab(p, QString::fromUtf8(pTitulo));
    return p;
}

// The data module is shared and is not owned by the form. It can still be there when the form is
// gone, which is why the destructor takes back the callbacks that FormCreate hangs on it.
TdmPedix& Dm() {
    return dmPedix();
}

} // namespace

// TDocumentoPedix receives the screen as a reference while the form's own members are not yet
// constructed, so its constructor must not use any control through it. The controls come into
// being only with the Cria calls in the body.
TfrmPedix::TfrmPedix(QWidget* pParent) : QWidget(pParent), TDocumentoPedix(static_cast<TTelaPedix&>(*this)) {
    setObjectName("frmPedix");
    resize(850, 540);
    CriaComponentes();
    CriaCabecalho();
    CriaDescontos();
    CriaFreteEntrega();
    CriaPlano();
    CriaInicio();
    // The links to the document and to the product values are made once the controls exist and
    // before FormCreate starts to fill them. The destructor undoes both with false.
    LigaDocumento(true);
    LigaValoresProdutos(true);
    // FormCreate uses controls that CriaComponentes does not make, such as lc_Estoque, cbTecnico
    // and cb_PERENT, so it has to stay after the whole series of Cria calls.
    RunGuarded([this] { FormCreate(); });
}

// Links are cut first, while the controls they refer to still exist; Qt deletes the child widgets
// only later, in the QWidget destructor.
TfrmPedix::~TfrmPedix() {
    LigaDocumento(false);
    LigaValoresProdutos(false);
    DesligaGrades();
    saidaCodigo_ = nullptr;
    // FormClose normally has cleared this pointer already. The comparison keeps a form being
    // destroyed from wiping the registration of another DAV screen that has taken its place in the
    // session.
    if (Sessao().TelaPedix == this)
        Sessao().TelaPedix = nullptr;
    TdmPedix& dm = Dm();
    // Both callbacks capture this form, and the second one reaches gd_Item. Left in place, the
    // next log line or grid switch from the data module would call into a destroyed object.
    dm.OnLogPedido = nullptr;
    dm.OnEventosGradeItem = nullptr;
}

std::vector<TDataSet*> TfrmPedix::DataSets() {
    return {};
}

// This is the form's own focusWidget, not the application's: it gives the child that last received
// the focus inside this window, even when another window is active, and null when no child has had
// it.
QWidget* TfrmPedix::Foco() const {
    return focusWidget();
}

// The switch does not count its calls. After two calls with true, one call with false turns
// painting on again, so nested users would unfreeze each other. Qt schedules the repaint itself
// when updates come back.
void TfrmPedix::CongelaPintura(bool pCongela) {
    setUpdatesEnabled(!pCongela);
}

// The order matters. CriaBarraTopo makes the menu that CriaSalvar fills, and CriaPaginas makes the
// pages that the following calls furnish. The event filter goes only to widgets that exist when
// the loop runs, so a control built here belongs above it.
void TfrmPedix::CriaComponentes() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(3);
    CriaTopo(raiz);
    CriaBarraTopo(raiz);
    CriaSalvar();
    CriaPaginas(raiz);
    CriaPaginaItens();
    CriaPaginaGeral();
    CriaPaginaParcelas();
    CriaPaginaOutros();
    CriaPaginasAdicionais();
    DesenhaGrades();

    // Key preview: the form sees every key before the focused control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // Signals are connected last, so adding tabs and setting first values during construction does
    // not run FicharioChange or the observation handlers on a half-built form.
    LigaComponentes();
}

// Top panel: the DAV's number, kind and price table.
void TfrmPedix::CriaTopo(QVBoxLayout* raiz) {
    auto* topo = new QHBoxLayout;
    raiz->addLayout(topo);
    Rotulo(this, topo, "Nro:");
    EditFilial = Cria<TMappedComboBox>(this, "EditFilial");
    // as wide as the branch it shows (code and name), never cut
    EditFilial->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The box stays closed until FormShow and HabilitaDados open it, which they do only with the
    // permission OrcamentoOutraFilial.
    EditFilial->setEnabled(false);
    // The document's branch follows the box, chosen or given items.
    const auto filial = [this] { FilialPedido = EditFilial->Value(); };
    // One change may raise both signals. That does no harm, as the handler only copies the current
    // Value() into FilialPedido, and the second run writes the same branch again.
    connect(EditFilial, &QComboBox::currentIndexChanged, this, filial);
    connect(EditFilial, &QComboBox::currentTextChanged, this, filial);
    topo->addWidget(EditFilial);
    EditCodigo = Cria<QLineEdit>(this, "EditCodigo");
    // textEdited is raised by the user's typing and not by setText, so a number placed in the box
    // by code keeps NumeroDaGravacao as it was, while a typed one clears it.
    connect(EditCodigo, &QLineEdit::textEdited, this, [this] { NumeroDaGravacao = false; });
    EditCodigo->setFixedWidth(80);
    topo->addWidget(EditCodigo);
    FlagPed = Cria<QLabel>(this, "FlagPed");
    FlagPed->setFixedSize(24, 24);
    topo->addWidget(FlagPed);
    lbComanda = Rotulo(this, topo, "Comanda:", "lbComanda");
    edNumBlo = Cria<QLineEdit>(this, "edNumBlo");
    edNumBlo->setFixedWidth(80);
    topo->addWidget(edNumBlo);
    // Caption and box start hidden. HabilitaDados sends the idle focus to edNumBlo only when it
    // can take the focus and TIPFAR is on; otherwise EditCodigo gets it.
    lbComanda->hide();
    edNumBlo->hide();
    Rotulo(this, topo, "Tipo:");
    cbTipOrc = Cria<TMappedComboBox>(this, "cbTipOrc");
    cbTipOrc->setFixedWidth(100);
    topo->addWidget(cbTipOrc);
    Rotulo(this, topo, "Tabela de Preços:");
    cb_TabPre = Cria<QComboBox>(this, "cb_TabPre");
    cb_TabPre->setMinimumWidth(160);
    topo->addWidget(cb_TabPre);
    // activated is raised only when the user picks an entry. Code that selects a table, as
    // FormShow does, must call the price change itself; the text signal connected next fires in
    // both cases.
    connect(cb_TabPre, &QComboBox::activated, this, [this] { RunGuarded([this] { cb_TabPreCloseUp(); }); });
    // The document's table description follows the box.
    connect(cb_TabPre, &QComboBox::currentTextChanged, this,
            [this](const QString& pTexto) { Precos.DescricaoTabelaMostrada = pTexto.toStdString(); });
    lbTotal = Rotulo(this, topo, "", "lbTotal");
    topo->addStretch();
}

// Tool bar of the top panel.
void TfrmPedix::CriaBarraTopo(QVBoxLayout* raiz) {
    auto* barra = new QHBoxLayout;
    raiz->addLayout(barra);
    btnBusca = Botao(this, barra, "btnBusca", "&Busca F4", "Busca por ordem alfabética. Via teclado use F4");
    BtnNovo = Botao(this, barra, "BtnNovo", "&Novo F10", "Novo registro. Via teclado use F10");
    BtnDesfaz = Botao(this, barra, "BtnDesfaz", "&Desfaz Esc", "Cancela edição do registro. Via teclado use Esc");
    // Undo and save start disabled, because the form opens with no DAV in editing. From then on
    // HabilitaDados decides their state.
    BtnDesfaz->setEnabled(false);
    btnCopia = Botao(this, barra, "btnCopia", "&Cópia F2", "Copia o pedido. Via teclado use F2");
    btnBuscaHistoricoVendaSimplificado =
        Botao(this, barra, "btnBuscaHistoricoVendaSimplificado", "&Histórico", "Abre a tela de histórico.");
    btnOk = Botao(this, barra, "btnOk", "O&K F12", "Grava o registro. Via teclado use F12");
    btnOk->setEnabled(false);
    PopupMenuPrincipal = new TRBPopupMenu(this);
    PopupMenuPrincipal->setObjectName("PopupMenuPrincipal");
    // With MenuButtonPopup the button has two parts: a click on its face runs btnOkClick without
    // an item, while the arrow opens the menu, whose entries pass themselves to btnOkClick so that
    // it can tell them apart.
    btnOk->setMenu(PopupMenuPrincipal);
    btnOk->setPopupMode(QToolButton::MenuButtonPopup);
    barra->addStretch();
}

void TfrmPedix::CriaPaginas(QVBoxLayout* raiz) {
    Fichario = Cria<QTabWidget>(this, "Fichario");
    raiz->addWidget(Fichario, 1);
    // A "&" before a character in a tab title makes Alt plus that character select the page, so
    // the key named in the brackets and the mark must be kept in step. The last page has no mark
    // and no shortcut.
    FichaItens = Pagina(Fichario, "FichaItens", "&1 - Itens (Alt + 1)");
    ts_SrvAdicionais = Pagina(Fichario, "ts_SrvAdicionais", "&2 - Serviços Adicionais (Alt + 2)");
    FichaDados = Pagina(Fichario, "FichaDados", "&3 - Geral (Alt + 3)");
    FichaParcelas = Pagina(Fichario, "FichaParcelas", "&4 - Parcelamentos (Alt + 4)");
    FichaOutros = Pagina(Fichario, "FichaOutros", "&Outros dados (Alt + O)");
    ts_Alteracoes = Pagina(Fichario, "ts_Alteracoes", "Alterações");
}

// Items page: its tool bar and grid, then the panels under the grid.
void TfrmPedix::CriaPaginaItens() {
    // Grid rows are fixed here: 0 is the tool bar, 1 the items, 2 the services, 3 the pharmacy
    // panel, 4 the item panel and 5 the banner. Each builder writes its own row number, so a new
    // panel needs a free one.
    auto* itens = new QGridLayout(FichaItens);
    itens->setContentsMargins(2, 2, 2, 2);
    auto* barraItens = new QHBoxLayout;
    itens->addLayout(barraItens, 0, 0, 1, 2);
    BtnInserir =
        Botao(FichaItens, barraItens, "BtnInserir", "Inserir", "Inclui um item. Via teclado utilize seta p/ baixo");
    bt_MarcarTodos = Botao(FichaItens, barraItens, "bt_MarcarTodos", "Marcar");
    bt_DesmarcarTodos = Botao(FichaItens, barraItens, "bt_DesmarcarTodos", "Desmarcar");
    bt_InverteSelecao = Botao(FichaItens, barraItens, "bt_InverteSelecao", "Inverter");
    bt_Replicar = Botao(FichaItens, barraItens, "bt_Replicar", "Replicar");
    BtnCancela = Botao(FichaItens, barraItens, "BtnCancela", "Cancela", "Exclui um item. ");
    BtnHistorico = Botao(FichaItens, barraItens, "BtnHistorico", "Histórico",
                         "Exibe histórico dos produtos. Via teclado use Ctrl+H");
    BtnRef = Botao(FichaItens, barraItens, "BtnRef", "Ref.", "Alterna entrada de itens. Via teclado use Ctrl+F7");
    BtnSugPro = Botao(FichaItens, barraItens, "BtnSugPro", "Sugestão", "Sugestão de Produtos.Via Teclado use F9");
    BtnSelfColor = Botao(FichaItens, barraItens, "BtnSelfColor", "Self Color");
    BtnLuc = Botao(FichaItens, barraItens, "BtnLuc", "Lucro", "Exibe Lucratividade. Via teclado use Ctrl+F3");
    btnObservacao =
        Botao(FichaItens, barraItens, "btnObservacao", "Obs.", "Exibe a observação do produto. Via Teclado use F11");
    btPlano =
        Botao(FichaItens, barraItens, "btPlano", "Planos", "Exibe produtos e planos de pagamento. Via Teclado use F7");
    btAlteraEntrega = Botao(FichaItens, barraItens, "btAlteraEntrega", "Entrega");
    btAlteraEntrega->hide();
    bt_SrvAdicional = Botao(FichaItens, barraItens, "bt_SrvAdicional", "Serviços");
    btnDETKIT = Botao(FichaItens, barraItens, "btnDETKIT", "Kit");
    btnInserirTinta = Botao(FichaItens, barraItens, "btnInserirTinta", "Tinta");
    btnInserirItemListaPresente = Botao(FichaItens, barraItens, "btnInserirItemListaPresente", "Lista",
                                        "Incluir item de lista de presente. Via Teclado use F6");
    barraItens->addStretch();

    gd_Item = Cria<TDbGrid>(FichaItens, "gd_Item");
    gd_Item->SetShowFooter(true);
    itens->addWidget(gd_Item, 1, 0);
    // Only the row of the items grid stretches. A hidden panel takes no height in the layout, so
    // hiding services, pharmacy or banner gives that space to the items.
    itens->setRowStretch(1, 1);
    itens->setColumnStretch(0, 1);
    CriaServicosItem(itens);
    CriaPainelFarmacia(itens);
    CriaPainelItem(itens);
    CriaBannerItem(itens);
}

// The services of the current item under the items grid.
void TfrmPedix::CriaServicosItem(QGridLayout* itens) {
    sp_Servicos = Painel(FichaItens, "sp_Servicos");
    pn_Servicos = Painel(FichaItens, "pn_Servicos");
    auto* servicos = new QHBoxLayout(pn_Servicos);
    gd_Servicos = Cria<TDbGrid>(pn_Servicos, "gd_Servicos");
    servicos->addWidget(gd_Servicos, 1);
    bt_InsSrv = Botao(pn_Servicos, servicos, "bt_InsSrv", "+");
    bt_DelSrv = Botao(pn_Servicos, servicos, "bt_DelSrv", "-");
    pn_Servicos->setMaximumHeight(80);
    itens->addWidget(pn_Servicos, 2, 0);
    // FormShow reveals both frames together when SUGERE_SERVICOS is "T"; until then the items grid
    // has the room.
    sp_Servicos->hide();
    pn_Servicos->hide();
}

// Pharmacy panel: quantity, application and duration of the current item.
void TfrmPedix::CriaPainelFarmacia(QGridLayout* itens) {
    pnlFarmacia = Painel(FichaItens, "pnlFarmacia");
    auto* farmacia = new QHBoxLayout(pnlFarmacia);
    farmacia->setContentsMargins(2, 2, 2, 2);
    // Returns the inner layout and not the group. Because the layout is built on the group box,
    // parentWidget() on it gives that box back, which is how campoFarmacia finds the parent for
    // its field.
    const auto grupoFarmacia = [&](const char* pNome, const char* pTitulo) {
        auto* g = Cria<QGroupBox>(pnlFarmacia, pNome);
        g->setTitle(QString::fromUtf8(pTitulo));
        auto* linha = new QHBoxLayout(g);
        linha->setContentsMargins(4, 2, 4, 2);
        farmacia->addWidget(g);
        return linha;
    };
    // Read-only fields also refuse the focus, so Tab goes straight from one editable box to the
    // next, as from dbQTDITE to dbAPLICA. The names given here are the keys of the kFarmacia table
    // in FormCreate; a name that differs is passed over there without an error and its box stays
    // unbound.
    const auto campoFarmacia = [&](QHBoxLayout* pLinha, const char* pNome, int pLargura, bool pLeitura) {
        auto* e = Cria<TDbEdit>(pLinha->parentWidget(), pNome);
        e->setFixedWidth(pLargura);
        e->SetEditReadOnly(pLeitura);
        if (pLeitura)
            e->setFocusPolicy(Qt::NoFocus);
        pLinha->addWidget(e);
        return e;
    };
    QHBoxLayout* quantidade = grupoFarmacia("gbQuantidade", "Q&uantidade");
    dbQTDITE = campoFarmacia(quantidade, "dbQTDITE", 70, false);
    Rotulo(pnlFarmacia, quantidade, "de");
    campoFarmacia(quantidade, "dbUNIVEND", 40, true);
    campoFarmacia(quantidade, "dbQTDEMB", 60, true);
    campoFarmacia(quantidade, "dbEMBALAGEM", 80, true);
    QHBoxLayout* aplicacao = grupoFarmacia("gbAplicacao", "Ap&licação");
    dbAPLICA = campoFarmacia(aplicacao, "dbAPLICA", 60, false);
    campoFarmacia(aplicacao, "dbAPLICACAO", 80, true);
    Rotulo(pnlFarmacia, aplicacao, "vezes por");
    dbREPETE = campoFarmacia(aplicacao, "dbREPETE", 50, false);
    dbPeriod2 = Cria<TDbMappedComboBox>(pnlFarmacia, "dbPeriod2");
    {
        TStringList periodos;
        for (const char* p : {"Diário\tD", "Semanal\tS", "Mensal\tM"})
            periodos.Add(p);
        dbPeriod2->SetItems(periodos);
    }
    dbPeriod2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    aplicacao->addWidget(dbPeriod2);
    QHBoxLayout* duracao = grupoFarmacia("gbDuracao", "Duração");
    campoFarmacia(duracao, "dbDIADUR", 50, true);
    Rotulo(pnlFarmacia, duracao, "dias.");
    farmacia->addStretch();
    // Quantity, application and repetition all trigger the duration calculation. editingFinished
    // comes on Enter or on leaving the box, so a half-typed number is not used in the calculation.
    for (QLineEdit* e : {dbQTDITE, dbAPLICA, dbREPETE})
        connect(e, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { CalculaDuracaoDoRemedio(); }); });
    new TSaidaCaixa(dbPeriod2, [this] { CalculaDuracaoDoRemedio(); });
    itens->addWidget(pnlFarmacia, 3, 0);
    // Starts hidden; FormShow shows it when TIPFAR is on, the same condition under which
    // FormCreate binds its boxes to the items.
    pnlFarmacia->hide();
}

// Item panel: picture, reference and total, delivery, stock balance.
void TfrmPedix::CriaPainelItem(QGridLayout* itens) {
    pnItens = Painel(FichaItens, "pnItens");
    auto* painel = new QHBoxLayout(pnItens);
    painel->setContentsMargins(2, 2, 2, 2);
    pnImage = Painel(pnItens, "pnImage");
    auto* imagem = new QVBoxLayout(pnImage);
    IMGPRO = Cria<QLabel>(pnImage, "IMGPRO");
    IMGPRO->setAlignment(Qt::AlignCenter);
    imagem->addWidget(IMGPRO);
    pnImage->setFixedSize(120, 120);
    painel->addWidget(pnImage);
    pnEnt = Painel(pnItens, "pnEnt");
    auto* entrega = new QGridLayout(pnEnt);
    // A null layout is passed because the grid cells are assigned a few lines below. The caption
    // is kept as a member so that FormCreate can hide it together with cb_Transpor.
    lb_Transpor = Rotulo(pnEnt, nullptr, "Como", "lb_Transpor");
    cb_Transpor = Cria<TMappedComboBox>(pnEnt, "cb_Transpor");
    cb_Transpor->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    entrega->addWidget(lb_Transpor, 0, 0);
    entrega->addWidget(cb_Transpor, 0, 1);
    entrega->addWidget(Rotulo(pnEnt, nullptr, "Previsão"), 1, 0);
    ed_Entrega = Cria<TTypedDateEdit>(pnEnt, "ed_Entrega");
    // typed day, month and year, whatever the system's locale
    ed_Entrega->setDisplayFormat("dd/MM/yyyy");
    // the lowest date stands for no date: shown blank
    ed_Entrega->setSpecialValueText(QStringLiteral(" "));
    // a date being typed is taken when typing ends, not at each digit
    ed_Entrega->setKeyboardTracking(false);
    // Starts the box on "no date". The special text is one space because Qt ignores an empty one
    // and would then display the minimum date in full.
    ed_Entrega->setDate(ed_Entrega->minimumDate());
    entrega->addWidget(ed_Entrega, 1, 1);
    lb_HorarioEntrega = Rotulo(pnEnt, nullptr, "Horário", "lb_HorarioEntrega");
    dt_HORENT = Cria<QTimeEdit>(pnEnt, "dt_HORENT");
    entrega->addWidget(lb_HorarioEntrega, 2, 0);
    entrega->addWidget(dt_HORENT, 2, 1);
    ck_Televendas = Cria<QCheckBox>(pnEnt, "ck_Televendas");
    ck_Televendas->setText("Televendas");
    entrega->addWidget(ck_Televendas, 3, 0, 1, 2);
    pnEnt->setFixedWidth(200);
    painel->addWidget(pnEnt);
    pnSaldo = Painel(pnItens, "pnSaldo");
    auto* saldo = new QVBoxLayout(pnSaldo);
    gd_Saldo = Cria<TDbGrid>(pnSaldo, "gd_Saldo");
    saldo->addWidget(gd_Saldo);
    // The balance grid is the only part of this row with a stretch factor: picture and delivery
    // have fixed widths, so extra width goes to the stock figures.
    painel->addWidget(pnSaldo, 1);
    pnRef = Painel(pnItens, "pnRef");
    auto* ref = new QVBoxLayout(pnRef);
    pnReferencia = Painel(pnRef, "pnReferencia");
    auto* referencia = new QGridLayout(pnReferencia);
    auto* rotuloReferencia = Rotulo(pnReferencia, nullptr, "Re&ferência:");
    referencia->addWidget(rotuloReferencia, 0, 0);
    edReferencia = Cria<QLineEdit>(pnReferencia, "edReferencia");
    // the "&" marks Alt+F, which takes the focus to the field
    rotuloReferencia->setBuddy(edReferencia);
    referencia->addWidget(edReferencia, 1, 0);
    referencia->addWidget(Rotulo(pnReferencia, nullptr, "Total:"), 2, 0);
    lbTotalItens = Rotulo(pnReferencia, nullptr, "", "lbTotalItens");
    referencia->addWidget(lbTotalItens, 3, 0);
    ref->addWidget(pnReferencia);
    painel->addWidget(pnRef);
    itens->addWidget(pnItens, 4, 0);
}

void TfrmPedix::CriaBannerItem(QGridLayout* itens) {
    pn_Banner = Painel(FichaItens, "pn_Banner");
    auto* banner = new QHBoxLayout(pn_Banner);
    ShapeBanner = Cria<QFrame>(pn_Banner, "ShapeBanner");
    // A plain frame lets its parent show through; filling the background makes the frame paint its
    // own palette colour behind the product name.
    ShapeBanner->setAutoFillBackground(true);
    auto* forma = new QHBoxLayout(ShapeBanner);
    lb_Produto = Cria<QLabel>(ShapeBanner, "lb_Produto");
    QFont grande = lb_Produto->font();
    // The size is relative to the label's own font, so the banner follows the application's
    // setting: a 9 point font becomes 13 points.
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    lb_Produto->setFont(grande);
    forma->addWidget(lb_Produto);
    banner->addWidget(ShapeBanner);
    itens->addWidget(pn_Banner, 5, 0, 1, 2);
    pn_Banner->hide();
}

// General page: customer, fiscal document, dates, addresses, header amounts and observations.
void TfrmPedix::CriaPaginaGeral() {
    // Rows of this page: 0 for customer and fiscal document, 1 for date and series, 2 for the
    // address tabs, 3 for amounts and 4 for observations. The helper methods use these numbers
    // directly, so moving a section means changing its helper.
    auto* geral = new QGridLayout(FichaDados);
    CriaClienteGeral(geral);
    auto* datas = new QHBoxLayout;
    Rotulo(FichaDados, datas, "Data de Inclusão:");
    DBPED_EM = Cria<QLineEdit>(FichaDados, "DBPED_EM");
    datas->addWidget(DBPED_EM);
    Rotulo(FichaDados, datas, "Série:");
    CB_SERIE = Cria<QComboBox>(FichaDados, "CB_SERIE");
    datas->addWidget(CB_SERIE);
    geral->addLayout(datas, 1, 0, 1, 2);
    pgEndereco = Cria<QTabWidget>(FichaDados, "pgEndereco");
    FichaDestino = Pagina(pgEndereco, "FichaDestino", "&5 - Destino (Alt + 5)");
    FichaCobranca = Pagina(pgEndereco, "FichaCobranca", "&6 - Cobrança (Alt + 6)");
    FichaFatura = Pagina(pgEndereco, "FichaFatura", "&7 - Fatura (Alt + 7)");
    ts_Veiculo = Pagina(pgEndereco, "ts_Veiculo", "&8 - Veículo (Alt + 8)");
    auto* veiculo = new QHBoxLayout(ts_Veiculo);
    ed_Placas = Cria<QLineEdit>(ts_Veiculo, "ed_Placas");
    ed_KmAtu = Cria<QLineEdit>(ts_Veiculo, "ed_KmAtu");
    veiculo->addWidget(ed_Placas);
    veiculo->addWidget(ed_KmAtu);
    geral->addWidget(pgEndereco, 2, 0, 1, 2);
    CriaValoresGeral(geral);
    CriaObservacoesGeral(geral);
}

// The customer group and the fiscal document group of the general page.
void TfrmPedix::CriaClienteGeral(QGridLayout* geral) {
    grbCliente = Cria<QGroupBox>(FichaDados, "grbCliente");
    grbCliente->setTitle("C&liente");
    auto* cliente = new QGridLayout(grbCliente);
    cb_FilCli = Cria<TMappedComboBox>(grbCliente, "cb_FilCli");
    cb_CodCli = Cria<QLineEdit>(grbCliente, "cb_CodCli");
    cliente->addWidget(cb_FilCli, 0, 0);
    cliente->addWidget(cb_CodCli, 0, 1);
    Label120 = Rotulo(grbCliente, nullptr, "Nome:", "Label120");
    DBText2 = Rotulo(grbCliente, nullptr, "", "DBText2");
    Bevel2 = Painel(grbCliente, "Bevel2");
    Label121 = Rotulo(grbCliente, nullptr, "Endereço:", "Label121");
    DBText3 = Rotulo(grbCliente, nullptr, "", "DBText3");
    Bevel3 = Painel(grbCliente, "Bevel3");
    cliente->addWidget(Label120, 1, 0);
    cliente->addWidget(DBText2, 1, 1);
    cliente->addWidget(Label121, 2, 0);
    cliente->addWidget(DBText3, 2, 1);
    Bevel2->hide();
    Bevel3->hide();
    // The mark starts hidden, and both FormShow and FormClose hide it again, so it does not carry
    // over from one use of the screen to another. Only the text role of the palette is changed,
    // which leaves the background alone.
    lb_spc = Rotulo(grbCliente, nullptr, "Registro no \"SPC\"", "lb_spc");
    {
        QFont f = lb_spc->font();
        f.setBold(true);
        lb_spc->setFont(f);
        QPalette p = lb_spc->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        lb_spc->setPalette(p);
        lb_spc->hide();
    }
    cliente->addWidget(lb_spc, 3, 0, 1, 2);
    geral->addWidget(grbCliente, 0, 0);
    gbnfp = Cria<QGroupBox>(FichaDados, "gbnfp");
    gbnfp->setTitle("Documento para Nota Fiscal Paulista");
    auto* nfp = new QHBoxLayout(gbnfp);
    // The two radio buttons exclude each other only because they share gbnfp as parent; moved to
    // different parents they could both be on.
    rbEnviar = Cria<QRadioButton>(gbnfp, "rbEnviar");
    rbEnviar->setText("Enviar");
    rbNaoEnviar = Cria<QRadioButton>(gbnfp, "rbNaoEnviar");
    rbNaoEnviar->setText("Não enviar");
    DBDOCNFP = Cria<QLineEdit>(gbnfp, "DBDOCNFP");
    lbNFP = Rotulo(gbnfp, nullptr, "", "lbNFP");
    for (QWidget* w : std::initializer_list<QWidget*>{rbEnviar, rbNaoEnviar, DBDOCNFP, lbNFP})
        nfp->addWidget(w);
    // Hidden while the form is being built; FormShow shows the group without any condition.
    gbnfp->hide();
    geral->addWidget(gbnfp, 0, 1);
}

// Discount, increase, services, freight and advance of the header.
void TfrmPedix::CriaValoresGeral(QGridLayout* geral) {
    auto* valores = new QHBoxLayout;
    geral->addLayout(valores, 3, 0, 1, 2);
    // Makes a titled group with an empty row inside and adds it to the line of amounts. The layout
    // attaches itself to the group, so callers reach it through layout() and must use addWidget on
    // that.
    auto grupo = [&](const char* pNome, const char* pTitulo) {
        auto* g = Cria<QGroupBox>(FichaDados, pNome);
        g->setTitle(QString::fromUtf8(pTitulo));
        new QHBoxLayout(g);
        valores->addWidget(g);
        return g;
    };
    // each group holds its rate box (added with the discount fields) and its amount box
    auto* descontos = grupo("gb_Descontos", "D&esconto   (%) (Valor)");
    ed_Desconto = Cria<TDbEdit>(descontos, "ed_Desconto");
    descontos->layout()->addWidget(ed_Desconto);
    auto* acrescimos = grupo("gb_Acrescimos", "&Acréscimo  (%) (Valor)");
    ed_Acrescimo = Cria<TDbEdit>(acrescimos, "ed_Acrescimo");
    acrescimos->layout()->addWidget(ed_Acrescimo);
    gbServicos = grupo("gbServicos", "Serviços");
    // This group follows SUGERE_SERVICOS and gb_Adiantamento follows PAPHOTO; FormShow applies
    // both.
    gbServicos->hide();
    gb_Frete = grupo("gb_Frete", "Frete");
    ed_Frete = Cria<TDbEdit>(gb_Frete, "ed_Frete");
    // Botao appends the button at once, and the freight box is added on the next line, so the "?"
    // stands to the left of the amount.
    bt_frete_explicacao = Botao(gb_Frete, gb_Frete->layout(), "bt_frete_explicacao", "?");
    gb_Frete->layout()->addWidget(ed_Frete);
    gb_Adiantamento = grupo("gb_Adiantamento", "Adiantamento");
    ed_Adiantamento = Cria<QLineEdit>(gb_Adiantamento, "ed_Adiantamento");
    gb_Adiantamento->layout()->addWidget(ed_Adiantamento);
    gb_Adiantamento->hide();
}

void TfrmPedix::CriaObservacoesGeral(QGridLayout* geral) {
    pcObservacoes = Cria<QTabWidget>(FichaDados, "pcObservacoes");
    tsObsVenda = Pagina(pcObservacoes, "tsObsVenda", "&9 - Observação de Venda (Alt + 9)");
    atObsOrc = Pagina(pcObservacoes, "atObsOrc", "1&0 - Observação (Alt + 0)");
    // Alt takes a single character, so page 10 marks its "0" and page 11 uses the X at the end of
    // its title. Page 12 has no shortcut.
    tsObsCliente = Pagina(pcObservacoes, "tsObsCliente", "11 - Observação do Cliente (Alt + &X)");
    tsObsItens = Pagina(pcObservacoes, "tsObsItens", "12 - Observações dos Itens");
    meObs = Cria<QPlainTextEdit>(tsObsVenda, "meObs");
    (new QVBoxLayout(tsObsVenda))->addWidget(meObs);
    re_ObservacoesItensGeral = Cria<QPlainTextEdit>(tsObsItens, "re_ObservacoesItensGeral");
    re_ObservacoesItensGeral->setReadOnly(true);
    (new QVBoxLayout(tsObsItens))->addWidget(re_ObservacoesItensGeral);
    meObsOrc = Cria<QPlainTextEdit>(atObsOrc, "meObsOrc");
    (new QVBoxLayout(atObsOrc))->addWidget(meObsOrc);
    geral->addWidget(pcObservacoes, 4, 0, 1, 2);
    // The loop in CriaComponentes installs the same filter on these two boxes again. Qt keeps one
    // entry per filter object and merely moves it to the front, so eventFilter does not run twice
    // for one event.
    meObs->installEventFilter(this);
    meObsOrc->installEventFilter(this);
}

// Instalments page.
void TfrmPedix::CriaPaginaParcelas() {
    auto* parcelas = new QGridLayout(FichaParcelas);
    parcelas->addWidget(Rotulo(FichaParcelas, nullptr, "Plano"), 0, 0);
    cb_Plano = Cria<TLookupComboBox>(FichaParcelas, "cb_Plano");
    parcelas->addWidget(cb_Plano, 0, 1);
    lb_Financeira = Rotulo(FichaParcelas, nullptr, "Financeira", "lb_Financeira");
    cb_Financeira = Cria<TMappedComboBox>(FichaParcelas, "cb_Financeira");
    parcelas->addWidget(lb_Financeira, 0, 2);
    parcelas->addWidget(cb_Financeira, 0, 3);
    // The counter places everything in rows 1 and 2. The five captioned boxes take columns 0 to 4,
    // the discount and increase groups take 5 and 6, and the final value 7 becomes the width of
    // the grid below. A further box therefore widens the grid by itself.
    int coluna = 0;
    for (auto [nome, titulo] :
         std::initializer_list<std::pair<const char*, const char*>>{{"ed_Entrada", "Entrada"},
                                                                    {"ed_Vezes", "Vezes"},
                                                                    {"ed_Saldo", "Saldo"},
                                                                    {"ed_PriPar", "1º Vencto."},
                                                                    {"ed_SegPar", "2º Vencto."}}) {
        parcelas->addWidget(Rotulo(FichaParcelas, nullptr, titulo), 1, coluna);
        // entry, installments, installment value and the two due dates edit header fields
        QLineEdit* caixa = Cria<TDbEdit>(FichaParcelas, nome);
        parcelas->addWidget(caixa, 2, coluna++);
    }
    // The loop creates the boxes by name only, so the members are filled by looking the same names
    // up. A spelling that differs between table and lookup leaves the member null, and the first
    // use of it would crash.
    ed_Entrada = FichaParcelas->findChild<QLineEdit*>("ed_Entrada");
    ed_Vezes = FichaParcelas->findChild<QLineEdit*>("ed_Vezes");
    ed_Saldo = FichaParcelas->findChild<QLineEdit*>("ed_Saldo");
    ed_PriPar = FichaParcelas->findChild<QLineEdit*>("ed_PriPar");
    ed_SegPar = FichaParcelas->findChild<QLineEdit*>("ed_SegPar");
    // These groups have their caption in the frame, so one group spans the caption row and the box
    // row, 1 and 2. The box is returned for the member, while the group is reached only through
    // its parent.
    const auto grupoParcelas = [&](const char* pGrupo, const char* pTitulo, const char* pCaixa) {
        auto* g = Cria<QGroupBox>(FichaParcelas, pGrupo);
        g->setTitle(QString::fromUtf8(pTitulo));
        auto* linha = new QHBoxLayout(g);
        linha->setContentsMargins(4, 2, 4, 2);
        auto* caixa = Cria<TDbEdit>(g, pCaixa);
        linha->addWidget(caixa);
        parcelas->addWidget(g, 1, coluna++, 2, 1);
        return caixa;
    };
    ed_Desconto2 = grupoParcelas("gb_Descontos2", "D&esconto   (%) (Valor)", "ed_Desconto2");
    ed_Acrescimo2 = grupoParcelas("gb_Acrescimos2", "&Acréscimo  (%) (Valor)", "ed_Acrescimo2");
    gd_Parcelas = Cria<TDbGrid>(FichaParcelas, "gd_Parcelas");
    gd_Parcelas->SetShowFooter(true);
    parcelas->addWidget(gd_Parcelas, 3, 0, 1, coluna);
    parcelas->setRowStretch(3, 1);
}

// Other data page.
void TfrmPedix::CriaPaginaOutros() {
    auto* outros = new QGridLayout(FichaOutros);
    outros->addWidget(Rotulo(FichaOutros, nullptr, "Quantidade total:"), 0, 0);
    qtdItems = Rotulo(FichaOutros, nullptr, "", "qtdItems");
    outros->addWidget(qtdItems, 0, 1);
    DBTOTQTDITE = Cria<QLineEdit>(FichaOutros, "DBTOTQTDITE");
    DBTOTQTDITE->setReadOnly(true);
    // the field and the label share one place; one of them shows
    outros->addWidget(DBTOTQTDITE, 0, 1, Qt::AlignLeft);
    auto* guia = Cria<QGroupBox>(FichaOutros, "gb_Guia");
    guia->setTitle("Transportadora");
    auto* guias = new QHBoxLayout(guia);
    DBFILGUI = Cria<TMappedComboBox>(guia, "DBFILGUI");
    DBCODGUI = Cria<QLineEdit>(guia, "DBCODGUI");
    DBFILTRA = Cria<TMappedComboBox>(guia, "DBFILTRA");
    DBCODTRA = Cria<QLineEdit>(guia, "DBCODTRA");
    DBPLACAT = Cria<QLineEdit>(guia, "DBPLACAT");
    DBCODVEI = Cria<TMappedComboBox>(guia, "DBCODVEI");
    DBCODFRE = Cria<TMappedComboBox>(guia, "DBCODFRE");
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBFILGUI, DBCODGUI, DBFILTRA, DBCODTRA, DBPLACAT, DBCODVEI, DBCODFRE})
        guias->addWidget(w);
    outros->addWidget(guia, 1, 0, 1, 2);
    cbSitTar = Cria<TMappedComboBox>(FichaOutros, "cbSitTar");
    db_SUBTRI = Cria<TMappedComboBox>(FichaOutros, "db_SUBTRI");
    // Rows 0 and 1 hold the total and the carrier group. The two boxes take rows 2 and 3, linha
    // ends at 4, and that empty row gets the stretch, which keeps the contents at the top of the
    // page.
    int linha = 2;
    for (auto [w, titulo] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {cbSitTar, "Situação da tarefa"}, {db_SUBTRI, "Substituição tributária"}}) {
        outros->addWidget(Rotulo(FichaOutros, nullptr, titulo), linha, 0);
        outros->addWidget(w, linha++, 1);
    }
    outros->setRowStretch(linha, 1);
}

// Additional services and changes pages.
void TfrmPedix::CriaPaginasAdicionais() {
    auto* adicionais = new QVBoxLayout(ts_SrvAdicionais);
    gd_SrvAdicionais = Cria<TDbGrid>(ts_SrvAdicionais, "gd_SrvAdicionais");
    adicionais->addWidget(gd_SrvAdicionais);
    auto* alteracoes = new QVBoxLayout(ts_Alteracoes);
    ch_AltSit = Cria<QCheckBox>(ts_Alteracoes, "ch_AltSit");
    ch_AltSit->setText("Somente alterações de situação");
    // Checking the box here does not load anything: the click handler is not connected yet, and
    // clicked is raised only by the user, not by setChecked.
    ch_AltSit->setChecked(true);
    connect(ch_AltSit, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ch_AltSitClick(); }); });
    alteracoes->addWidget(ch_AltSit);
    gd_Alteracoes = Cria<TDbGrid>(ts_Alteracoes, "gd_Alteracoes");
    alteracoes->addWidget(gd_Alteracoes, 1);
    gb_VendaP = Cria<QGroupBox>(ts_Alteracoes, "gb_VendaP");
    gb_VendaP->setTitle("Venda Perdida");
    gb_VendaP->hide();
    alteracoes->addWidget(gb_VendaP);
}

// The buttons' clicks and the pages' changes.
void TfrmPedix::LigaComponentes() {
    // The method pointer is copied into the connection, while the inner lambda borrows it by
    // reference. That holds as long as RunGuarded runs its argument before returning, which
    // closeEvent also relies on.
    auto clique = [this](QToolButton* pBotao, void (TfrmPedix::*pAcao)()) {
        connect(pBotao, &QToolButton::clicked, this, [this, pAcao] { RunGuarded([&] { (this->*pAcao)(); }); });
    };
    clique(btnBusca, &TfrmPedix::btnBuscaClick);
    clique(BtnNovo, &TfrmPedix::BtnNovoClick);
    clique(BtnDesfaz, &TfrmPedix::BtnDesfazClick);
    clique(btnCopia, &TfrmPedix::btnCopiaClick);
    clique(btnBuscaHistoricoVendaSimplificado, &TfrmPedix::btnBuscaHistoricoVendaSimplificadoClick);
    // btnOkClick exists in two forms. The parameter type of clique selects the one without an
    // argument, the plain save; the menu entries call the other one with their item.
    clique(btnOk, &TfrmPedix::btnOkClick);
    clique(BtnInserir, &TfrmPedix::BtnInserirClick);
    clique(bt_MarcarTodos, &TfrmPedix::bt_MarcarTodosClick);
    clique(bt_DesmarcarTodos, &TfrmPedix::bt_DesmarcarTodosClick);
    clique(bt_InverteSelecao, &TfrmPedix::bt_InverteSelecaoClick);
    clique(bt_Replicar, &TfrmPedix::bt_ReplicarClick);
    clique(BtnCancela, &TfrmPedix::BtnCancelaClick);
    clique(BtnHistorico, &TfrmPedix::BtnHistoricoClick);
    clique(BtnRef, &TfrmPedix::BtnRefClick);
    clique(BtnSugPro, &TfrmPedix::BtnSugProClick);
    clique(BtnSelfColor, &TfrmPedix::BtnSelfColorClick);
    clique(BtnLuc, &TfrmPedix::BtnLucClick);
    clique(btnObservacao, &TfrmPedix::btnObservacaoClick);
    clique(btPlano, &TfrmPedix::btPlanoClick);
    clique(btAlteraEntrega, &TfrmPedix::btAlteraEntregaClick);
    clique(bt_SrvAdicional, &TfrmPedix::bt_SrvAdicionalClick);
    clique(btnDETKIT, &TfrmPedix::btnDETKITClick);
    clique(btnInserirTinta, &TfrmPedix::btnInserirTintaClick);
    clique(btnInserirItemListaPresente, &TfrmPedix::btnInserirItemListaPresenteClick);
    clique(bt_InsSrv, &TfrmPedix::bt_InsSrvClick);
    clique(bt_DelSrv, &TfrmPedix::bt_DelSrvClick);
    clique(bt_frete_explicacao, &TfrmPedix::bt_frete_explicacaoClick);
    connect(Fichario, &QTabWidget::currentChanged, this, [this] { RunGuarded([this] { FicharioChange(); }); });
    // The page is compared by widget and not by position, so reordering the tabs needs no change
    // here. An index of -1, sent when no tab is current, gives a null page and matches neither
    // branch.
    connect(pcObservacoes, &QTabWidget::currentChanged, this, [this](int pAba) {
        RunGuarded([this, pAba] {
            if (pcObservacoes->widget(pAba) == tsObsVenda)
                tsObsVendaShow();
            else if (pcObservacoes->widget(pAba) == atObsOrc)
                atObsOrcShow();
        });
    });
}

// The save menu's designed items; the report folders of the printing ones.
void TfrmPedix::CriaSalvar() {
    // One row of the save menu: the parent entry's name, the entry's own name and the visible
    // title. The names serve as keys in itensSalvar_ and in the report list, so they must be
    // unique.
    struct TItemSalvar {
        const char* Pai;
        const char* Nome;
        const char* Titulo;
    };
    // A parent must stand above its children, because the loop looks it up among the entries
    // already added. MenuItemDAVNaoFiscal, for example, needs MenuItemSalvaDAVImprime from the row
    // before; with the rows swapped, at() would throw.
    static constexpr TItemSalvar kItens[] = {
        {"", "MenuItemSalvaDAV", "Salva DAV"},
        {"", "MenuItemSalvaDAVImprime", "Salva DAV e Imprime"},
        {"MenuItemSalvaDAVImprime", "MenuItemDAVNaoFiscal", "Impressora Não-fiscal"},
        {"", "MenuItemSomenteImprimirDAV", "Somente Imprimir DAV"},
        {"MenuItemSomenteImprimirDAV", "MenuItemSomenteImprimirNaoFiscal", "Impressora Não-fiscal"},
        {"", "MenuItemSalvaDAVOS", "Salva DAV-OS"},
        {"", "MenuItemSalvaDAVOSImprime", "Salva DAV-OS e Imprime"},
        {"MenuItemSalvaDAVOSImprime", "MenuItemDAVOSNaoFiscal", "Impressora Não-fiscal"},
        {"", "MenuItemSomenteImprimirDAVOS", "Somente Imprimir DAV-OS"},
        {"MenuItemSomenteImprimirDAVOS", "MenuItemSomenteImprimirDAVOSNaoFiscal", "Impressora Não-fiscal"},
        {"", "MenuItemSalvaPreVenda", "Salva Pré-Venda"},
        {"", "MenuItemSalvaPreVendaImprime", "Salva Pré-Venda e Imprime"},
        {"", "MenuItemSalvareEnviarDAV", "Salvar em Arquivo ou Enviar DAV"},
        {"MenuItemSalvareEnviarDAV", "MenuItemSalvareEnviarPadrao", "Salvar ou Enviar formato Padrão"},
        {"", "MenuItemSalvaImprimeOrdemTingimento", "Salva e Imprimir Ordem de Tingimento"},
        {"", "MenuItemImprimeOrdemTingimento", "Somente Imprimir Ordem de Tingimento"},
        {"", "MenuItemAlterarFormatoDav", "Alterar Formato de DAV para Impressora Não Fiscal"},
    };
    for (const TItemSalvar& i : kItens) {
        // An entry with no parent goes to the top level of the menu, and any other goes into the
        // submenu of the parent named in its row.
        TRBMenuItem& pai = *i.Pai ? *itensSalvar_.at(i.Pai) : PopupMenuPrincipal->Items();
        TRBMenuItem& item = pai.Add(i.Nome, i.Titulo);
        item.OnClick = [this](TRBMenuItem& pItem) { RunGuarded([this, &pItem] { btnOkClick(&pItem); }); };
        // The map stores only the address; the entry belongs to the menu. Add must therefore leave
        // entries made earlier where they are, since later rows and the code below go on using
        // these addresses.
        itensSalvar_[i.Nome] = &item;
    }
    // Replaces the handler the loop has just set, so this entry opens the format setting instead
    // of going through btnOkClick like the others.
    itensSalvar_.at("MenuItemAlterarFormatoDav")->OnClick = [this](TRBMenuItem&) {
        RunGuarded([this] { MenuItemAlterarFormatoDavClick(); });
    };
    for (const char* nome : {"MenuItemSalvaImprimeOrdemTingimento", "MenuItemImprimeOrdemTingimento"})
        itensSalvar_.at(nome)->Visible = false;
    PopupMenuPrincipal->OnRBEventItem = [this](TRBMenuItem& pItem) {
        RunGuarded([this, &pItem] { btnOkClick(&pItem); });
    };
    PopupMenuPrincipal->OnPopup = [this] { RunGuarded([this] { PopupMenuPrincipalPopup(); }); };
    // Entries have the form name=folder, such as MenuItemSalvaDAVImprime=\ORCAMENT. FormShow
    // searches by the part before "=" and may replace the folder of the first four, while
    // MenuItemSalvareEnviarDAV keeps the one given here.
    for (const char* nome : {"MenuItemSalvaDAVImprime", "MenuItemSomenteImprimirDAV", "MenuItemSalvaDAVOSImprime",
                             "MenuItemSomenteImprimirDAVOS", "MenuItemSalvareEnviarDAV"})
        PopupMenuPrincipal->RBList.Add(std::string(nome) + "=\\ORCAMENT");
}

// Runs once, from the constructor, and does the work that does not depend on the form being
// visible; FormShow completes it. The log steps "1" and "2" mark entry and end, so a "1" without
// its "2" shows that the method was left early.
void TfrmPedix::FormCreate() {
    EscreveLogPedido("FormCreate", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = Dm();
    // The data module writes its log and switches the grid events through these callbacks without
    // knowing the form. They capture this, so they are valid only until the destructor resets
    // them.
    dm.OnLogPedido = [this](const std::string& pNome, const std::string& pPasso) { EscreveLogPedido(pNome, pPasso); };
    dm.OnEventosGradeItem = [this](bool pLigar) { gd_Item->SetEventsEnabled(pLigar); };
    // 1.
    BtnHistorico->show();
    // 2.
    UltimaImagem.clear();
    PedidoEcommerce = PedidoBonus = false;
    SuspendeImagem = false;
    PerguntouPlano = PerguntouEntrega = false;
    // Registers the open screen in the session. FormClose takes this pointer as the sign that the
    // closing work is still to be done.
    s.TelaPedix = this;
    numeroItem_ = std::make_unique<TSequence>(0);
    ordemItem_ = std::make_unique<TSequence>(0);
    TextoCaption = "DAV/Pré-Venda";
    setWindowTitle(QString::fromStdString(TextoCaption));
    // 3.
    const std::string filPre = ConfigTexto("Preco", "FilialPreco");
    const std::string codPre = ConfigTexto("Preco", "CodigoPreco");
    dm.Enderecos.Close();
    dm.Enderecos.ParamByName("FILCLI").SetAsString("");
    dm.Enderecos.ParamByName("CODCLI").SetAsString("");
    dm.Enderecos.Open();
    // Closing before opening forces a fresh read. The data module is shared, so the set may still
    // be open with the rows of an earlier use, and Open on an open set would change nothing.
    dm.qr_CFG.Close();
    dm.qr_CFG.Open();
    dm.qr_fil.Close();
    // The parameter is set between Close and Open, because it takes effect only when the query
    // runs again.
    dm.qr_fil.ParamByName("CODFIL").SetAsString(s.FilialAtual);
    dm.qr_fil.Open();
    dm.AbreQueryPedidoSimples();
    dm.AbreQueryItens("", "", "", filPre, codPre, s.FilialAtual, "IOR.NUMITE", true);
    AbreQueryBSC();
    AbreQueryCSC();
    AbreQueryServicosAdicionais();
    gd_Item->SetDataSet(&dm.qr_Item);
    // the pharmacy panel shows the current item; bound only in pharmacy mode, where the panel is shown (each bound
    // box follows every move of the items)
    static constexpr std::pair<const char*, const char*> kFarmacia[] = {
        {"dbQTDITE", "QTDITE"},       {"dbUNIVEND", "UNIVEND"}, {"dbQTDEMB", "QTDEMB"},
        {"dbEMBALAGEM", "EMBALAGEM"}, {"dbAPLICA", "APLICA"},   {"dbAPLICACAO", "APLICACAO"},
        {"dbREPETE", "REPETE"},       {"dbPeriod2", "PERIOD"},  {"dbDIADUR", "DIADUR"}};
    // A box is bound only if it is found as a TDbEdit and TIPFAR is on. dbPeriod2 is in the table
    // but is a combo box, so this lookup passes it over and it is bound separately below.
    for (auto [nome, campo] : kFarmacia)
        if (auto* e = pnlFarmacia->findChild<TDbEdit*>(QString::fromLatin1(nome)); e && s.TIPFAR)
            e->SetDataField(&dm.qr_Item, campo);
    if (s.TIPFAR)
        dbPeriod2->SetDataField(&dm.qr_Item, "PERIOD");
    gd_Servicos->SetDataSet(&dm.qr_Servicos);
    gd_Parcelas->SetDataSet(&dm.qr_Parcelas);
    gd_Alteracoes->SetDataSet(&dm.qr_Log);
    gd_SrvAdicionais->SetDataSet(&dm.qr_SrvAdicionais);
    HabilitaFarmacia(s.TIPFAR);
    // 4.
    dm.qr_Plano.Close();
    // Keeps only the plans with none of the three categories filled in; FormShow filters the price
    // tables by the same rule. The filter is set before Open, so First already lands on a row that
    // passes it.
    dm.qr_Plano.SetFilter("CATEG1 IS NULL AND CATEG2 IS NULL AND CATEG3 IS NULL");
    dm.qr_Plano.SetFiltered(true);
    dm.qr_Plano.Open();
    dm.qr_Plano.First();
    dm.qu_Serie.Close();
    dm.qu_Serie.Open();
    dm.qr_Estoque.Close();
    dm.qr_Estoque.Open();
    dm.qr_amb.Close();
    dm.qr_amb.Open();
    dm.AbreQueryTarefas("", "", "");
    dm.qr_MultVendedor.Close();
    // The sellers are read by the three keys of the current header, so qr_Pedido has to be open
    // before this point; AbreQueryPedidoSimples is called earlier for that reason.
    dm.qr_MultVendedor.ParamByName("FILPED").SetAsString(Campo(dm.qr_Pedido, "CODFIL"));
    dm.qr_MultVendedor.ParamByName("TIPPED").SetAsString(Campo(dm.qr_Pedido, "TIPPED"));
    dm.qr_MultVendedor.ParamByName("NUMPED").SetAsString(Campo(dm.qr_Pedido, "NUMPED"));
    dm.qr_MultVendedor.Open();
    // The list is given its table first, then the column to show, and is refreshed last so that it
    // picks up both.
    lc_Estoque->SetLookupTable(&dm.qr_Estoque);
    lc_Estoque->Selected().SetText("DESMUL\t20\tEstoque\tF");
    lc_Estoque->Refresh();
    lc_ambiente->SetLookupTable(&dm.qr_amb);
    lc_ambiente->Selected().SetText("DESAMB\t20\tAmbiente\tF");
    lc_ambiente->Refresh();
    // 5.
    if (s.ModuloPedix != "S") {
        lb_Transpor->show();
        cb_Transpor->show();
        dmDominio().CarregaComboPadrao(*cb_Financeira, 46);
        // With no financiers to choose from, caption and box disappear together. The list must be
        // loaded before it is counted.
        const bool vazia = cb_Financeira->count() == 0;
        cb_Financeira->setVisible(!vazia);
        lb_Financeira->setVisible(!vazia);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{lb_Transpor, cb_Transpor, cb_Financeira, lb_Financeira})
            w->hide();
    }
    // 6. Pixel tops of the delivery group; the layout keeps the order, the times follow the setting.
    const bool horario = ConfigLogico("Config", "HorarioEntrega");
    lb_HorarioEntrega->setVisible(horario);
    dt_HORENT->setVisible(horario);
    // 7.
    if (Sessao().PAPHOTO) {
        // The column is taken out before it is put in, so a grid layout that already has it does
        // not end up with two. The position is capped by the number of columns: with 12 columns it
        // is 8, with only 5 it is 5, the end of the list.
        RemoveColunaGrade(gd_Item, "CONCLU");
        IncluiColunaGrade(gd_Item, "CONCLU", "CONCLU\t5\tServiço Concluído\tF",
                          std::min(8, gd_Item->Selected().Count()));
        RemoveColunaGrade(gd_Item, "QTDORI");
        IncluiColunaGrade(gd_Item, "QTDORI", "QTDORI\t10\tQtd. Original\tF", std::min(7, gd_Item->Selected().Count()));
    } else {
        RemoveColunaGrade(gd_Item, "CONCLU");
        RemoveColunaGrade(gd_Item, "QTDORI");
    }
    // 8.
    for (TMappedComboBox* c : {EditFilial, DBFILGUI, cb_FilCli, cb_Filres, DBFILTRA})
        dmDominio().CarregaComboPadrao(*c, 31);
    dmDominio().CarregaComboPadrao(*cbTecnico, 39);
    // Both delivery boxes get the same restricted list: active entries whose TIPENT is one of
    // those named in the condition, which leaves out 4.
    for (TMappedComboBox* c : {cb_Transpor, cb_IorTipent})
        dmDominio().CarregaCombo(*c, 82, " (TIPENT IN ('0','1','2','3','5','6','7')) AND (ENTATI='T') ");
    dmDominio().CarregaComboPadrao(*cbSitTar, 77);
    dmDominio().CarregaComboPadrao(*DBCODVEI, 131);
    dmDominio().CarregaComboPadrao(*DBCODFRE, 129);
    dmDominio().CarregaComboPadrao(*db_SUBTRI, 132);
    db_SUBTRI->setEnabled(true);
    db_SUBTRI->setEditable(false);
    SetControlColor(db_SUBTRI, clBtnFace);
    dmDominio().CarregaComboPadrao(*cb_PERENT, 160);
    // 9.
    EditCodigo->setMaxLength(8);
    edNumBlo->setMaxLength(8);
    // Must follow the loading of the branch lists above, since a value can be selected only when
    // its entry exists. The change also runs the handler from CriaTopo, which sets FilialPedido.
    EditFilial->SetValue(s.FilialAtual);
    Repassando = false;
    // 10. These defaults hold once the screen has been opened.
    {
        // The value in the ini file wins, and the default in the table counts only when the key is
        // absent: FilialReserva is then true and the other four false. The result is written to
        // the configuration, where the rest of the program can read it.
        const TIniFile ini(ObtemArquivoIni());
        for (auto [chave, padrao] :
             std::initializer_list<std::pair<const char*, bool>>{{"FilialReserva", true},
                                                                 {"ControlaAprovacaoCliente", false},
                                                                 {"Tabela", false},
                                                                 {"ConfManual", false},
                                                                 {"TipoPagamento", false}})
            DefineConfig("Config", chave, ini.ReadBool("Config", chave, padrao));
    }
    // 11.
    Precos.FilialPrecoTela = filPre;
    Precos.CodigoPrecoTela = codPre;
    EnviarEntrega = Campo(dm.qr_CFG, "ENVIAR_ENTREGA");
    SepararEntrega = Campo(dm.qr_CFG, "SEPARAR_ENTREGA");
    MarcaSugestao = MarcaValidade = MarcaPlano = false;
    // 12.
    TitulosColunasPlano();
    // 13. DBTOTQTDITE stands in the layout cell of qtdItems.
    // 14.
    LeProdutoPadraoTinta();
    TiposEntrega = CarregaTiposEntrega(dm.Conexao());
    EscreveLogPedido("FormCreate", "2");
}

// A title lives in two places, the grid's column line and the field's label, and both are changed
// here. The field name is compared without regard to case, the rest of the line is kept, and an
// unknown field changes nothing. The caller must run ApplySelected afterwards for the grid to take
// up the new line.
void TfrmPedix::DefineTituloColuna(const std::string& pCampo, const std::string& pTitulo) {
    TStringList& linhas = gd_Item->Selected();
    for (int i = 0; i < linhas.Count(); ++i) {
        TColumnLine linha = TColumnLine::Parse(linhas[i]);
        if (SameText(linha.FieldName, pCampo)) {
            linha.Title = pTitulo;
            linhas.SetStrings(i, linha.Text());
        }
    }
    if (TField* f = Dm().qr_Item.FindField(pCampo))
        f->SetDisplayLabel(pTitulo);
}

// Qt sends this event again when a hidden or minimised window returns, so the flag limits FormShow
// to the first time. It is set before the call, so a show event raised during FormShow does not
// start it again. Showing the same object after FormClose does not reopen the sets closed there.
void TfrmPedix::showEvent(QShowEvent* pEvento) {
    QWidget::showEvent(pEvento);
    if (!mostrado_) {
        mostrado_ = true;
        RunGuarded([this] { FormShow(); });
    }
}

// Brings the screen to its idle state with the current configuration. It relies on FormCreate for
// the open queries and loaded lists, and it ends by building the save menu from the final report
// list.
void TfrmPedix::FormShow() {
    EscreveLogPedido("FormShow", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = Dm();
    // 1.
    HabilitaCor(true);
    // Idle state: nothing is being edited, so new, search and number are open, and save and undo
    // are closed.
    HabilitaDados(false, false);
    CarregaObservacaoPadrao();
    if (s.TIPFAR)
        pnlFarmacia->show();
    // 2.
    dm.qr_Item.DisableControls();
    // The same field is shown under two titles, "Lote" when VLDESTEXT is on and "Num. Externo"
    // otherwise. The dataset's controls are off during the change, and ApplySelected then makes
    // the grid read its columns again.
    DefineTituloColuna("NUMFOR", Sessao().VLDESTEXT ? "Lote" : "Num. Externo");
    dm.qr_Item.EnableControls();
    gd_Item->ApplySelected();
    // 3.
    if (!dm.qr_CFG.Active())
        dm.qr_CFG.Open();
    EditFilial->setEnabled(s.Permitido(Permissao::OrcamentoOutraFilial));
    HabilitaColunas();
    dm.qr_Esp.Close();
    dm.qr_Esp.Open();
    lb_spc->hide();
    // 4.
    const bool placa = Campo(dm.qr_CFG, "USA_PLACA_ORCAMENTO") != "F";
    // Only an explicit "F" closes the plate and mileage boxes, so a blank setting leaves them
    // open. SUGERE_SERVICOS below works the other way round: only "T" turns it on.
    for (QLineEdit* e : {ed_Placas, ed_KmAtu}) {
        e->setEnabled(placa);
        SetControlColor(e, placa ? clWindow : clBtnFace);
    }
    // 5.
    UsaServicos = Campo(dm.qr_CFG, "SUGERE_SERVICOS") == "T";
    sp_Servicos->setVisible(UsaServicos);
    pn_Servicos->setVisible(UsaServicos);
    gbServicos->setVisible(UsaServicos);
    gb_Adiantamento->setVisible(Sessao().PAPHOTO);
    // 6.
    dm.qr_TabPre.Close();
    dm.qr_TabPre.ParamByName("CODFIL").SetAsString(s.FilialAtual);
    dm.qr_TabPre.SetFilter("(CATEG1 IS NULL) AND (CATEG2 IS NULL) AND (CATEG3 IS NULL)");
    dm.qr_TabPre.SetFiltered(true);
    dm.qr_TabPre.Open();
    // The list holds descriptions only, without codes, so later lookups go by the exact text. If
    // two tables share a description, findText selects the first of them.
    cb_TabPre->clear();
    for (dm.qr_TabPre.First(); !dm.qr_TabPre.Eof(); dm.qr_TabPre.Next())
        cb_TabPre->addItem(QString::fromStdString(dm.qr_TabPre.FieldByName("DESPRE").AsString()));
    // 7.
    DigitacaoAtacado = Campo(dm.qr_fil, "DIGITACAO_ATACADO");
    gbnfp->show();
    dm.qr_UsoGeral.Close();
    dm.qr_UsoGeral2.Close();
    // 8.
    std::string descricao;
    Precos.TabelaPrecos(ConfigTexto("Preco", "FilialPreco"), ConfigTexto("Preco", "CodigoPreco"), descricao);
    // findText gives -1 when the configured table is not in the filtered list, and the box then
    // shows no table. Selecting by code does not raise activated, so DoAlteraTabela is called
    // explicitly two lines below.
    cb_TabPre->setCurrentIndex(cb_TabPre->findText(QString::fromStdString(descricao)));
    Precos.CodigoTabelaMostrada = ConfigTexto("Preco", "CodigoPreco");
    DoAlteraTabela(false);
    // The box opens only when HabilitaDados enters editing and the user has the permission
    // AlterarTabelaPreco.
    cb_TabPre->setEnabled(false);
    lbTotal->clear();
    if (TField* f = dm.qr_Item.FindField("ISEICM"))
        f->SetVisible(false);
    // 9.
    QAction* personaliza = ItemMenu("mnDavConfiguravel");
    // The printing entries keep their report folder only if the session issues non-fiscal DAVs and
    // the main menu has mnDavConfiguravel visible. If either is lacking, or there is no main menu,
    // their folders are replaced. This must happen before AtualizaMenu, which works from the
    // finished list.
    if (!(s.EmiteDavNaoFiscal && personaliza && personaliza->isVisible())) {
        TStringList& lista = PopupMenuPrincipal->RBList;
        for (int i = 0; i < lista.Count(); ++i) {
            const std::string nome = lista.Names(i);
            if (nome == "MenuItemSalvaDAVImprime" || nome == "MenuItemSomenteImprimirDAV" ||
                nome == "MenuItemSalvaDAVOSImprime" || nome == "MenuItemSomenteImprimirDAVOS")
                lista.SetStrings(i, nome + "=\\DIRETORIOINVALIDO");
        }
    }
    PopupMenuPrincipal->DataSet = &dm.qr_CFG;
    PopupMenuPrincipal->AtualizaMenu();
    EscreveLogPedido("FormShow", "2");
}

// Pending means that the header or the items are open and either in editing or holding changes not
// yet applied. FormCloseQuery uses it twice: to decide whether to ask, and after the save to find
// out whether the save went through.
bool TfrmPedix::ItemPendente() {
    TdmPedix& dm = Dm();
    for (TDataSet* d : {static_cast<TDataSet*>(&dm.qr_Pedido), static_cast<TDataSet*>(&dm.qr_Item)})
        if (d->Active() && (IsEditing(*d) || d->UpdatesPending()))
            return true;
    return false;
}

// Decides whether the window may close. Text left in the reference box refuses the first attempt
// and is only cleared: with "123" in the box and nothing pending, one close empties it and the
// next one closes. If changes are pending, the answer to the question replaces that refusal.
bool TfrmPedix::FormCloseQuery() {
    // 1.
    EscreveLogPedido("FormCloseQuey", "Fechando Form?");
    bool podeFechar = true;
    // 2.
    if (!Trim(edReferencia->text().toStdString()).empty()) {
        edReferencia->clear();
        podeFechar = false;
    }
    // 3.
    if (ItemPendente() && btnOk->isEnabled()) {
        EscreveLogPedido("FormCloseQuey", "Perguntando ao usuário");
        // Yes saves and closes only if nothing is left pending; No closes without saving; any
        // other answer keeps the DAV open. The question comes up only while btnOk is enabled, that
        // is, when a save is possible.
        const int resposta =
            ExibeMensagem("Foram alterados dados do pedido. Deseja gravar as alterações antes de sair da tela?",
                          "Aviso", TTipoMensagem::SimNaoCancela);
        Fichario->setCurrentWidget(FichaItens);
        if (resposta == idYes) {
            EscreveLogPedido("FormCloseQuey", "Usuário solicitou Fechamento.");
            btnOkClick();
            EscreveLogPedido("BtnDesfaz", "****** FECHOU ******");
            // A save that refused leaves changes pending: the DAV stays open so they are not lost.
            podeFechar = !ItemPendente();
        } else if (resposta == idNo) {
            EscreveLogPedido("FormCloseQuey", "Usuário CANCELOU Fechamento, pedido continua aberto.");
            update();
            podeFechar = true;
        } else {
            podeFechar = false;
        }
        if (podeFechar) {
            // The notes are emptied only once closing is certain, so after Cancel or a refused
            // save the user still finds the typed text.
            meObs->clear();
            meObsOrc->clear();
        }
    }
    return podeFechar;
}

void TfrmPedix::closeEvent(QCloseEvent* pEvento) {
    // Starts as false, so if the question ends in an error that RunGuarded absorbs, the window
    // stays open. The closing work runs in its own guard after the decision, and the event is
    // accepted afterwards.
    bool pode = false;
    RunGuarded([&] { pode = FormCloseQuery(); });
    if (!pode) {
        pEvento->ignore();
        return;
    }
    RunGuarded([this] { FormClose(); });
    pEvento->accept();
}

void TfrmPedix::FormClose() {
    EscreveLogPedido("FormClose", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = Dm();
    // 1.
    lb_spc->hide();
    // Restores the price table noted by FormCreate, whatever was chosen while the screen was open.
    DefineConfig("Preco", "FilialPreco", Precos.FilialPrecoTela);
    DefineConfig("Preco", "CodigoPreco", Precos.CodigoPrecoTela);
    // 2.
    if (s.TelaPedix) {
        // Clearing the pointer first makes this block run once per registration: a second
        // FormClose finds null and skips it.
        s.TelaPedix = nullptr;
        // HabilitaDados disables this menu entry during editing. A DAV closed with the answer No
        // may still be in that state, so the entry has to be opened again here.
        if (QAction* config = ItemMenu("mnConfiguracoes"))
            config->setEnabled(true);
        DefineProdutoAtual("");
        DefineParceiroAtual("", "");
        // Once qr_CFG is closed, HabilitaDados returns early and meObsExit no longer checks the
        // text. Header and items are not closed here.
        for (TDataSet* d : std::initializer_list<TDataSet*>{&dm.qr_Estoque, &dm.qr_amb, &dm.qr_CFG, &dm.qr_Servicos,
                                                            &dm.qr_TabPre, &dm.qr_fil})
            d->Close();
    }
    // 3.
    GravaObservacaoPadrao();
    EscreveLogPedido("FormClose", "2");
}

// Gives null both when there is no main menu and when the menu has no such component, so callers
// test the result before using it.
QAction* TfrmPedix::ItemMenu(const char* pNome) const {
    TfrmMenu* menu = frmMenu();
    return menu ? menu->Componente(pNome) : nullptr;
}

// An entry that cannot be found counts as not checked.
bool TfrmPedix::MenuMarcado(const char* pNome) const {
    QAction* item = ItemMenu(pNome);
    return item && item->isChecked();
}

// The one place that switches the screen between idle and editing. pSomenteLeitura matters only in
// editing: the DAV is then open for viewing with its fields locked. The order is buttons, locking
// of the pages, exceptions for single controls, and focus last.
void TfrmPedix::HabilitaDados(bool pEditando, bool pSomenteLeitura) {
    EscreveLogPedido("HabilitaDados", "1");
    TSessao& s = Sessao();
    TdmPedix& dm = Dm();
    const bool ocioso = !pEditando;
    lbTotal->setVisible(ocioso);
    // The total is for the idle screen; it is brought to the front there and sent behind its
    // neighbours during editing.
    ocioso ? lbTotal->raise() : lbTotal->lower();
    EditFilial->setEnabled(ocioso && s.Permitido(Permissao::OrcamentoOutraFilial));
    for (QWidget* w : std::initializer_list<QWidget*>{EditCodigo, edNumBlo, BtnNovo})
        w->setEnabled(ocioso);
    btnBusca->setEnabled(ocioso && s.Permitido(Permissao::BuscarCopiarOrcamento));
    // With a single kind of DAV there is nothing to choose, so the box stays closed.
    cbTipOrc->setEnabled(ocioso && cbTipOrc->count() > 1);
    // HabilitaOpcoesMenuSalvar is called only in editing, because && stops at a false left side.
    // If it returns false, saving stays closed even though a DAV is open.
    btnOk->setEnabled(pEditando && HabilitaOpcoesMenuSalvar(false));
    for (QWidget* w : std::initializer_list<QWidget*>{BtnDesfaz, BtnRef, BtnInserir, BtnCancela, BtnSugPro, pgEndereco,
                                                      ts_Alteracoes, edReferencia})
        w->setEnabled(pEditando);
    btnCopia->setEnabled(pEditando && s.Permitido(Permissao::BuscarCopiarOrcamento) && !PedidoBonus);
    // The result is 1 only for editing without read-only: (true, false) gives 1, (true, true)
    // gives 0, and an idle screen gives 0 whatever the second argument is.
    const int destrava = pEditando && !pSomenteLeitura ? 1 : 0;
    for (QWidget* w : std::initializer_list<QWidget*>{FichaItens, FichaDados, FichaOutros, grbCliente, FichaParcelas,
                                                      ts_SrvAdicionais})
        TravaControles(w, destrava);
    // What follows needs the configuration. With qr_CFG closed the method stops here, with buttons
    // and locks already set but grid, pages and focus untouched.
    if (!dm.qr_CFG.Active()) {
        EscreveLogPedido("HabilitaDados", "2");
        return;
    }
    const bool placa = Campo(dm.qr_CFG, "USA_PLACA_ORCAMENTO") != "F";
    // Comes after TravaControles so that the configured rule has the last word on these two boxes.
    // They are still unreachable on an idle screen, because pgEndereco, which contains them, is
    // disabled then.
    for (QLineEdit* e : {ed_Placas, ed_KmAtu}) {
        e->setEnabled(placa);
        SetControlColor(e, placa ? clWindow : clBtnFace);
    }
    // Qt takes the focus away from a widget that is being disabled. The grid's events are off
    // meanwhile, so this change of state is not handled as if the user had left the grid.
    gd_Item->SetEventsEnabled(false);
    gd_Item->setEnabled(pEditando);
    gd_Item->SetEventsEnabled(true);
    // In read-only mode the grid stays enabled, so the user can still move through the items
    // without changing them.
    gd_Item->SetReadOnly(pSomenteLeitura);
    gd_Item->AllowInsert = pEditando;
    cb_TabPre->setEnabled(pEditando && s.Permitido(Permissao::AlterarTabelaPreco));
    IMGPRO->clear();
    if (dm.qr_Item.Active()) {
        const std::string figura = pegaImagem(Campo(dm.qr_Item, "FILMAT"), Campo(dm.qr_Item, "CODMAT"));
        if (!figura.empty() && FileExists(figura))
            IMGPRO->setPixmap(QPixmap(QString::fromStdString(figura)));
    }
    // The first pages are brought forward before the focus is set, because a control on a hidden
    // page could not take it.
    Fichario->setCurrentWidget(FichaItens);
    pgEndereco->setCurrentWidget(FichaDestino);
    // While Repassando is on, the focus is left where it is. Otherwise editing starts in the
    // reference box, or in the grid if that box cannot take the focus. An idle screen goes to
    // edNumBlo in pharmacy mode when possible, and else to EditCodigo.
    if (!Repassando) {
        if (pEditando)
            (CanFocus(edReferencia) ? static_cast<QWidget*>(edReferencia) : static_cast<QWidget*>(gd_Item))->setFocus();
        else
            (CanFocus(edNumBlo) && s.TIPFAR ? edNumBlo : EditCodigo)->setFocus();
    }
    if (QAction* config = ItemMenu("mnConfiguracoes"))
        config->setEnabled(ocioso);
    FlagPed->setVisible(pEditando);
    if (ocioso) {
        // Going idle drops a header edit still open inside a transaction, so its unsaved values do
        // not reach the next DAV.
        if (IsEditing(dm.qr_Pedido) && dm.Conexao().InTransaction())
            dm.qr_Pedido.Cancel();
        DefineProdutoAtual("");
        DefineParceiroAtual("", "");
    }
    MemoriaF3 = nullptr;
    if (Repassando)
        frmParceiro().MostraEnderecos();
    EscreveLogPedido("HabilitaDados", "2");
}

// Shows the current item's name and picture. A picture passed in pFigura takes precedence;
// otherwise it is looked up by the item's two keys, and without both keys there is none.
void TfrmPedix::Banner(const std::string& pFigura) {
    EscreveLogPedido("Banner", "1");
    TDataSet& item = Dm().qr_Item;
    const std::string desmat = Trim(Campo(item, "DESMAT")), espmat = Trim(Campo(item, "ESPMAT"));
    const std::string nomitdiv = Trim(Campo(item, "NOMITDIV")), nomitsub = Trim(Campo(item, "NOMITSUB"));
    const std::string codcor = Trim(Campo(item, "CODCOR")), codtam = Trim(Campo(item, "CODTAM"));
    std::string texto = desmat;
    // A code counts as filled unless it is blank or a number equal to zero. "000" gives 0 and adds
    // nothing, "03" counts, and a code with letters such as "A1" falls back to the default 1 and
    // counts too. "Camisa" with colour "Azul" and code "03" therefore reads "Camisa - Azul", with
    // code "000" just "Camisa".
    const auto naoZero = [](const std::string& c) { return !c.empty() && StrToIntDef(c, 1) != 0; };
    if (!nomitdiv.empty() && naoZero(codcor))
        texto += " - " + nomitdiv;
    if (!nomitsub.empty() && naoZero(codtam))
        texto += " - " + nomitsub;
    if (!espmat.empty())
        texto += "\r\n" + espmat;
    // With no item, or one without any text, the banner shows the configured message instead.
    lb_Produto->setText(QString::fromStdString(texto.empty() ? ConfigTexto("Banner", "Mensagem") : texto));
    std::string figura = pFigura;
    const std::string filmat = Campo(item, "FILMAT"), codmat = Campo(item, "CODMAT");
    if (figura.empty() && !filmat.empty() && !codmat.empty())
        figura = pegaImagem(filmat, codmat);
    // The file is read only when the path changes, so moving between items with the same picture
    // costs nothing. The path is remembered even if the file is missing. While SuspendeImagem is
    // on, UltimaImagem is left alone, so the next call after it ends loads the right picture.
    if (!SuspendeImagem && figura != UltimaImagem) {
        UltimaImagem = figura;
        if (!figura.empty() && FileExists(figura))
            IMGPRO->setPixmap(QPixmap(QString::fromStdString(figura)));
        else
            IMGPRO->clear();
    }
    EscreveLogPedido("Banner", "2");
}

// A text that fails CheckTamanhoObs brings the focus back to the box. The check is skipped once
// qr_CFG is closed, so leaving the box during closing does not hold the user there.
void TfrmPedix::meObsExit() {
    EscreveLogPedido("meObsExit", "1");
    if (Dm().qr_CFG.Active() && !CheckTamanhoObs(meObs) && CanFocus(meObs))
        meObs->setFocus();
    EscreveLogPedido("meObsExit", "2");
}

// Works like meObsExit for the other observation, but does not depend on qr_CFG being open.
void TfrmPedix::meObsOrcExit() {
    EscreveLogPedido("meObsOrcExit", "1");
    if (!CheckTamanhoObs(meObsOrc) && CanFocus(meObsOrc))
        meObsOrc->setFocus();
    EscreveLogPedido("meObsOrcExit", "2");
}

// Makes the DAV screen and the profitability form, with its data module, available under their
// class names. The data module is not a window, so it is wrapped in TModuloDados and registered
// with a factory, whose unique_ptr makes the caller the owner.
void RegistraTelaPedix() {
    RegistraJanela<TfrmPedix>("TfrmPedix");
    RegistraFormulario("TdmLucratividade", [] { return std::make_unique<TModuloDados<TdmLucratividade>>(); });
    RegistraJanela<TfrmLucratividade>("TfrmLucratividade");
}
