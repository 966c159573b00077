/*
 * Builds and drives the shortcut-key help dialog from constant tables: kLinhas holds the keys,
 * kPaginas and kAbas the notebook's pages and tabs, kTelas the screens that choose a page. The
 * constructor lays out every page once through Linhas. Each show runs FormShow, which finds the
 * active window and the MDI child and hands them to AjustaPagina, where the notebook is revealed
 * and its page selected. The tables are tied by text alone, so a page or tab name must be spelled
 * alike wherever it occurs. Buttons and arrow keys end in MudaAba, which turns the tabs of pcOrca.
 */
#include "sales/shell/Uteclas.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MdiHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <string_view>

namespace {

// The notebook's pages with their group captions; the page "Pedidos" holds the tabs of pcOrca.
struct TPaginaTeclas {
    // Becomes the page widget's object name, by which SelecionaPagina finds it, and is matched
    // against Pagina in kLinhas.
    const char* Nome;
    const char* Titulo;
};
// The first entry is the page the notebook starts on, because a QStackedWidget makes the first
// widget added its current one.
constexpr TPaginaTeclas kPaginas[] = {
    {"Ficha", " Teclas da tela de Cadastro de Cliente"},
    {"Busca", " Teclas da tela de Busca de Cliente"},
    {"Pedidos", "Tela de Orçamentos / Pedidos"},
    {"Produtos", " Teclas da tela de Busca de Produtos "},
    {"BuscaPedidos", ""},
    {"Grade", "Teclas da Grade de Produtos"},
};
// Each text is both the tab's caption and the key matched against Aba in kLinhas; a caption
// changed here alone would leave its tab without lines.
constexpr const char* kAbas[] = {"Tela Principal", "Itens de Grade", "Geral", "Farmácias e Drogarias"};
// Position of the pharmacy tab in kAbas; it has to follow when tabs are inserted or reordered.
constexpr int kAbaFarmacia = 3;

// One line of keys: its page (empty: every screen; "Menu": the main menu group) and tab of "Pedidos".
struct TLinhaTecla {
    const char* Pagina;
    // One of the kAbas texts for the page "Pedidos", empty for the others.
    const char* Aba;
    const char* Tecla;
    const char* Texto;
};
// Lines appear in table order within their group. Linhas filters by page and tab, so the lines of
// a group need not stand together.
constexpr TLinhaTecla kLinhas[] = {
    {"", "", "Esc", "Retornar/Desfazer/Fechar"},
    {"", "", "F12", "Confirmar (OK)"},
    {"", "", "Tab ou Enter", "Próximo Campo"},
    {"", "", "Shift+Tab ou Seta p/ esquerda", "Campo Anterior"},
    {"", "", "Ctrl+F1", "Esta Tela"},
    {"", "", "Ctrl+F", "Configurações"},
    {"", "", "Alt+S", "Consulta Saldo Produtos"},
    {"", "", "Alt+H", "Consulta Histórico Cliente"},
    {"", "", "Ctrl+H", "Consulta Histórico Produto"},
    {"", "", "Ctrl+E", "Etiquetas de Produtos"},
    {"", "", "Ctrl+P", "Vendas Perdidas"},
    {"", "", "Ctrl+R", "Simulação de Recebimentos"},
    {"", "", "Ctrl+S", "Altera Senha"},
    {"", "", "Ctrl+A", "Acesso"},
    {"", "", "Ctrl+X", "Fechar"},
    {"Menu", "", "P", "Menu Principal"},
    {"Menu", "", "E", "Menu Editar"},
    {"Menu", "", "N", "Menu Preferências"},
    {"Menu", "", "A", "Menu Ajuda"},
    {"Menu", "", "J", "Menu Janela"},
    {"Ficha", "", "F4", "Ativa a tela de busca de Cliente"},
    {"Ficha", "", "F6", "Desativa o Cliente"},
    {"Ficha", "", "F10", "Novo Cliente"},
    {"Busca", "", "F4", "Ativar a pesquisa"},
    {"Busca", "", "F7", "Editar dados do cliente"},
    {"Busca", "", "F10", "Cadastrar novo cliente"},
    {"Pedidos", "Tela Principal", "F2", "Cópia de Pedido ou Cancela Pedido (tela da senha)"},
    {"Pedidos", "Tela Principal", "F3", "Alternar entre a Ficha de Itens e Geral"},
    {"Pedidos", "Tela Principal", "F4", "Busca Produtos ou Busca Pedidos"},
    {"Pedidos", "Tela Principal", "F5", "Ativa a tela de busca de Cliente"},
    {"Pedidos", "Tela Principal", "F10", "Novo Pedido"},
    {"Pedidos", "Tela Principal", "Alt+F12", "Abre sub-menu com opções para gravação"},
    {"Pedidos", "Itens de Grade", "Delete", "Exclui item do pedido"},
    {"Pedidos", "Itens de Grade", "Seta p/ Baixo", "Inclui novo item"},
    {"Pedidos", "Itens de Grade", "F7", "Exibe produtos e planos de pagamento"},
    {"Pedidos", "Itens de Grade", "F9", "Sugestão de Produtos"},
    {"Pedidos", "Itens de Grade", "F11", "Exibir Observação do produto"},
    {"Pedidos", "Itens de Grade", "Ctrl+F3", "Exibe  Lucratividade"},
    {"Pedidos", "Itens de Grade", "Ctrl+F7", "Alterna entrada de itens"},
    {"Pedidos", "Itens de Grade", "Alt+seta p/ baixo", "Abre a pesquisa de descrição"},
    {"Pedidos", "Geral", "Alt+8", "Observação Vendas"},
    {"Pedidos", "Geral", "Alt+9", "Observação Orçamento"},
    {"Pedidos", "Geral", "Alt+M", "Posiciona o cursor no Plano de Pagamento"},
    {"Pedidos", "Geral", "Alt+R", "Posiciona o cursor na Entrada"},
    {"Pedidos", "Geral", "Alt+4", "Posiciona o cursor no Endereço Destino"},
    {"Pedidos", "Geral", "Alt+5", "Posiciona o cursor no Endereço Cobrança"},
    {"Pedidos", "Geral", "Alt+6", "Posiciona o cursor no Endereço Fatura"},
    {"Pedidos", "Farmácias e Drogarias", "Alt+U", "Quantidade"},
    {"Pedidos", "Farmácias e Drogarias", "Alt+L", "Aplicação"},
    {"Produtos", "", "F4", "Ativar a pesquisa"},
    {"Produtos", "", "Ctrl+Seta p/ esqueda", "Esconde a tela de filtro"},
    {"Produtos", "", "Ctrl+Seta p/ direita", "Esconde a tela de filtro"},
    {"BuscaPedidos", "", "Esc", "Retorna"},
    {"BuscaPedidos", "", "F12", "Pesquisar/Editar dados de Cliente"},
    {"BuscaPedidos", "", "F4", "Ativar a pesquisa"},
    {"Grade", "", "Esc", "Retorna"},
    {"Grade", "", "F12", "Confirma Item selecionado"},
};

// The screens that choose a page: as the active form, or as the main window's active child.
struct TTelaPagina {
    // The form's object name in upper case, since AjustaPagina raises the names it compares to
    // upper case.
    const char* Tela;
    // True matches the active MDI child, false the active window.
    bool Filho;
    const char* Pagina;
};
// Searched from the top with the first match winning, so a search form that is the active window
// takes precedence over the child behind it.
constexpr TTelaPagina kTelas[] = {
    {"FRMACHAPAR", false, "Busca"},
    {"FRMACHAGRA", false, "Produtos"},
    {"FRMPARCEIRO", true, "Ficha"},
    {"FRMPEDIX", true, "Pedidos"},
};

// The table texts are UTF-8 bytes; decoding them explicitly keeps accents such as in "Próximo
// Campo".
QString Q(const char* s) {
    return QString::fromUtf8(s);
}

// The lines of one page, tab or group: key, a row of dots, what the key does; in pColunas columns.
QWidget* Linhas(QWidget* pPai, std::string_view pPagina, std::string_view pAba, int pColunas = 1) {
    auto* grade = new QGridLayout(pPai);
    grade->setContentsMargins(6, 4, 6, 4);
    grade->setHorizontalSpacing(3);
    grade->setVerticalSpacing(0);
    int n = 0, total = 0;
    // A match adds 1, a mismatch 0.
    for (const TLinhaTecla& l : kLinhas)
        total += pPagina == l.Pagina && pAba == l.Aba;
    // Rounded up so that no line is left over: the 15 lines for all screens in 2 columns give (15
    // + 1) / 2 = 8 rows. Without matches this is 0, but then the loop below never reaches the
    // divisions by it.
    const int porColuna = (total + pColunas - 1) / pColunas;
    for (const TLinhaTecla& l : kLinhas) {
        if (pPagina != l.Pagina || pAba != l.Aba)
            continue;
        // Fills downwards, then to the right; a column of lines takes three grid columns (key,
        // dots, text). With 8 rows, line n = 9 lands in row 1, grid column 3.
        const int linha = n % porColuna, coluna = n / porColuna * 3;
        auto* tecla = new QLabel(Q(l.Tecla), pPai);
        QFont negrito = tecla->font();
        negrito.setBold(true);
        tecla->setFont(negrito);
        grade->addWidget(tecla, linha, coluna);
        grade->addWidget(new QLabel(QString(".").repeated(4), pPai), linha, coluna + 1);
        auto* texto = new QLabel(Q(l.Texto), pPai);
        texto->setWordWrap(true);
        grade->addWidget(texto, linha, coluna + 2);
        // The text takes the spare width, so the key and the dots stay narrow beside it.
        grade->setColumnStretch(coluna + 2, 1);
        ++n;
    }
    // The empty row below the last line absorbs the spare height; otherwise the lines would spread
    // over the whole page.
    grade->setRowStretch(porColuna, 1);
    return pPai;
}

// The toolbar is the button's parent and destroys it. An ampersand in pTitulo marks the letter
// that works with Alt.
QToolButton* Botao(QToolBar* pBarra, const char* pNome, const char* pTitulo, const char* pDica) {
    auto* b = new QToolButton(pBarra);
    b->setObjectName(pNome);
    b->setText(Q(pTitulo));
    b->setToolTip(Q(pDica));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pBarra->addWidget(b);
    return b;
}

} // namespace

TFormTeclas::TFormTeclas(QWidget* pParent) : QDialog(pParent) {
    setObjectName("FormTeclas");
    setWindowTitle(Q("Ajuda"));
    setFixedSize(376, 479);
    QFont pequena = font();
    pequena.setPointSize(7);
    // Set before the child widgets are created; they inherit the small size, and the tables have
    // to fit the fixed dialog size.
    setFont(pequena);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(4, 4, 4, 4);
    auto* titulo = new QLabel(Q("Teclas Rápidas"), this);
    titulo->setObjectName("lbTitulo");
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("background: #000080; color: white; font-weight: bold; padding: 4px;");
    coluna->addWidget(titulo);

    nbteclas = new QStackedWidget(this);
    nbteclas->setObjectName("nbteclas");
    for (const TPaginaTeclas& p : kPaginas) {
        auto* pagina = new QWidget(nbteclas);
        pagina->setObjectName(p.Nome);
        auto* caixa = new QVBoxLayout(pagina);
        caixa->setContentsMargins(0, 0, 0, 0);
        auto* grupo = new QGroupBox(Q(p.Titulo), pagina);
        caixa->addWidget(grupo);
        // Only this page has a second level: each tab gets its own widget filled by Linhas, while
        // the other pages put their lines straight into the group box.
        if (std::string_view(p.Nome) == "Pedidos") {
            auto* dentro = new QVBoxLayout(grupo);
            pcOrca = new QTabWidget(grupo);
            pcOrca->setObjectName("pcOrca");
            for (const char* aba : kAbas)
                pcOrca->addTab(Linhas(new QWidget(pcOrca), p.Nome, aba), Q(aba));
            dentro->addWidget(pcOrca);
        } else {
            Linhas(grupo, p.Nome, "");
        }
        nbteclas->addWidget(pagina);
    }
    // Stays out of sight until AjustaPagina finds a screen to explain; until then only the keys
    // for all screens are shown.
    nbteclas->hide();
    coluna->addWidget(nbteclas);

    gbTodas = new QGroupBox(Q(" Teclas para todas as telas "), this);
    gbTodas->setObjectName("gbTodas");
    auto* todas = new QVBoxLayout(gbTodas);
    todas->setContentsMargins(0, 0, 0, 0);
    todas->addWidget(Linhas(new QWidget(gbTodas), "", ""));
    // A child of gbTodas, placed under its lines. The caption supplies the Alt, so the "Menu"
    // entries of kLinhas hold the letter alone.
    gbMenu = new QGroupBox(Q("Menu Principal (Alt + )"), gbTodas);
    gbMenu->setObjectName("gbMenu");
    Linhas(gbMenu, "Menu", "");
    todas->addWidget(gbMenu);
    coluna->addWidget(gbTodas);

    auto* barra = new QToolBar(this);
    barra->setObjectName("tbBotoes");
    btAnterior =
        Botao(barra, "btAnterior", "&Anterior", "Volta para a tela anterior. Via teclado use seta p/ esquerda");
    btProximo = Botao(barra, "btProximo", "&Próxima", "Vai para a próxima tela. Via teclado use seta p/ direita");
    btFechar = Botao(barra, "btFechar", "&Fechar", "Fechar. Via teclado use Esc");
    coluna->addWidget(barra);
    connect(btAnterior, &QToolButton::clicked, this, [this] { btAnteriorClick(); });
    connect(btProximo, &QToolButton::clicked, this, [this] { btProximoClick(); });
    connect(btFechar, &QToolButton::clicked, this, &QDialog::reject);
    // the arrows reach the form before any control
    connect(new QShortcut(QKeySequence(Qt::Key_Left), this), &QShortcut::activated, this,
            [this] { btAnteriorClick(); });
    connect(new QShortcut(QKeySequence(Qt::Key_Right), this), &QShortcut::activated, this,
            [this] { btProximoClick(); });

    // Works because the size is already fixed above. On an available area of 1920 x 1040 at the
    // origin, the centre (959, 519) less the dialog's own (187, 239) puts its corner at (772,
    // 280).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// Before any selection this is "Ficha", the first page added; it is empty only if the notebook has
// no page.
std::string TFormTeclas::PaginaAtual() const {
    QWidget* p = nbteclas->currentWidget();
    return p ? p->objectName().toStdString() : std::string();
}

// Looks among the direct children only, so a widget deeper in a page cannot be taken for a page.
// An unknown name leaves the current page as it is.
void TFormTeclas::SelecionaPagina(const std::string& pPagina) {
    if (auto* p = nbteclas->findChild<QWidget*>(QString::fromStdString(pPagina), Qt::FindDirectChildrenOnly))
        nbteclas->setCurrentWidget(p);
}

// Compares the object names of both widgets with kTelas. Either pointer may be null: its name is
// then empty and equals no entry. A screen without an entry still shows the notebook, on the page
// it already had.
void TFormTeclas::AjustaPagina(QWidget* pAtiva, QWidget* pFilhoAtivo) {
    auto nome = [](QWidget* w) { return w ? UpperCase(w->objectName().toStdString()) : std::string(); };
    const std::string ativa = nome(pAtiva), filho = nome(pFilhoAtivo);
    // The main window and the login have no keys of their own here; with one of them active, only
    // an MDI child can bring up the notebook.
    const bool outraTela = pAtiva && ativa != "FRMMENU" && ativa != "FRMSENHA";
    if (!outraTela && !pFilhoAtivo)
        return;
    nbteclas->show();
    // Hidden first on each call, so a tab shown for an earlier screen does not linger; only the
    // FRMPEDIX case below can bring it back.
    pcOrca->setTabVisible(kAbaFarmacia, false);
    for (const TTelaPagina& t : kTelas) {
        if ((t.Filho ? filho : ativa) != t.Tela)
            continue;
        SelecionaPagina(t.Pagina);
        if (std::string_view(t.Tela) == "FRMPEDIX") {
            // pFilhoAtivo is not null here: the FRMPEDIX entry matches on the child's name, which
            // is empty for a null child.
            QWidget* farmacia = pFilhoAtivo->findChild<QWidget*>("pnlFarmacia");
            // isVisibleTo asks whether the panel would show if the child were shown, so the answer
            // does not depend on the child being visible on screen at this moment.
            pcOrca->setTabVisible(kAbaFarmacia, farmacia && farmacia->isVisibleTo(pFilhoAtivo));
        }
        return;
    }
}

// Gathers the two widgets AjustaPagina decides on, at the time of the call.
void TFormTeclas::FormShow() {
    QWidget* ativa = QApplication::activeWindow();
    // The help itself may already be the active window when it is shown; it must not count as the
    // screen to explain.
    if (ativa == this)
        ativa = nullptr;
    QWidget* filho = nullptr;
    if (QMdiArea* area = MainMdiArea())
        if (QMdiSubWindow* sub = area->currentSubWindow())
            filho = sub->widget();
    AjustaPagina(ativa, filho);
}

// Tries the tabs one by one in the direction of pPasso (-1 or 1), round the end, until a visible
// one is found. The last try, i = total, is the current tab again, so with a single visible tab
// nothing changes.
void TFormTeclas::MudaAba(int pPasso) {
    const int total = pcOrca->count();
    for (int i = 1; i <= total; ++i) {
        // In C++ the remainder of a negative number is negative, hence the added total and the
        // second %. From tab 0 of 4 with step -1: -1 % 4 = -1, plus 4 is 3; if tab 3 is hidden, i
        // = 2 gives -2, plus 4 is 2.
        const int aba = ((pcOrca->currentIndex() + pPasso * i) % total + total) % total;
        if (pcOrca->isTabVisible(aba)) {
            pcOrca->setCurrentIndex(aba);
            return;
        }
    }
}

void TFormTeclas::btAnteriorClick() {
    MudaAba(-1);
}

void TFormTeclas::btProximoClick() {
    MudaAba(1);
}

// Chooses the page anew at each show, because the user may have moved to another screen since the
// last one.
void TFormTeclas::showEvent(QShowEvent* pEvento) {
    QDialog::showEvent(pEvento);
    RunGuarded([this] { FormShow(); });
}
