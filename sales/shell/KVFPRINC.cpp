/*
 * Runs the main window of the sales program: it builds menus, bars, tree menu and MDI area, then
 * drives the session through login, user change and closing. The first activation starts the login
 * loop in IniciaSessao, which on success loads the settings into the session and the menu items.
 * Commands from the menus and the tree end in named actions, found by object name through
 * Componente. The check marks of those actions double as storage for many settings, so the reading
 * methods fill them and the GravaIni methods write them back. GravaIniGeral comes last when
 * saving, since it closes the child windows and hands the finished ini file to the database.
 */
#include "sales/shell/KVFPRINC.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MdiHelpers.h"
#include "platform/ui/QtText.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowsColor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/foundation/KVUIniBanco.h"
#include "sales/foundation/KVUMensagem.h"
#include "sales/foundation/KVUPermissoes.h"
#include "sales/foundation/KVUTipoMensagem.h"
#include "sales/shell/BIObject.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/KVFCONFI.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/ui/ExportaGrade.h"
#include "sales/ui/ImagensCompartilhadas.h"
#include "sales/ui/ServicosPesquisa.h"
#include "shared/log/KVULogErro.h"
#include "shared/system/KVUIdentidadePrograma.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <filesystem>

#include <unistd.h>

namespace {

// The single slot behind frmMenu. The constructor fills it and the destructor clears it if it
// still points to the same window.
TfrmMenu*& Atual() {
    static TfrmMenu* atual = nullptr;
    return atual;
}

// Colours in the order ColorFromBgr expects: the first paints the selected tree entry, the other
// two are the panel colours that AplicaTemaMenu chooses between.
constexpr unsigned kCorSelecionado = 16631739;
constexpr unsigned kCorClaro = 14734018;
constexpr unsigned kCorEscuro = 13284249;
// The tree panel leaves this much of the window's height to the frame.
constexpr int kMargemMenu = 155;
// Pixels the tree panel gains or loses at each repaint in ExpandeMenu and RecolheMenu; a smaller
// step means more repaints and a slower movement.
constexpr int kPassoMenu = 50;
// Where the tree entry's number is kept on its node.
constexpr int kPapelEntrada = Qt::UserRole + 1;

TIniFile IniPrograma() {
    return TIniFile(ObtemArquivoIni());
}

// A name starting with the path delimiter is taken as a full path; any other is looked for beside
// the executable. An empty name gives an empty path, which callers read as no logo.
std::string CaminhoLogo() {
    const std::string& nome = TfrmMenu::ArquivoLogo();
    if (nome.empty())
        return {};
    return nome[0] == PathDelim ? nome : ExecutableDirectory() + nome;
}

// What the search dialogs take of the login and of the open main window.
class TServicosPesquisaMenu final : public IServicosPesquisa {
public:
    std::string ApelidoUsuario() override {
        // Called for its check alone: without a main window the request fails with an exception
        // instead of returning a name from an empty session.
        Janela();
        return Sessao().UsuarioApelido;
    }
    void CadastroParceiro() override { Janela().acParceiroExecute(); }
    void AjudaTeclas() override { Janela().MostraModal("TFormTeclas"); }

private:
    static TfrmMenu& Janela() {
        if (!frmMenu())
            throw Exception("Janela principal não aberta.");
        return *frmMenu();
    }
};

} // namespace

IServicosPesquisa& ServicosPesquisaMenu() {
    static TServicosPesquisaMenu servicos;
    return servicos;
}

void TAreaMdi::paintEvent(QPaintEvent* pEvento) {
    QMdiArea::paintEvent(pEvento);
    // A null pixmap has width 0, so clearing Imagem is enough to remove the picture.
    if (Imagem.width() <= 0 || Imagem.height() <= 0)
        return;
    QPainter p(viewport());
    // Aligned to the top right corner: a 300 pixel picture in a 1000 pixel viewport starts at x
    // 700. A picture wider than the viewport gets a negative x and loses its left side.
    p.drawPixmap(viewport()->width() - Imagem.width(), 0, Imagem);
}

TfrmMenu* frmMenu() {
    return Atual();
}

// Starts with the default file and is replaced by LeIniGeral. The window's constructor reads it
// once for the background, so the settings have to be read before the window is created for the
// user's logo to appear there.
std::string& TfrmMenu::ArquivoLogo() {
    static std::string logo = "Korvelw.bmp";
    return logo;
}

TfrmMenu::TfrmMenu() {
    // Registered before the parts are built, so code that runs during construction already gets
    // this window from frmMenu.
    Atual() = this;
    setObjectName("frmMenu");
    const std::string titulo = IdentidadeVendalo().Titulo;
    setWindowTitle(ToQString(titulo));
    setContextMenuPolicy(Qt::NoContextMenu);

    auto* centro = new QWidget(this);
    centro->setObjectName("pnCentro");
    auto* layout = new QVBoxLayout(centro);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(centro);

    // The order matters: CriaLayoutNovo hangs the Preferencias and pm_MenuConsulta menus on its
    // own buttons, so the menus have to exist by then.
    CriaAcoes();
    LigaComandosTelas();
    CriaMenus();
    CriaMenuConsulta();
    CriaBarras();
    CriaLayoutNovo();
    CriaBarraStatus();

    TBDock1 = new QWidget(centro);
    TBDock1->setObjectName("TBDock1");
    auto* linhaLink = new QHBoxLayout(TBDock1);
    linhaLink->setContentsMargins(4, 2, 8, 2);
    linhaLink->addStretch();
    lb_link = new QLabel(QString::fromUtf8("Novidades"), TBDock1);
    lb_link->setObjectName("lb_link");
    lb_link->setToolTip(QString::fromUtf8("Novidades da versão"));
    lb_link->setStyleSheet("color: blue; text-decoration: underline;");
    lb_link->setCursor(Qt::PointingHandCursor);
    lb_link->installEventFilter(this);
    linhaLink->addWidget(lb_link);

    Area = new TAreaMdi(centro);
    Area->setObjectName("Area");
    SetMainMdiArea(Area);
    layout->addWidget(pn_layoutTopo);
    layout->addWidget(TBDock1);
    layout->addWidget(Area, 1);
    // The tree panel is a child of the centre but not part of its layout, so it floats over the
    // MDI area; PosicionaControles places it by hand.
    pn_menu->setParent(centro);
    pn_menu->hide();

    // the first day of the month and today, the other screens' default date filters
    int ano = 0, mes = 0, dia = 0;
    // On 17 May this stores 1 May as PrimeiroDiaMes and 17 May as DataInicial.
    DecodeDate(Date(), ano, mes, dia);
    Sessao().PrimeiroDiaMes = EncodeDate(ano, mes, 1);
    Sessao().DataInicial = Date();

    // the frame's own picture, unless the logo file of the settings replaces it
    ImagemFundo = LogoPrograma();
    const std::string logo = CaminhoLogo();
    // A missing or unreadable logo file keeps the program's own picture: the pixmap is tested for
    // null before it replaces anything.
    if (!logo.empty() && FileExists(logo)) {
        QPixmap arquivo(ToQString(logo));
        if (!arquivo.isNull()) {
            ImagemFundo = arquivo;
            Area->setBackground(palette().brush(QPalette::Dark));
        }
    }
    Area->Imagem = ImagemFundo;
    DBGeral.Close();
    // the screen's size first: without a window manager the maximised state alone leaves the window small
    if (QScreen* tela = screen())
        setGeometry(tela->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // From here on closeEvent asks its question and saves the session; before this point it
    // accepts the request at once.
    criando_ = false;
}

// The shared pointers are cleared just when they still refer to this window, so destroying an
// older window does not unregister a newer one.
TfrmMenu::~TfrmMenu() {
    if (MainMdiArea() == Area)
        SetMainMdiArea(nullptr);
    if (Atual() == this)
        Atual() = nullptr;
}

void TfrmMenu::CriaLayoutNovo() {
    pn_layoutTopo = new QWidget(this);
    pn_layoutTopo->setObjectName("pn_layoutTopo");
    pn_layoutTopo->setFixedHeight(48);
    ImgEsquerda = new QLabel(pn_layoutTopo);
    ImgEsquerda->setObjectName("ImgEsquerda");
    ImgEsquerda->setGeometry(0, 0, 260, 48);
    ImgDireita = new QLabel(pn_layoutTopo);
    ImgDireita->setObjectName("ImgDireita");
    ImgDireita->setScaledContents(true);
    // All four buttons start at the same place. PosicionaControles moves bt_site and bt_link to
    // the right edge, while ImgMenuCom and ImgMenuSem stay on top of each other and take turns
    // being visible.
    auto botao = [this](const char* pNome, const QString& pDica) {
        auto* b = new QToolButton(pn_layoutTopo);
        b->setObjectName(pNome);
        b->setToolTip(pDica);
        b->setAutoRaise(true);
        b->setIconSize(QSize(36, 36));
        b->setGeometry(6, 4, 40, 40);
        return b;
    };
    ImgMenuCom = botao("ImgMenuCom", QString::fromUtf8("Menu"));
    ImgMenuSem = botao("ImgMenuSem", QString::fromUtf8("Fechar o menu"));
    ImgMenuSem->hide();
    bt_site = botao("bt_site", QString());
    bt_link = botao("bt_link", QString());
    bt_site->setText("www");
    bt_link->setText("?");
    lb_site = new QLabel(QString::fromUtf8("Site"), pn_layoutTopo);
    lb_site->setObjectName("lb_site");
    // Shown by eventFilter while the pointer is over the button next to it.
    lb_site->hide();
    lb_link2 = new QLabel(QString::fromUtf8("Novidades"), pn_layoutTopo);
    lb_link2->setObjectName("lb_link2");
    lb_link2->hide();
    bt_site->installEventFilter(this);
    bt_link->installEventFilter(this);
    connect(ImgMenuCom, &QToolButton::clicked, this, [this] { RunGuarded([this] { ImgMenuComClick(); }); });
    connect(ImgMenuSem, &QToolButton::clicked, this, [this] { RunGuarded([this] { RecolheMenu(); }); });
    connect(bt_site, &QToolButton::clicked, this, [this] {
        RunGuarded([] { OpenDocument(IniPrograma().ReadString("Links", "Site", "https://www.korvel.com.br/")); });
    });
    connect(bt_link, &QToolButton::clicked, this, [this] {
        RunGuarded([] {
            AbreDocumentoLiberacao(IniPrograma().ReadString("Links", "Novidades", "https://wiki.korvel.com.br/"));
        });
    });

    pn_menu = new QFrame(this);
    pn_menu->setObjectName("pn_menu");
    pn_menu->setAutoFillBackground(true);
    pn_menu->setFrameShape(QFrame::StyledPanel);
    auto* coluna = new QVBoxLayout(pn_menu);
    coluna->setContentsMargins(2, 2, 2, 2);
    Image1 = new QLabel(pn_menu);
    Image1->setObjectName("Image1");
    Image1->setFixedHeight(120);
    Image1->setScaledContents(true);
    pn_sub = new QFrame(pn_menu);
    pn_sub->setObjectName("pn_sub");
    pn_sub->setAutoFillBackground(true);
    auto* sub = new QVBoxLayout(pn_sub);
    sub->setContentsMargins(0, 0, 0, 0);
    TreeMenu = new QTreeWidget(pn_sub);
    TreeMenu->setObjectName("TreeMenu");
    TreeMenu->setHeaderHidden(true);
    TreeMenu->setRootIsDecorated(false);
    TreeMenu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeMenu->setIconSize(QSize(16, 16));
    const QColor selecionado = ColorFromBgr(kCorSelecionado);
    TreeMenu->setStyleSheet(
        QString("QTreeView::item:selected { background: %1; color: black; }").arg(selecionado.name()));
    TreeMenu->installEventFilter(this);
    sub->addWidget(TreeMenu);
    pnl_consultas = new QFrame(pn_menu);
    pnl_consultas->setObjectName("pnl_consultas");
    pnl_consultas->setAutoFillBackground(true);
    auto* consultas = new QVBoxLayout(pnl_consultas);
    consultas->setContentsMargins(0, 0, 0, 0);
    auto* barraPref = new QToolBar(pnl_consultas);
    barraPref->setObjectName("tbPreferencias");
    QAction* pref = barraPref->addAction(QString::fromUtf8("Preferê&ncias"));
    pref->setObjectName("btPreferencias");
    pref->setToolTip(QString::fromUtf8("Ajusta o Korvel Pedix"));
    pref->setMenu(Preferencias);
    auto* barraCons = new QToolBar(pnl_consultas);
    barraCons->setObjectName("tbConsultas");
    tbConsultas = barraCons;
    QAction* cons = barraCons->addAction(QString::fromUtf8("Consultas"));
    cons->setObjectName("btConsultas");
    cons->setMenu(pm_MenuConsulta);
    consultas->addWidget(barraPref);
    consultas->addWidget(barraCons);
    coluna->addWidget(Image1);
    coluna->addWidget(pn_sub, 1);
    coluna->addWidget(pnl_consultas);

    // Selecting and running are separate: a change of the current entry just records its command
    // in nomeArvore_, and a click or the Enter key runs it through ExecutaNoArvore.
    connect(TreeMenu, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pNo) { RunGuarded([this, pNo] { SelecionaNoArvore(pNo); }); });
    // auto-expand: a click on a heading opens its entries, also on the heading already selected
    connect(TreeMenu, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* pNo) {
        // Handled on the click because currentItemChanged is not emitted for the entry that is
        // already current.
        if (pNo && pNo->childCount() > 0)
            pNo->setExpanded(true);
        RunGuarded([this] { ExecutaNoArvore(); });
    });
}

void TfrmMenu::CriaBarraStatus() {
    const char* nomes[] = {"pnCaps", "pnNum",     "pnOver",    "pnScr",    "pnDate", "pnComputer",
                           "pnFil",  "pnUsuario", "pnEmpresa", "pnVersao", "pnHint"};
    for (const char* nome : nomes) {
        auto* painel = new QLabel(statusBar());
        painel->setObjectName(nome);
        painel->setFrameShape(QFrame::Panel);
        painel->setFrameShadow(QFrame::Sunken);
        // The hint panel has stretch 1 and takes the width left by the others, which keep the size
        // of their text.
        statusBar()->addWidget(painel, std::string(nome) == "pnHint" ? 1 : 0);
        Paineis[nome] = painel;
    }
    Paineis["pnOver"]->setText("INS");
    Paineis["pnComputer"]->setText(QSysInfo::machineHostName());
    Paineis["pnFil"]->setText(QString::fromUtf8("Unidade"));
    Paineis["pnUsuario"]->setText(QString::fromUtf8("Usuário"));
    Paineis["pnEmpresa"]->setText(QString::fromUtf8("Empresa"));
    auto* relogio = new QTimer(this);
    auto mostraHora = [this] {
        Paineis["pnDate"]->setText(QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"));
    };
    // Called once by hand because the timer's first tick comes a second later and the panel would
    // be blank until then.
    mostraHora();
    connect(relogio, &QTimer::timeout, this, mostraHora);
    relogio->start(1000);
}

QAction* TfrmMenu::Componente(const std::string& pNome) const {
    if (pNome.empty())
        return nullptr;
    // Searches all descendants of the window by object name and gives null when there is none.
    // Several callers use the result without a test, so an item named in the configuration tables
    // must exist as an action with exactly that name.
    return findChild<QAction*>(ToQString(pNome));
}

// Each tool bar with the menu item whose check mark decides whether it is visible; AtualizaBarras
// applies that relation.
std::vector<std::pair<QToolBar*, QAction*>> TfrmMenu::Barras() const {
    return {{TBParceiro, mn_parceiro},
            {TBProduto, mn_produto},
            {TBPedix, mn_pedix},
            {TBVendas, mn_ven},
            {TBGeral, mn_geral}};
}

void TfrmMenu::DefineComando(const std::string& pNome, std::function<void()> pAcao) {
    // A second definition under the same name replaces the first.
    comandos_[pNome] = std::move(pAcao);
}

void TfrmMenu::ExecutaComando(const std::string& pNome) {
    RunGuarded([this, pNome] {
        // Registered commands are looked up before the built-in names below, so DefineComando can
        // also override one of those. An entry holding an empty function falls through to the
        // built-in names.
        if (auto c = comandos_.find(pNome); c != comandos_.end() && c->second) {
            c->second();
            return;
        }
        if (pNome == "ac_PadraoClaro")
            AplicaTemaMenu(true);
        else if (pNome == "ac_PadraoEscuro")
            AplicaTemaMenu(false);
        else if (pNome == "acFechar") {
            // The session is still marked as connected after this, so TrocadeUsuarioClick goes on
            // to save the settings; GravaIniGeral reopens the connection for its own work and
            // closes it again.
            DBGeral.Close();
            TrocadeUsuarioClick();
        } else if (pNome == "AlterarMenu1") {
            for (QMdiSubWindow* w : Area->subWindowList())
                w->showMinimized();
            AlternaLayoutMenu();
        } else if (pNome == "MenuParceirosCadastro") {
            if (QAction* a = Componente("acParceiro"))
                a->trigger();
        } else if (pNome == "AjudadoKorvelPedix1")
            AjudaClick();
        else if (pNome == "TeclasRpidas1")
            MostraModal("TFormTeclas");
        else if (pNome == "miSobre")
            MostraModal("TfrmSobre");
        else if (pNome == "Conteudo1" || pNome == "Procurarpor1" || pNome == "Comousar1" || pNome == "Listar1")
            return; // items without a command
        else if (pNome == "Recortar1" || pNome == "Copiar1" || pNome == "Colar1" || pNome == "Apagar1" ||
                 pNome == "SelecionarTudo1")
            Edicao(pNome);
        else if (pNome == "Cascata1")
            Area->cascadeSubWindows();
        else if (pNome == "OrganizarIcones1") {
            // Lines the minimised windows up along the bottom edge from the left: with widths of
            // 160 they land at x 0, 160 and 320. Windows that are not minimised keep their place.
            int x = 0;
            for (QMdiSubWindow* w : Area->subWindowList())
                if (w->isMinimized()) {
                    w->move(x, Area->viewport()->height() - w->height());
                    x += w->width();
                }
        } else if (pNome == "MinimizarAtual1") {
            if (QMdiSubWindow* w = Area->activeSubWindow())
                w->showMinimized();
        } else if (pNome == "MinimizarTodas1") {
            // Goes from the newest window to the oldest.
            const QList<QMdiSubWindow*> filhas = Area->subWindowList(QMdiArea::CreationOrder);
            for (auto it = filhas.rbegin(); it != filhas.rend(); ++it)
                (*it)->showMinimized();
        } else if (pNome == "FecharAtual1")
            Area->closeActiveSubWindow();
        else if (pNome == "FecharTodas1")
            FechaTodas();
        else
            throw Exception("Comando desconhecido da janela principal: " + pNome);
    });
}

void TfrmMenu::FechaTodas() {
    // The list is a copy, so windows may leave the area during the loop without disturbing the
    // iterators. A window may refuse to close, and the loop carries on with the next one.
    const QList<QMdiSubWindow*> filhas = Area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = filhas.rbegin(); it != filhas.rend(); ++it)
        (*it)->close();
    // the partner registration can stay on top outside the MDI area
    if (TModuloAplicacao* parceiro = LocalizaFormulario("frmParceiro"))
        if (QWidget* janela = parceiro->Janela()) {
            janela->show();
            janela->close();
        }
}

void TfrmMenu::Edicao(const std::string& pOperacao) {
    // The three editors have no common base class with these operations, so each is tried in turn.
    // With the focus on any other widget the command does nothing, and the last branch of each
    // group stands for SelecionarTudo1.
    QWidget* foco = QApplication::focusWidget();
    if (auto* e = dynamic_cast<QLineEdit*>(foco)) {
        if (pOperacao == "Recortar1")
            e->cut();
        else if (pOperacao == "Copiar1")
            e->copy();
        else if (pOperacao == "Colar1")
            e->paste();
        else if (pOperacao == "Apagar1")
            e->del();
        else
            e->selectAll();
    } else if (auto* t = dynamic_cast<QTextEdit*>(foco)) {
        if (pOperacao == "Recortar1")
            t->cut();
        else if (pOperacao == "Copiar1")
            t->copy();
        else if (pOperacao == "Colar1")
            t->paste();
        else if (pOperacao == "Apagar1")
            t->textCursor().removeSelectedText();
        else
            t->selectAll();
    } else if (auto* pt = dynamic_cast<QPlainTextEdit*>(foco)) {
        if (pOperacao == "Recortar1")
            pt->cut();
        else if (pOperacao == "Copiar1")
            pt->copy();
        else if (pOperacao == "Colar1")
            pt->paste();
        else if (pOperacao == "Apagar1")
            pt->textCursor().removeSelectedText();
        else
            pt->selectAll();
    }
}

void TfrmMenu::AjudaClick() {
    const std::string ajuda = ExecutableDirectory() + "Pedix.hlp";
    if (FileExists(ajuda))
        OpenDocument(ajuda);
    else
        ExibeMensagem("Arquivo de ajuda não encontrado: " + ajuda, "Ajuda", TTipoMensagem::Informacao);
}

void TfrmMenu::MostraModal(const std::string& pClasse) {
    // The scope operator is needed because this class has a CriaFormulario of its own, which also
    // prepares grids. A dialog blocks until it is closed, which the login loop depends on; any
    // other window is just shown, and a form without a window is ignored.
    TModuloAplicacao& modulo = ::CriaFormulario(pClasse);
    if (auto* dialogo = dynamic_cast<QDialog*>(modulo.Janela()))
        dialogo->exec();
    else if (QWidget* janela = modulo.Janela())
        janela->show();
}

void TfrmMenu::ClicaPreferencia(QAction* pItem) {
    // The object name selects the behaviour, so renaming an action in the menu silently
    // disconnects it from its branch here.
    const std::string nome = pItem->objectName().toStdString();
    TSessao& s = Sessao();
    // Without an open TelaPedix there is nobody to inform; the check mark itself stays and is read
    // from the item when the settings are saved.
    auto notifica = [&s] {
        if (s.TelaPedix)
            s.TelaPedix->AplicaConfiguracao();
    };
    auto posicao = [&s, &nome] {
        if (s.TelaPedix) {
            s.TelaPedix->ConfigPosicao(nome);
            s.TelaPedix->AplicaConfiguracao();
        }
    };
    if (nome == "mnBuscaDescricao" || nome == "mnBuscaPalavra") {
        // Checking one search mode unchecks the other, but unchecking does nothing to it, so both
        // may be off.
        if (pItem->isChecked())
            Componente(nome == "mnBuscaDescricao" ? "mnBuscaPalavra" : "mnBuscaDescricao")->setChecked(false);
        posicao();
    } else if (nome == "mnMontagem" || nome == "mnBloco" || nome == "mnFrete" || nome == "mnImagem" ||
               nome == "mnBanner" || nome == "mnSaldo" || nome == "mnPainelDireita" || nome == "mnPainelInferior" ||
               nome == "mnPainelNaoUsa") {
        posicao();
    } else if (nome == "mnEntrega" || nome == "mnLocalizacao") {
        notifica();
    } else if (nome == "mnComanda") {
        // OcultarComandas wins over this item: the mark the click has just set is taken back and
        // the session value is forced to false.
        if (s.OcultarComandas) {
            ExibeMensagem("Não é permitido marcar esta opção quando Ocultar Comandas está ativa (Tela de "
                          "Configurações)",
                          "Aviso", TTipoMensagem::Aviso);
            pItem->setChecked(false);
            s.Comanda = false;
        } else if (s.TelaPedix) {
            s.Comanda = pItem->isChecked();
            notifica();
        }
    } else if (nome == "mnUsoSimultaneo") {
        s.UsoSimultaneo = pItem->isChecked();
    } else if (nome == "mn24h" || nome == "mn48h") {
        // the two are exclusive: either click switches them over
        Componente(nome == "mn24h" ? "mn48h" : "mn24h")->setChecked(!pItem->isChecked());
    } else if (nome == "mnConfiguracoes") {
        {
            // The inner block destroys the dialog before MontaMenuColunas reads the ini file again
            // into the column items.
            TfrmConfigura configura(*this, DBGeral, this);
            configura.exec();
        }
        MontaMenuColunas();
    } else if (nome == "mnCorFundo" || nome == "mnCorLetra" || nome == "mnCorFundoCodMul" ||
               nome == "mnCorLetraCodMul") {
        // the item is named after its key
        const std::string chave = nome.substr(2);
        // "mnCorFundo" gives the key "CorFundo". The stored value is a decimal number in the
        // Windows colour format, converted on the way in and out; cancelling the picker leaves it
        // as it was.
        QColor cor;
        if (PromptForColor(ColorFromWindows(ConfigInteiro("Config", chave)), cor))
            DefineConfig("Config", chave, std::to_string(WindowsFromColor(cor)));
        notifica();
    }
}

// --- first activation and the login loop

void TfrmMenu::changeEvent(QEvent* pEvento) {
    QMainWindow::changeEvent(pEvento);
    // The event also arrives when the window loses activation, so the current state has to be
    // asked as well.
    if (pEvento->type() != QEvent::ActivationChange || !isActiveWindow())
        return;
    if (!ativado_) {
        // Set before the login is queued, because the login dialog takes the activation away and
        // its return would otherwise start a second login. The zero timer lets this event finish
        // before the modal loop begins.
        ativado_ = true;
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { PrimeiraAtivacao(); }); });
    } else if (Sessao().Conectado) {
        RunGuarded([this] { AtualizaEmitePreVenda(false); });
    }
}

void TfrmMenu::PrimeiraAtivacao() {
    ativado_ = true;
    // Closes the waiting window that may still cover the screen, matching its name without regard
    // to case.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (SameText(w->objectName().toStdString(), "FRMESPERA") && w->isVisible())
            w->close();
    {
        TWaitCursor espera;
        IniciaSessao();
    }
    if (DBGeral.Connected())
        CarregaConfiguracoesFilial();
    // Built whatever the outcome of the login; the permission of each entry is tested later, when
    // ExecutaNoArvore runs it.
    MontaArvoreMenu(*TreeMenu);
    if (Sessao().Conectado)
        AtualizaEmitePreVenda();
}

bool TfrmMenu::IniciaSessao() {
    // Returns what CriaTabelaDados reported, or false when nobody logged in, in which case the
    // window has been asked to close. LoginPendente must be true on entry for the login dialog to
    // appear.
    TSessao& s = Sessao();
    // the pictures of the frame and of the menu button, in the theme last chosen
    AplicaTemaMenu(IniPrograma().ReadBool("GERAL", "MenuClaro", false));
    while (s.LoginPendente) {
        // The caller's wait cursor is taken off so that the login dialog has the normal pointer.
        QApplication::restoreOverrideCursor();
        MostraModal("TfrmSenha");
        if (s.Conectado) {
            // The login succeeded, but the password may have to be changed before the session
            // counts. LoginPendente is still true at this point, which is what brings the loop
            // back to the login when the change ends with Conectado false.
            TModuloAplicacao& troca = ::CriaFormulario("TfrmAlterarSenha");
            auto* senha = dynamic_cast<TAlteracaoSenha*>(troca.Janela());
            if (senha && senha->AbreAlterarSenha(Trim(s.UsuarioSenha)))
                if (auto* d = dynamic_cast<QDialog*>(troca.Janela()))
                    d->exec();
            // a forced change that was cancelled logs the user out: the login comes back
            if (s.Conectado)
                break;
            continue;
        }
        // The login dialog was closed without a connection: the loop ends and the window closes
        // below.
        s.LoginPendente = false;
    }
    bool tabelaCriada = false;
    if (s.Conectado) {
        s.LoginPendente = false;
        // LeIniFile fills ConfigLida, and AtualizaMenuPreferencias turns it into check marks and
        // session values, among them the available operations that MontaMenuColunas tests. The
        // layout and bars follow, then the saved screens, and permissions come after the bars
        // because reading their settings makes bars visible.
        LeIniFile();
        AtualizaMenuPreferencias();
        MontaMenuColunas();
        LeIniMenu();
        LeIniBarras();
        ReabreTelas();
        ExecutaComando("OrganizarIcones1");
        AplicaPermissoes();
        tabelaCriada = CriaTabelaDados();
    }
    if (!s.Conectado) {
        close();
        return tabelaCriada;
    }
    Consultas->menuAction()->setEnabled(s.UsaBI);
    tbConsultas->setEnabled(s.UsaBI);
    if (s.UsaBI)
        PreparaBI();
    return tabelaCriada;
}

void TfrmMenu::AplicaPermissoes() {
    const std::vector<bool>& p = Sessao().Permissoes;
    AplicaPermissoesMenu(*Principal, p);
    for (auto [barra, item] : Barras())
        AplicaPermissoesBarra(*barra, p);
    // Works on bars whose buttons have already been filtered, so one with nothing left is closed
    // and its menu item unchecked. The capture renames barra to itself because a structured
    // binding cannot be captured directly in C++17.
    for (auto [barra, item] : Barras())
        FechaBarraVazia(*barra, [this, barra = barra] { FechaBarra(barra); });
    // Applied once more because closing empty bars has changed menu items since the first pass.
    AplicaPermissoesMenu(*Principal, p);
}

void TfrmMenu::TrocadeUsuarioClick() {
    TSessao& s = Sessao();
    // Either flag is enough here, while FechaSessao asks for both. GravaIniGeral also closes the
    // child windows, which the test further down relies on.
    if (s.Conectado || s.ConfiguracaoLida) {
        GravaIniColunas();
        GravaIniBarras();
        GravaIniPedix();
        GravaIniMenu();
        GravaIniGeral();
    }
    s.UsuarioIdentificado.clear();
    s.VendedorIdentificado.clear();
    // Lets the queued events of the windows just closed run before the open ones are counted.
    QApplication::processEvents();
    // A child window that refused to close stops the change of user, and the connection stays as
    // it is.
    if (!Area->subWindowList().isEmpty())
        return;
    DBGeral.Close();
    // Without this flag IniciaSessao would skip its login loop.
    s.LoginPendente = true;
    IniciaSessao();
    if (s.Conectado)
        AtualizaEmitePreVenda();
    if (DBGeral.Connected())
        CarregaConfiguracoesFilial();
    MontaArvoreMenu(*TreeMenu);
    LeIniMenu();
}

// --- closing

void TfrmMenu::closeEvent(QCloseEvent* pEvento) {
    // Until the constructor ends there is no session to save, so the request is granted at once.
    if (criando_) {
        pEvento->accept();
        return;
    }
    try {
        // The question is asked only while child windows are open; with an empty area the window
        // closes directly.
        if (!Area->subWindowList().isEmpty()) {
            const std::string titulo = IdentidadeVendalo().Titulo;
            if (ExibeMensagem("Fechar o " + titulo + "?", "Saída", TTipoMensagem::SimNao) != idYes) {
                pEvento->ignore();
                // The user chose to stay, but nobody is logged in, so the window would be useless
                // without a new login.
                if (Sessao().UsuarioCodigo.empty()) {
                    Sessao().LoginPendente = true;
                    // after this close request has been answered, so that the login may close the window again
                    QTimer::singleShot(0, this, [this] { RunGuarded([this] { PrimeiraAtivacao(); }); });
                }
                return;
            }
        }
        FechaSessao();
        pEvento->accept();
    } catch (const std::exception& e) {
        // a failure here must not look like a normal end to whoever started the program
        try {
            GravaLogErro(e.what(), "Erro", "TfrmMenu.FormClose");
        } catch (const std::exception&) {
            // the exit code still tells
        }
        // Ends the process at once with code 1, without running destructors or exit handlers that
        // might fail on the half-closed session.
        _exit(1);
    }
}

void TfrmMenu::FechaSessao() {
    TSessao& s = Sessao();
    // Unless the settings were read in this session, writing them would replace the user's file
    // with defaults. The ini sections are written before GravaIniGeral, because that one passes
    // the whole file on to the database.
    if (s.Conectado && s.ConfiguracaoLida) {
        GravaIniPedix();
        GravaIniColunas();
        GravaIniBarras();
        GravaIniMenu();
        GravaIniGeral();
    }
    // Released before the temporary files are deleted.
    TmpDados.reset();
    for (const std::string& arquivo : s.ArquivosTemporarios)
        if (std::filesystem::exists(arquivo))
            std::filesystem::remove(arquivo);
    ReiniciaSessao();
    // Set after the reset, on the renewed session, so a window on its way out is not left with a
    // login pending.
    Sessao().LoginPendente = false;
}

// --- tree menu

void TfrmMenu::MontaArvoreMenu(QTreeWidget& pArvore) {
    pArvore.clear();
    // Holds the latest node of each level on the current path. For levels 0, 1, 1, 0 the second
    // and third entries hang from the first, and the fourth shortens the list to one and starts a
    // new root. An entry that skips a level finds no parent and becomes a root.
    std::vector<QTreeWidgetItem*> ultimoNoNivel;
    int numero = 0;
    for (const TMenuKorvel& e : MenuKorvel()) {
        ++numero;
        QTreeWidgetItem* pai = e.Nivel > 0 && static_cast<int>(ultimoNoNivel.size()) >= e.Nivel
                                   ? ultimoNoNivel[static_cast<size_t>(e.Nivel - 1)]
                                   : nullptr;
        auto* no = pai ? new QTreeWidgetItem(pai) : new QTreeWidgetItem(&pArvore);
        no->setText(0, ToQString(e.Titulo));
        // Numbered from 1, because a node without this data reads as 0 and SelecionaNoArvore must
        // be able to tell it from the first entry.
        no->setData(0, kPapelEntrada, numero);
        if (e.Imagem >= 0)
            no->setIcon(0, QIcon(ImagensFormularios16().GetBitmap(e.Imagem)));
        ultimoNoNivel.resize(static_cast<size_t>(e.Nivel) + 1);
        ultimoNoNivel[static_cast<size_t>(e.Nivel)] = no;
    }
    pArvore.expandAll();
}

void TfrmMenu::SelecionaNoArvore(QTreeWidgetItem* pNo) {
    // Cleared first, so a null node or a number out of range leaves no earlier command behind to
    // be run by the next Enter.
    nomeArvore_.clear();
    if (!pNo)
        return;
    const int numero = pNo->data(0, kPapelEntrada).toInt();
    if (numero >= 1 && numero <= static_cast<int>(MenuKorvel().size()))
        nomeArvore_ = MenuKorvel()[static_cast<size_t>(numero - 1)].Executa;
}

void TfrmMenu::ExecutaNoArvore() {
    // Headings without a command stop here, before the panel is hidden, so clicking one leaves the
    // menu open.
    if (nomeArvore_.empty())
        return;
    const std::string nome = nomeArvore_;
    // The panel is put away before the command runs, because the command may open a modal dialog
    // and would leave the menu on the screen behind it.
    ImgMenuCom->show();
    ImgMenuSem->hide();
    pn_menu->hide();
    QAction* componente = Componente(nome);
    if (!componente)
        return;
    // A tag of 0 means the action needs no permission; any other value is the permission's number
    // and is also shown in the refusal.
    const int n = Tag(componente);
    if (n != 0 && !Sessao().Permitido(n)) {
        ExibeMensagem("Usuário sem a permissão: " + IntToStr(n), "Aviso", TTipoMensagem::Aviso);
        return;
    }
    componente->trigger();
}

void TfrmMenu::ImgMenuComClick() {
    ImgMenuSem->show();
    ImgMenuCom->hide();
    // The height goes back to 1 so that ExpandeMenu can grow it from the top, and the width is
    // raised to fit the longest entry but not reduced.
    pn_menu->resize(std::max(pn_menu->width(), LarguraMenu()), 1);
    pn_menu->show();
    pn_menu->raise();
    ExpandeMenu();
    TreeMenu->setFocus();
    if (QTreeWidgetItem* primeiro = TreeMenu->topLevelItem(0)) {
        TreeMenu->setCurrentItem(primeiro);
        primeiro->setExpanded(false);
    }
    // Selecting the first entry above has just recorded its command through SelecionaNoArvore.
    // Clearing it here keeps Enter from running a command the user has not chosen.
    nomeArvore_.clear();
}

// The panel's width that shows the longest entry of the tree whole, its pictures, indentation, frames and
// scroll bar included.
int TfrmMenu::LarguraMenu() const {
    // Measures every entry, collapsed ones too. With an indentation of 20, icons of 16 and a text
    // of 100 pixels, an entry on level 1 needs 20 + 16 + 100 + 12 = 148, to which the scroll bar,
    // both frames and a margin of 24 are added.
    const QFontMetrics metricas = TreeMenu->fontMetrics();
    int texto = 0;
    for (QTreeWidgetItemIterator it(TreeMenu); *it; ++it) {
        int nivel = 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++nivel;
        texto = std::max(texto, nivel * TreeMenu->indentation() + TreeMenu->iconSize().width() +
                                    metricas.horizontalAdvance((*it)->text(0)) + 12);
    }
    const int barra = TreeMenu->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TreeMenu);
    return texto + barra + 2 * TreeMenu->frameWidth() + 2 * pn_menu->frameWidth() + 24;
}

void TfrmMenu::ExpandeMenu() {
    // The loop tests the panel's real height after each step, so it ends on the first step past
    // the limit. In a window 700 high the limit is 545 and the panel stops at 550.
    const int limite = height() - kMargemMenu;
    for (int h = 0; pn_menu->height() <= limite; h += kPassoMenu) {
        pn_menu->resize(pn_menu->width(), h);
        // Painted at once: a normal update would be merged with the next ones and the movement
        // would not be seen.
        pn_menu->repaint();
    }
}

void TfrmMenu::RecolheMenu() {
    ImgMenuCom->show();
    ImgMenuSem->hide();
    // Shrinks from the full height and clamps the last step at 0: 545, 495 and so on down to 45
    // and then 0, which ends the loop. The panel is hidden after the movement, not before.
    for (int h = height() - kMargemMenu; pn_menu->height() > 0; h -= kPassoMenu) {
        pn_menu->resize(pn_menu->width(), std::max(h, 0));
        pn_menu->repaint();
    }
    pn_menu->hide();
}

bool TfrmMenu::eventFilter(QObject* pObjeto, QEvent* pEvento) {
    const QEvent::Type tipo = pEvento->type();
    if (pObjeto == TreeMenu && tipo == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(pEvento)->key();
        // Both Enter keys run the selected entry, and returning true keeps the tree from handling
        // the key as well. The other branches let the event go on to the base class.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            RunGuarded([this] { ExecutaNoArvore(); });
            return true;
        }
    } else if (pObjeto == lb_link && (tipo == QEvent::Enter || tipo == QEvent::Leave)) {
        lb_link->setStyleSheet(tipo == QEvent::Enter ? "color: red; text-decoration: underline;"
                                                     : "color: blue; text-decoration: underline;");
    } else if (pObjeto == lb_link && tipo == QEvent::MouseButtonRelease) {
        // A QLabel has no click signal, so the release of the mouse button over it opens the
        // document.
        RunGuarded([] {
            AbreDocumentoLiberacao(IniPrograma().ReadString("Links", "Novidades", "https://wiki.korvel.com.br/"));
        });
    } else if (pObjeto == bt_site && (tipo == QEvent::Enter || tipo == QEvent::Leave)) {
        // The caption appears while the pointer is over the button and goes away when it leaves.
        lb_site->setVisible(tipo == QEvent::Enter);
    } else if (pObjeto == bt_link && (tipo == QEvent::Enter || tipo == QEvent::Leave)) {
        lb_link2->setVisible(tipo == QEvent::Enter);
    }
    return QMainWindow::eventFilter(pObjeto, pEvento);
}

// --- looks and layouts

void TfrmMenu::AplicaTemaMenu(bool pClaro) {
    // Remembered for GravaIniMenu, which stores it for the next start. The action's text offers
    // the opposite theme, the one a click would change to.
    menuClaro_ = pClaro;
    if (QAction* a = Componente("ac_PadraoClaro"))
        a->setText(QString::fromUtf8(pClaro ? "Menu Escuro" : "Menu Claro"));
    // Without the image module the pictures stay as they are and just the colours change.
    if (TDUMMY* dummy = DUMMY()) {
        const TDUMMY::TImagensLayout& figuras = pClaro ? dummy->Claro : dummy->Escuro;
        ImgEsquerda->setPixmap(figuras.Esquerda);
        ImgDireita->setPixmap(figuras.Direita);
        Image1->setPixmap(figuras.Lateral);
        ImgMenuCom->setIcon(QIcon(figuras.MenuCom));
        ImgMenuSem->setIcon(QIcon(figuras.MenuSem));
    }
    const QColor painel = ColorFromBgr(pClaro ? kCorClaro : kCorEscuro);
    SetControlColor(pn_menu, pClaro ? QColor(Qt::white) : painel);
    SetControlColor(pn_sub, painel);
    SetControlColor(TreeMenu, painel);
    SetControlColor(pnl_consultas, painel);
}

void TfrmMenu::AplicaLayoutMenu() {
    // Applies layoutNovo_ without changing it, so it can be called at any time, as showEvent and
    // LeIniMenu do. The new layout hides menus, bars and link line in favour of the top strip and
    // tree; the classic one hides the strip.
    const bool novo = layoutNovo_;
    pn_layoutTopo->setVisible(novo);
    ImgMenuCom->setVisible(novo);
    for (QMenu* m : {Principal, Consultas, Editar, Janela, Ajuda, Visualizar, Preferencias})
        m->menuAction()->setVisible(!novo);
    menuBar()->setVisible(!novo);
    TBDock1->setVisible(!novo);
    if (novo) {
        for (auto [barra, item] : Barras())
            barra->setVisible(false);
        GuardaImagemFundo();
        return;
    }
    ImgMenuSem->hide();
    pn_menu->hide();
    for (auto [barra, item] : Barras())
        barra->setVisible(true);
    // All bars were made visible just above; this goes through their stored check marks and hides
    // the unchecked ones again.
    LeIniBarras();
    // Counterpart of GuardaImagemFundo: brings back the picture stored when the new layout was
    // applied. When the file is missing or unreadable, the current picture stays.
    const std::string guardada = CacheDirectory() + "img1.jpg";
    if (FileExists(guardada)) {
        QPixmap figura(ToQString(guardada));
        if (!figura.isNull()) {
            ImagemFundo = figura;
            Area->Imagem = figura;
            Area->viewport()->update();
        }
    }
}

void TfrmMenu::GuardaImagemFundo() {
    // With a logo file of the user's own the picture remains in both layouts, so there is nothing
    // to put aside.
    const std::string logo = CaminhoLogo();
    if (!logo.empty() && FileExists(logo))
        return;
    // errors are ignored: the picture only decorates the background
    if (!ImagemFundo.isNull())
        ImagemFundo.save(ToQString(CacheDirectory() + "img1.jpg"), "JPG");
    // Emptied after saving. A second call then finds a null picture and does not overwrite the
    // stored file.
    ImagemFundo = QPixmap();
    Area->Imagem = QPixmap();
    Area->viewport()->update();
}

void TfrmMenu::AlternaLayoutMenu() {
    layoutNovo_ = !layoutNovo_;
    AplicaLayoutMenu();
}

void TfrmMenu::AtualizaBarras() {
    // In the new layout the bars stay hidden whatever their items say; the marks are kept for the
    // return to the classic one.
    if (layoutNovo_)
        return;
    for (auto [barra, item] : Barras())
        barra->setVisible(item->isChecked());
    TBDock1->setVisible(mn_link->isChecked());
}

void TfrmMenu::FechaBarra(QToolBar* pBarra) {
    pBarra->setVisible(false);
    // The item has to be unchecked before AtualizaBarras runs, or the bar would be shown again at
    // once.
    if (auto it = itemBarra_.find(pBarra); it != itemBarra_.end())
        it->second->setChecked(false);
    AtualizaBarras();
}

void TfrmMenu::PrimeiraAtivacaoSemGerenciador() {
    // Starts the session when no window manager sends the activation event. Whichever of this
    // method and changeEvent comes first sets ativado_, so the other does not start the login
    // again.
    if (ativado_)
        return;
    ativado_ = true;
    activateWindow();
    PrimeiraAtivacao();
}

void TfrmMenu::showEvent(QShowEvent* pEvento) {
    QMainWindow::showEvent(pEvento);
    // Creates the column items before the preferences can be opened; the positions are computed
    // again here because the window has its real size by now.
    MontaMenuColunas();
    PosicionaControles();
    AplicaLayoutMenu();
}

void TfrmMenu::resizeEvent(QResizeEvent* pEvento) {
    QMainWindow::resizeEvent(pEvento);
    PosicionaControles();
}

void TfrmMenu::PosicionaControles() {
    // Everything on the right is measured from the window's edge: at width 1000, bt_link stands at
    // 909, bt_site at 849, and the right picture fills 740 to 1000.
    const int w = width();
    bt_link->move(w - 91, 4);
    lb_link2->move(w - 102, 30);
    bt_site->move(w - 151, 4);
    lb_site->move(w - 170, 30);
    ImgDireita->setGeometry(w - 260, 0, 260, 48);
    // A visible panel keeps its height, so resizing the window does not undo ExpandeMenu; a hidden
    // one is given the full height.
    pn_menu->setGeometry(2, ImgMenuCom->y() + 25 + (pn_layoutTopo->isVisible() ? 0 : 0), 240,
                         pn_menu->isVisible() ? pn_menu->height() : std::max(height() - kMargemMenu, 0));
    pn_sub->setMinimumHeight(0);
}

// --- forms

void TfrmMenu::CriaFormulario(const std::string& pClasse) {
    TModuloAplicacao& modulo = ::CriaFormulario(pClasse);
    QWidget* janela = modulo.Janela();
    if (!janela)
        return;
    // The two callbacks differ in the arguments the grids pass and share the same action, so
    // either change of a grid goes through the same layout call.
    auto salva = [](TDbGrid& g, int) { RestauraLayoutGrade(&g, true); };
    auto move = [](TDbGrid& g, int, int) { RestauraLayoutGrade(&g, true); };
    ConfiguraGradesIni(janela, Sessao().UsuarioApelido, salva, move);
    AdicionaBotaoEditorGrades(janela);
}

// --- settings kept by this window

void TfrmMenu::LeIniGeral() {
    const TIniFile ini = IniPrograma();
    // The result of ChaveConfig is used without a test, so each key asked for here must be in the
    // configuration table, which also supplies what LeValorConfig needs.
    auto le = [&ini](const char* pChave) { return LeValorConfig(ini, *ChaveConfig("GERAL", pChave)); };
    ArquivoLogo() = le("IMAGEM_LOGO");
    Sessao().UsuarioApelido = le("ULTIMO_USUARIO");
    Sessao().UltimoServidor = le("ULTIMO_SERVIDOR");
    Sessao().UltimoTipoBanco = le("ULTIMO_TIPO_BANCO");
    // Each kind of database keeps its own pair of keys, so changing between them does not lose the
    // other's server. The value "1" selects the PostgreSQL pair; GravaIniGeral chooses by
    // BancoPostgreSQL when writing.
    const bool postgres = Sessao().UltimoTipoBanco == "1";
    Sessao().ConexaoServidor = le(postgres ? "PG_CON_SERVIDOR" : "ORA_CON_SERVIDOR");
    Sessao().ConexaoBanco = le(postgres ? "PG_CON_DATABASE" : "ORA_CON_SID");
}

void TfrmMenu::GravaIniLogo() {
    IniPrograma().WriteString("GERAL", "IMAGEM_LOGO", ArquivoLogo());
}

void TfrmMenu::LeIniMenu() {
    // Also applied at once, so after this call the window and layoutNovo_ agree.
    layoutNovo_ = LeValorConfig(IniPrograma(), *ChaveConfig("MENU", "LayoutNovo")) == "1";
    AplicaLayoutMenu();
}

void TfrmMenu::GravaIniMenu() {
    TIniFile ini = IniPrograma();
    ini.WriteBool("MENU", "LayoutNovo", layoutNovo_);
    ini.WriteBool("GERAL", "MenuClaro", menuClaro_);
}

void TfrmMenu::LeIniBarras() {
    const TIniFile ini = IniPrograma();
    for (const TChaveConfig& c : TabelaConfiguracao())
        if (c.Escrita == TEscritaConfig::Barras && *c.Item)
            Componente(c.Item)->setChecked(LeValorConfig(ini, c) == "1");
    // a value of another format is ignored
    const std::string posicoes = ini.ReadString("POSICOES", "Estado", "");
    if (!posicoes.empty())
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(posicoes)));
    // Comes last because restoreState also restores which bars were visible; this makes the check
    // marks the final word.
    AtualizaBarras();
}

void TfrmMenu::GravaIniBarras() {
    TIniFile ini = IniPrograma();
    for (const TChaveConfig& c : TabelaConfiguracao())
        if (c.Escrita == TEscritaConfig::Barras && *c.Item)
            ini.WriteBool(c.Secao, c.Chave, Componente(c.Item)->isChecked());
    // The window state is binary, so it is kept as Base64 text, which LeIniBarras decodes.
    ini.WriteString("POSICOES", "Estado", saveState().toBase64().toStdString());
}

namespace {

bool ColunaDisponivel(TCondicaoColuna pCondicao) {
    switch (pCondicao) {
    case TCondicaoColuna::Farmacia:
        return Sessao().TIPFAR;
    case TCondicaoColuna::OrdemServico:
        // The operations are kept as one string of letters, and the letter S in it makes the
        // service order columns available.
        return Sessao().OperacoesDisponiveis.find('S') != std::string::npos;
    default:
        return true;
    }
}

} // namespace

void TfrmMenu::CriaItensColunas() {
    // The items are created once; the methods that read or write the columns call this first, so
    // none of them depends on the order of the calls.
    if (!ApresentacaoColunas->actions().isEmpty())
        return;
    const auto& colunas = TabelaColunas();
    for (size_t i = 0; i < colunas.size(); ++i) {
        const TColunaConfig& c = colunas[i];
        // A reference into the map: the first column of a submenu inserts a null entry and fills
        // it, and later columns find the menu there.
        QMenu*& sub = submenusColunas_[c.Submenu];
        if (!sub) {
            sub = ApresentacaoColunas->addMenu(ToQString(c.Submenu));
            sub->menuAction()->setObjectName(ToQString(std::string("mnCol_") + c.Submenu));
        }
        QAction* item = sub->addAction(ToQString(c.Titulo));
        // ItemColuna turns the column's index into the object name, and the other methods find the
        // item again by the same index.
        item->setObjectName(ToQString(ItemColuna(i)));
        item->setCheckable(true);
        const std::string chave = c.Chave;
        // Bound to triggered, which setChecked does not emit, so copying the mark to the other
        // item of the key does not call this again.
        connect(item, &QAction::triggered, this, [this, item, chave] {
            // both items of a key show the same value
            for (size_t k = 0; k < TabelaColunas().size(); ++k)
                if (TabelaColunas()[k].Chave == chave)
                    Componente(ItemColuna(k))->setChecked(item->isChecked());
            RunGuarded([this] {
                GravaIniColunas();
                if (TSessao& s = Sessao(); s.TelaPedix && s.TelaPedix->Visivel())
                    s.TelaPedix->HabilitaColunas();
            });
        });
    }
}

void TfrmMenu::MontaMenuColunas() {
    CriaItensColunas();
    const TIniFile ini = IniPrograma();
    const auto& colunas = TabelaColunas();
    for (size_t i = 0; i < colunas.size(); ++i) {
        const TColunaConfig& c = colunas[i];
        const bool disponivel = ColunaDisponivel(c.Condicao);
        QAction* item = Componente(ItemColuna(i));
        // Pharmacy columns disappear when unavailable. Service order columns are not hidden one by
        // one, since their whole submenu is hidden below; both kinds lose their check mark.
        item->setVisible(c.Condicao != TCondicaoColuna::Farmacia || disponivel);
        item->setChecked(ini.ReadBool("COLUNAS", c.Chave, c.Padrao) && disponivel);
    }
    submenusColunas_.at("Ordem de Serviço")->menuAction()->setVisible(ColunaDisponivel(TCondicaoColuna::OrdemServico));
    const bool h24 = ini.ReadBool("Config", "24", true);
    // One stored value drives both items, so exactly one of them is checked.
    Componente("mn24h")->setChecked(h24);
    Componente("mn48h")->setChecked(!h24);
}

void TfrmMenu::GravaIniColunas() {
    CriaItensColunas();
    TIniFile ini = IniPrograma();
    const auto& colunas = TabelaColunas();
    for (size_t i = 0; i < colunas.size(); ++i) {
        const TColunaConfig& c = colunas[i];
        // Unavailable service order columns are skipped because their items show no mark; writing
        // them would erase the user's stored choice, which is wanted again when the operation
        // returns.
        if (c.Condicao == TCondicaoColuna::OrdemServico && !ColunaDisponivel(c.Condicao))
            continue;
        ini.WriteBool("COLUNAS", c.Chave, Componente(ItemColuna(i))->isChecked() && ColunaDisponivel(c.Condicao));
    }
    // Reads back what was written, so the items show the stored state.
    MontaMenuColunas();
}

void TfrmMenu::LeIniFile() {
    TSessao& s = Sessao();
    const TIniFile ini = IniPrograma();
    // Marks the values that are read in the second pass: the last branch, the operations and the
    // lists. They wait until CarregaConfiguracoesFilial has run.
    auto adiada = [](const TChaveConfig& c) {
        return SameText(c.Secao, "Config") &&
               (SameText(c.Chave, "UltFilial") || SameText(c.Chave, "OperacoesDisp") || c.Tipo == TTipoConfig::Lista);
    };
    for (const TChaveConfig& c : TabelaConfiguracao())
        if (c.Escrita == TEscritaConfig::Pedix && !adiada(c))
            s.ConfigLida[NomeConfig(c.Secao, c.Chave)] = LeValorConfig(ini, c);
    if (DBGeral.Connected())
        CarregaConfiguracoesFilial();
    for (const TChaveConfig& c : TabelaConfiguracao())
        if (c.Escrita == TEscritaConfig::Pedix && adiada(c))
            s.ConfigLida[NomeConfig(c.Secao, c.Chave)] = LeValorConfig(ini, c);
    auto lista = [&ini](const char* pChave) {
        TStringList l;
        l.SetCommaText(ini.ReadString("Config", pChave, ""));
        return std::vector<std::string>(l.begin(), l.end());
    };
    s.CamposCbProdutos = lista("CamposCbProdutos");
    s.CamposDisponiveis = lista("CamposDisponiveis");
    // From now on closing or changing the user may write the settings back.
    s.ConfiguracaoLida = true;
}

void TfrmMenu::AtualizaMenuPreferencias() {
    TSessao& s = Sessao();
    // The value read by LeIniFile, or the default of the table when the key was not read, so the
    // steps below work even for keys missing from ConfigLida.
    auto lido = [&s](const char* pChave, const char* pSecao = "Config") {
        if (auto it = s.ConfigLida.find(NomeConfig(pSecao, pChave)); it != s.ConfigLida.end())
            return it->second;
        return PadraoConfig(pSecao, pChave);
    };
    // 1. check marks
    for (const char* chave : {"Bloco", "Frete", "Imagem", "Entrega", "ObservItem", "Montagem", "Pesquisa", "Banner",
                              "Saldo", "Localizacao", "UsoSimultaneo", "DavConfiguravel"})
        Componente(ChaveConfig("Config", chave)->Item)->setChecked(lido(chave) == "1");
    // 2. the switches of the session
    for (const TChaveConfig& c : TabelaConfiguracao())
        if (c.Escrita == TEscritaConfig::Pedix)
            s.Config[NomeConfig(c.Secao, c.Chave)] = lido(c.Chave, c.Secao);
    s.OcultarComandas = lido("OcultarComandas") == "1";
    // Hiding wins: with both values at "1" Comanda becomes false, and the line below replaces the
    // "1" that the loop above has just copied into the configuration.
    s.Comanda = lido("Comanda") == "1" && !s.OcultarComandas;
    DefineConfig("Config", "Comanda", s.Comanda);
    Componente("mnComanda")->setChecked(s.Comanda);
    Componente("mnBuscaDescricao")->setChecked(lido("BuscaDescricao") == "1");
    Componente("mnBuscaPalavra")->setChecked(lido("BuscaPalavra") == "1");
    // 3. values; the panel at the bottom unless right or none
    s.UsoSimultaneo = lido("UsoSimultaneo") == "1";
    std::string painel = lido("PosicaoPainel");
    if (painel.empty())
        painel = "I";
    DefineConfig("Config", "PosicaoPainel", painel);
    // "D" checks the right, "N" none, and anything else the bottom, so one of the three is checked
    // even for an unexpected value.
    Componente("mnPainelDireita")->setChecked(painel == "D");
    Componente("mnPainelNaoUsa")->setChecked(painel == "N");
    Componente("mnPainelInferior")->setChecked(painel != "D" && painel != "N");
    // 4.
    s.ModuloPedix = "O";
    // Replaces whatever was read from the file, and GravaIniPedix writes the same value back.
    DefineConfig("Config", "Modulo", s.ModuloPedix);
    Componente("mn_pedix")->setText("DAV/Pré-venda");
    // 5. and 6.
    VerificaConfiguracaoAlterada();
    // Must run before the submenu test below, which looks for the letter S in the available
    // operations.
    CalculaOperacoesDisponiveis(lido("OperacoesDisp"));
    // 7.
    if (auto it = submenusColunas_.find("Ordem de Serviço"); it != submenusColunas_.end())
        it->second->menuAction()->setVisible(s.OperacoesDisponiveis.find('S') != std::string::npos);
    // 8.
    if (s.TelaPedix)
        s.TelaPedix->AplicaConfiguracao();
}

void TfrmMenu::GravaIniPedix() {
    TSessao& s = Sessao();
    // Session values are first copied into the configuration, because the loop below takes its
    // values from there.
    DefineConfig("Config", "OcultarComandas", s.OcultarComandas);
    DefineConfig("Config", "UsoSimultaneo", s.UsoSimultaneo);
    DefineConfig("Config", "Modulo", std::string("O"));
    DefineConfig("Config", "OperacoesDisp", s.OperacoesDisponiveis);
    auto lista = [](const std::vector<std::string>& pItens) {
        TStringList l;
        for (const std::string& i : pItens)
            l.Add(i);
        return l.CommaText();
    };
    DefineConfig("Config", "CamposCbProdutos", lista(s.CamposCbProdutos));
    DefineConfig("Config", "CamposDisponiveis", lista(s.CamposDisponiveis));
    TIniFile ini = IniPrograma();
    for (const TChaveConfig& c : TabelaConfiguracao()) {
        if (c.Escrita != TEscritaConfig::Pedix)
            continue;
        std::string valor = ConfigTexto(c.Secao, c.Chave);
        // Where a key has a menu item, the check mark is newer than the configuration and wins.
        // UsoSimultaneo is left out since its session value was copied above.
        if (*c.Item && !SameText(c.Chave, "UsoSimultaneo"))
            valor = Componente(c.Item)->isChecked() ? "1" : "0";
        // Same rule as on reading: with OcultarComandas active a "0" is stored whatever the mark
        // says.
        if (SameText(c.Chave, "Comanda"))
            valor = Componente(c.Item)->isChecked() && !s.OcultarComandas ? "1" : "0";
        GravaValorConfig(ini, c, valor);
    }
}

void TfrmMenu::GravaIniGeral() {
    TSessao& s = Sessao();
    {
        // The inner block ends the life of this ini object before the file is handed to
        // GravaIniBanco further down.
        TIniFile ini = IniPrograma();
        ini.WriteString("GERAL", "ULTIMO_USUARIO", s.UsuarioApelido);
        ini.WriteString("GERAL", "ULTIMO_SERVIDOR", s.UltimoServidor);
        ini.WriteString("GERAL", "ULTIMO_TIPO_BANCO", s.UltimoTipoBanco);
        ini.WriteString("GERAL", s.BancoPostgreSQL ? "PG_CON_SERVIDOR" : "ORA_CON_SERVIDOR", s.ConexaoServidor);
        ini.WriteString("GERAL", s.BancoPostgreSQL ? "PG_CON_DATABASE" : "ORA_CON_SID", s.ConexaoBanco);
        // The user's section is emptied first; otherwise, after a session with five screens, one
        // with two would leave tela2 to tela4 behind. Two open windows give tela0, status0, tela1
        // and status1, with status 1 for minimised, 2 for maximised and 0 for normal.
        ini.EraseSection(s.UsuarioApelido);
        int n = 0;
        for (QMdiSubWindow* w : Area->subWindowList(QMdiArea::CreationOrder)) {
            const QWidget* tela = w->widget();
            ini.WriteString(s.UsuarioApelido, "tela" + std::to_string(n),
                            tela ? tela->objectName().toStdString() : std::string());
            ini.WriteInteger(s.UsuarioApelido, "status" + std::to_string(n),
                             w->isMinimized()   ? 1
                             : w->isMaximized() ? 2
                                                : 0);
            ++n;
        }
        if (n == 0) {
            ini.WriteString(s.UsuarioApelido, "tela0", "");
            ini.WriteInteger(s.UsuarioApelido, "status0", 0);
        }
    }
    // Closed after their names and states have been recorded, since a closed window could no
    // longer be listed.
    for (QMdiSubWindow* w : Area->subWindowList(QMdiArea::CreationOrder))
        w->close();
    // Remembers whether the connection was open, so the method leaves it as it was found. When it
    // cannot be opened, the settings stay in the ini file alone.
    const bool conectado = DBGeral.Connected();
    if (!conectado) {
        try {
            DBGeral.Open();
        } catch (const std::exception&) {
            // nothing to store the settings in
            return;
        }
    }
    try {
        if (!DBGeral.InTransaction())
            DBGeral.StartTransaction();
        // Failure comes back as text, not as an exception; throwing it here sends both kinds
        // through the same rollback and message.
        const std::string erro =
            GravaIniBanco(DBGeral, ObtemArquivoIni(), s.UsuarioApelido, s.UsuarioFilial, s.UsuarioCodigo, "OR");
        if (!erro.empty())
            throw Exception(erro);
        DBGeral.Commit();
    } catch (const std::exception& e) {
        if (DBGeral.InTransaction())
            DBGeral.Rollback();
        // Reported but not passed on, so a failed copy to the database does not stop the user from
        // leaving.
        ExibeMensagem(std::string("Falha na gravação do arquivo de inicialização. ") + e.what(), "Erro",
                      TTipoMensagem::Erro);
    }
    if (!conectado)
        DBGeral.Close();
}
