// The main window offscreen: permissions on items, the tree menu, layouts and looks, closing.
#include "sales/shell/KVFPRINC.h"

#include "platform/rtl/Paths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/WindowsColor.h"
#include "sales/foundation/FuncoesGerais.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/ui/ServicosPesquisa.h"
#include "shared/log/KVULogErro.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using korvel::test::TAmbienteShell;

// The main window with the shared pictures, shown without being activated (so no login starts).
struct TJanela {
    // Declared before the window so that the shared pictures exist when it is built and outlive
    // it.
    TDUMMY dummy;
    TfrmMenu frm;
    TJanela() {
        // Activation is what starts the login, so a test that shows the window must not activate
        // it.
        frm.setAttribute(Qt::WA_ShowWithoutActivating);
        frm.resize(1024, 700);
    }
    void Mostra() {
        frm.show();
        // Showing queues events; running them here means that visibility and sizes are settled
        // before a test reads them.
        QCoreApplication::processEvents();
    }
    // Tests use the returned pointer without a check, so a name passed here must belong to an
    // existing component.
    QAction* C(const char* pNome) { return frm.Componente(pNome); }
};

// One flag per permission, all with the same value. Permission numbers start at 1, so permission
// 40 sits at index 39, written as 40 - 1 in the tests.
std::vector<bool> Todas(bool pValor) {
    return std::vector<bool>(TSessao::QuantidadePermissoes, pValor);
}

TEST(MenuPrincipal, PermissionsOnMenuAndToolBarItems) {
    TAmbienteShell ambiente;
    TJanela j;
    // an item beyond the table with one governed sub-item
    QMenu* alem = j.frm.Principal->addMenu("Alem");
    SetTag(alem->menuAction(), 1001);
    // Disabled beforehand, so that a wrongly applied permission would show by enabling it. The
    // sub-item starts enabled and must end disabled, which proves that the walk goes below a
    // skipped item.
    alem->menuAction()->setEnabled(false);
    QAction* dentro = alem->addAction("Dentro");
    SetTag(dentro, 40);

    struct Caso {
        const char* Nome;
        // The enabled state expected while permission 40 is the one permission missing.
        bool SemPermissao40Habilitado;
    } casos[] = {{"Saldo1", false}, {"Histrico2", true}, {"SaldoPorGrade1", true}, {"Etiquetas1", true}};

    Sessao().Permissoes = Todas(true);
    Sessao().Permissoes[40 - 1] = false;
    j.Mostra();
    // The switch comes before the visibility checks because the new layout hides the tool bars
    // whatever the permissions say.
    j.frm.AlternaLayoutMenu(); // classic, where the tool bars show
    j.frm.AplicaPermissoes();

    for (const Caso& c : casos)
        EXPECT_EQ(j.C(c.Nome)->isEnabled(), c.SemPermissao40Habilitado) << c.Nome;
    EXPECT_FALSE(j.C("tbiSaldo")->isVisible());
    EXPECT_TRUE(j.C("tbiHistPro")->isVisible());
    EXPECT_FALSE(alem->menuAction()->isEnabled()) << "a Tag above 1000 keeps its state";
    EXPECT_FALSE(dentro->isEnabled()) << "and its sub-items are walked";
    EXPECT_TRUE(j.frm.TBProduto->isVisible());

    // a tool bar whose items are all hidden closes and its View item is unchecked
    for (QAction* item : j.frm.TBGeral->actions())
        item->setVisible(false);
    j.frm.AplicaPermissoes();
    EXPECT_FALSE(j.frm.TBGeral->isVisible());
    EXPECT_FALSE(j.frm.mn_geral->isChecked());
    EXPECT_TRUE(j.frm.mn_produto->isChecked());
}

TEST(MenuPrincipal, TreeEntriesAskForTheirPermissionAndRunTheirComponent) {
    TAmbienteShell ambiente;
    TJanela j;
    j.Mostra();
    std::vector<std::string> executados;
    for (const char* nome : {"acSaldo", "acHistPro"})
        j.frm.DefineComando(nome, [&executados, nome] { executados.push_back(nome); });
    j.frm.MontaArvoreMenu(*j.frm.TreeMenu);
    ASSERT_EQ(MenuKorvel().size(), 40u);

    struct Caso {
        // Position in the tree counted from 1, with group headings included and children following
        // their parent.
        int Entrada;
        // Whether permission 40 is granted; the others are denied in each row, which is why entry
        // 7 is refused for permission 201.
        bool Permissao40;
        std::vector<std::string> Executados;
        std::string Aviso;
    } casos[] = {
        {8, false, {}, "Usuário sem a permissão: 40"},
        {8, true, {"acSaldo"}, ""},
        {7, false, {}, "Usuário sem a permissão: 201"},
        {30, true, {}, ""}, // Redução Z: no such component
        {31, true, {}, ""}, // DAV Emitidos
        {6, true, {}, ""},  // a group heading
    };
    for (const Caso& c : casos) {
        executados.clear();
        ambiente.Mensagens.clear();
        Sessao().Permissoes = Todas(false);
        Sessao().Permissoes[40 - 1] = c.Permissao40;
        QTreeWidgetItemIterator it(j.frm.TreeMenu);
        // The iterator already stands on the first entry, so entry 8 takes seven steps. It also
        // visits children of collapsed headings, so nothing has to be expanded first.
        for (int i = 1; i < c.Entrada; ++i)
            ++it;
        j.frm.TreeMenu->setCurrentItem(*it);
        j.frm.ExecutaNoArvore();
        EXPECT_EQ(executados, c.Executados) << c.Entrada;
        if (c.Aviso.empty()) {
            EXPECT_TRUE(ambiente.Mensagens.empty()) << c.Entrada;
        } else {
            ASSERT_EQ(ambiente.Mensagens.size(), 1u) << c.Entrada;
            EXPECT_EQ(ambiente.Mensagens[0].Text, c.Aviso);
            EXPECT_EQ(ambiente.Mensagens[0].Caption, "Aviso");
        }
    }
}

TEST(MenuPrincipal, TheTreePanelGrowsAndShrinksInSteps) {
    TAmbienteShell ambiente;
    TJanela j;
    j.Mostra();
    j.frm.MontaArvoreMenu(*j.frm.TreeMenu);
    j.frm.ImgMenuComClick();
    EXPECT_TRUE(j.frm.pn_menu->isVisible());
    EXPECT_TRUE(j.frm.ImgMenuSem->isVisible());
    EXPECT_FALSE(j.frm.ImgMenuCom->isVisible());
    // The panel grows in steps of 50 until it passes the window height less 155. For a window 700
    // high the limit is 545, and 550 is the first multiple of 50 beyond it.
    EXPECT_GT(j.frm.pn_menu->height(), j.frm.height() - 155);
    EXPECT_EQ(j.frm.pn_menu->height() % 50, 0);
    EXPECT_EQ(j.frm.TreeMenu->currentItem(), j.frm.TreeMenu->topLevelItem(0));
    // the first heading, selected and collapsed, opens with one click
    QTreeWidgetItem* parceiro = j.frm.TreeMenu->topLevelItem(0);
    EXPECT_FALSE(parceiro->isExpanded());
    QCoreApplication::processEvents();
    // Item views take mouse events on their viewport, and visualItemRect answers in the same
    // coordinates, so the click lands on the heading.
    QTest::mouseClick(j.frm.TreeMenu->viewport(), Qt::LeftButton, Qt::NoModifier,
                      j.frm.TreeMenu->visualItemRect(parceiro).center());
    EXPECT_TRUE(parceiro->isExpanded());
    // every entry is shown whole, the longest ones too
    j.frm.TreeMenu->expandAll();
    QCoreApplication::processEvents();
    const QFontMetrics metricas = j.frm.TreeMenu->fontMetrics();
    for (QTreeWidgetItemIterator it(j.frm.TreeMenu); *it; ++it) {
        const QRect linha = j.frm.TreeMenu->visualItemRect(*it);
        // The left edge already contains the indentation; adding the icon and the text width gives
        // the right end of the entry, which must fit in the viewport.
        EXPECT_LE(linha.left() + j.frm.TreeMenu->iconSize().width() + metricas.horizontalAdvance((*it)->text(0)),
                  j.frm.TreeMenu->viewport()->width())
            << (*it)->text(0).toStdString();
    }
    j.frm.RecolheMenu();
    EXPECT_FALSE(j.frm.pn_menu->isVisible());
    EXPECT_TRUE(j.frm.ImgMenuCom->isVisible());
}

TEST(MenuPrincipal, TheNewLayoutHidesMenuAndToolBarsAndTheClassicOneRestoresThemFromTheSettings) {
    TAmbienteShell ambiente;
    // Written before the window is built, so that the classic layout later finds this tool bar
    // switched off in the settings.
    TIniFile(ObtemArquivoIni()).WriteBool("BARRAS", "Produto", false);
    TJanela j;
    j.Mostra();
    ASSERT_TRUE(j.frm.LayoutNovo());
    for (auto [barra, item] : j.frm.Barras()) {
        // Checking a View item must not bring its tool bar up while the new layout is on. It also
        // leaves mn_produto checked, so the later unchecked state has to come from the settings.
        item->setChecked(true);
        EXPECT_FALSE(barra->isVisible()) << barra->objectName().toStdString();
    }
    j.frm.AtualizaBarras();
    for (auto [barra, item] : j.frm.Barras())
        EXPECT_FALSE(barra->isVisible()) << barra->objectName().toStdString();
    EXPECT_FALSE(j.frm.menuBar()->isVisible());
    EXPECT_FALSE(j.frm.Principal->menuAction()->isVisible());
    EXPECT_TRUE(j.frm.pn_layoutTopo->isVisible());

    j.frm.AlternaLayoutMenu();
    EXPECT_FALSE(j.frm.LayoutNovo());
    EXPECT_TRUE(j.frm.menuBar()->isVisible());
    EXPECT_TRUE(j.frm.Principal->menuAction()->isVisible());
    EXPECT_FALSE(j.frm.pn_layoutTopo->isVisible());
    // The saved false wins over the item checked above. The other four bars have no saved value in
    // this test and come up visible.
    EXPECT_FALSE(j.frm.TBProduto->isVisible());
    EXPECT_FALSE(j.frm.mn_produto->isChecked());
    for (QToolBar* b : {j.frm.TBParceiro, j.frm.TBPedix, j.frm.TBVendas, j.frm.TBGeral})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();

    // the View items then govern the tool bars, and the settings keep them
    j.frm.mn_ven->trigger();
    EXPECT_FALSE(j.frm.TBVendas->isVisible());
    j.frm.GravaIniBarras();
    j.frm.GravaIniMenu();
    const TIniFile ini(ObtemArquivoIni());
    // Each default is the opposite of the expected value, so a key that was not written makes the
    // check fail instead of passing by accident.
    EXPECT_FALSE(ini.ReadBool("BARRAS", "Vendas", true));
    EXPECT_TRUE(ini.ReadBool("BARRAS", "Geral", false));
    EXPECT_FALSE(ini.ReadBool("MENU", "LayoutNovo", true));
}

TEST(MenuPrincipal, LooksSetTheCaptionAndThePanelColours) {
    TAmbienteShell ambiente;
    TJanela j;
    // The low byte is red and the high byte blue: 14734018 is 0xE0D2C2, which gives red C2, green
    // D2 and blue E0.
    EXPECT_EQ(ColorFromBgr(14734018), QColor(0xC2, 0xD2, 0xE0));
    EXPECT_EQ(ColorFromBgr(16631739), QColor(0xBB, 0xC7, 0xFD));
    j.frm.AplicaTemaMenu(true);
    // The caption names the look the item would switch to, not the one in force, so the light look
    // offers the dark one.
    EXPECT_EQ(j.C("ac_PadraoClaro")->text().toStdString(), "Menu Escuro");
    // In the light look this panel differs from the other three; in the dark look all four share
    // one colour.
    EXPECT_EQ(ControlColor(j.frm.pn_menu), QColor(Qt::white));
    for (QWidget* w : std::initializer_list<QWidget*>{j.frm.pn_sub, j.frm.TreeMenu, j.frm.pnl_consultas})
        EXPECT_EQ(ControlColor(w), QColor(0xC2, 0xD2, 0xE0));
    // Compared as images because QPixmap has no equality operator.
    EXPECT_EQ(j.frm.ImgEsquerda->pixmap().toImage(), j.dummy.Claro.Esquerda.toImage());
    j.frm.AplicaTemaMenu(false);
    EXPECT_EQ(j.C("ac_PadraoClaro")->text().toStdString(), "Menu Claro");
    for (QWidget* w : std::initializer_list<QWidget*>{j.frm.pn_menu, j.frm.pn_sub, j.frm.TreeMenu, j.frm.pnl_consultas})
        EXPECT_EQ(ControlColor(w), QColor(0x99, 0xB3, 0xCA));
    EXPECT_EQ(j.frm.ImgEsquerda->pixmap().toImage(), j.dummy.Escuro.Esquerda.toImage());
}

// The login form of the test: the user gives up.
struct TSenhaTeste final : QDialog {
    // Static because the window creates the form through the registry and the test has no instance
    // to ask. The count outlives a test, so it is reset before use.
    static inline int Vezes = 0;
    // Returns at once without showing anything, so no modal loop blocks the test.
    int exec() override {
        ++Vezes;
        return QDialog::Rejected;
    }
};

TEST(MenuPrincipal, AnsweringNoToTheClosingQuestionWithNobodyLoggedInBringsTheLoginBack) {
    TAmbienteShell ambiente;
    RegistraJanela<TSenhaTeste>("TfrmSenha");
    TSenhaTeste::Vezes = 0;
    TJanela j;
    j.Mostra();
    j.frm.Area->addSubWindow(new QWidget)->show();
    Sessao().LoginPendente = false;
    // Answers are used in order: No keeps the window open at the first close, Yes lets it go when
    // the question comes back after the login is given up.
    ambiente.Respostas = {idNo, idYes};

    EXPECT_FALSE(j.frm.close());
    EXPECT_TRUE(j.frm.isVisible());
    // Refusing to close with nobody logged in marks the login as pending again, which is what
    // makes the next activation ask for it.
    EXPECT_TRUE(Sessao().LoginPendente);
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Fechar o Korvel Lojane Pedix?");
    EXPECT_EQ(ambiente.Mensagens[0].Caption, "Saída");
    EXPECT_EQ(ambiente.Mensagens[0].Buttons, mbYesNo);

    // the first activation runs again: the login is shown, the user gives up, and the window closes
    for (int i = 0; i < 20 && TSenhaTeste::Vezes == 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(TSenhaTeste::Vezes, 1);
    EXPECT_EQ(ambiente.Mensagens.size(), 2u);
    EXPECT_FALSE(j.frm.isVisible());
}

TEST(MenuPrincipal, ClosingDeletesTheSessionFiles) {
    TAmbienteShell ambiente;
    TJanela j;
    j.Mostra();
    const std::string arquivo = ambiente.Pasta() + "/sessao.tmp";
    // The temporary stream closes at the end of the statement, so the file is complete and no
    // longer open when the window tries to delete it.
    std::ofstream(arquivo) << "x";
    // The second path was not created: a session file that is already gone must not stop the
    // closing, and the list must still end empty.
    Sessao().ArquivosTemporarios = {arquivo, ambiente.Pasta() + "/ja_apagado.tmp"};
    EXPECT_TRUE(j.frm.close());
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_TRUE(Sessao().ArquivosTemporarios.empty());
}

// Counts log lines carrying the closing error, one per line at most. A log that does not exist
// gives 0.
int EntradasLog(const std::string& pArquivo) {
    std::ifstream in(pArquivo);
    int n = 0;
    for (std::string linha; std::getline(in, linha);)
        if (linha.find("-Erro-TfrmMenu.FormClose") != std::string::npos)
            ++n;
    return n;
}

TEST(MenuPrincipalDeathTest, AFailureWhileClosingIsLoggedAndEndsWithANonZeroCode) {
    // In this style the child process runs the test again from its start, so the lines before
    // EXPECT_EXIT execute in both processes. create_directories accepts a folder that is already
    // there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TAmbienteShell ambiente("fecho");
    // a session file that cannot be deleted: a folder with something in it
    const std::string pasta = ambiente.Pasta() + "/ocupada";
    std::filesystem::create_directories(pasta + "/dentro");
    // If close() simply returned, the child would leave with 0, so the expected code 1 can only
    // come from the failure path. The window lives in the child alone; the parent reads the log it
    // left.
    EXPECT_EXIT(
        {
            TJanela j;
            j.Mostra();
            Sessao().ArquivosTemporarios = {pasta};
            j.frm.close();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(EntradasLog(ArquivoLogErro()), 1);
}

// The window's pixels, saved for a person to look at.
QImage Captura(TJanela& j, const std::string& pNome) {
    // Pending layout and paint work is finished first, so the picture shows the state the test has
    // just set.
    QCoreApplication::processEvents();
    const QImage imagem = j.frm.grab().toImage();
    const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(pasta);
    imagem.save(QString::fromStdString(pasta + "/" + pNome + ".png"));
    return imagem;
}

TEST(MenuPrincipal, ScreenshotsOfBothLayoutsAndLooks) {
    TAmbienteShell ambiente;
    // a logo file of the settings, so the classic layout keeps it as it is
    const std::string logo = ambiente.Pasta() + "/logo.png";
    LogoPrograma().save(QString::fromStdString(logo));
    // Assigned through the returned reference before the window is built, so that the window finds
    // this file.
    TfrmMenu::ArquivoLogo() = logo;
    // Puts the default name back even when a failed ASSERT leaves the test early. It is declared
    // before the window, so it runs after the window is gone.
    struct TRestauraLogo {
        ~TRestauraLogo() { TfrmMenu::ArquivoLogo() = "Korvelw.bmp"; }
    } restaura;
    TJanela j;
    j.frm.MontaArvoreMenu(*j.frm.TreeMenu);
    j.Mostra();
    j.frm.AplicaTemaMenu(true);
    j.frm.ImgMenuComClick();
    Captura(j, "vendalo_menu_novo_claro");
    j.frm.AplicaTemaMenu(false);
    Captura(j, "vendalo_menu_novo_escuro");
    j.frm.RecolheMenu();
    // From here on the layout is classic, and the pixel checks at the end depend on it. The tree
    // panel is folded away first.
    j.frm.AlternaLayoutMenu();
    j.frm.AplicaTemaMenu(true);
    Captura(j, "vendalo_menu_classico_claro");
    j.frm.AplicaTemaMenu(false);
    Captura(j, "vendalo_menu_classico_escuro");

    // the logo at the top right of the MDI area
    const QImage area = j.frm.Area->viewport()->grab().toImage();
    const QImage figura = LogoPrograma().toImage();
    ASSERT_GE(area.width(), figura.width());
    // The logo sits flush with the right edge: in an area 1000 wide, a logo 300 wide starts at x
    // 700. The ASSERT above keeps this from going negative.
    const int x0 = area.width() - figura.width();
    for (const QPoint p : {QPoint(5, 5), QPoint(figura.width() - 5, 5), QPoint(100, 100)})
        EXPECT_EQ(area.pixelColor(x0 + p.x(), p.y()), figura.pixelColor(p)) << p.x() << "," << p.y();
    // Five pixels left of the logo the colour must differ from the logo's own edge, which shows
    // that the picture was neither stretched nor shifted to the left.
    EXPECT_NE(area.pixelColor(x0 - 5, 5), figura.pixelColor(0, 5));
}

} // namespace

namespace {

TEST(MenuPrincipal, PreferenceItemsAndHelp) {
    TAmbienteShell ambiente;
    TJanela j;
    // checking one search item unchecks the other
    j.C("mnBuscaDescricao")->trigger();
    j.C("mnBuscaPalavra")->trigger();
    EXPECT_TRUE(j.C("mnBuscaPalavra")->isChecked());
    EXPECT_FALSE(j.C("mnBuscaDescricao")->isChecked());
    // 24h and 48h switch over whichever is clicked
    j.C("mn24h")->setChecked(true);
    j.C("mn48h")->setChecked(false);
    j.C("mn24h")->trigger();
    EXPECT_FALSE(j.C("mn24h")->isChecked());
    EXPECT_TRUE(j.C("mn48h")->isChecked());
    // The second click is on the same item, now unchecked; the pair swaps again, so exactly one of
    // the two stays checked.
    j.C("mn24h")->trigger();
    EXPECT_TRUE(j.C("mn24h")->isChecked());
    EXPECT_FALSE(j.C("mn48h")->isChecked());
    // the order by tab number cannot be checked while tabs are hidden
    Sessao().OcultarComandas = true;
    // Starts as true, so the refusal has to clear the session value as well as leave the item
    // unchecked.
    Sessao().Comanda = true;
    j.C("mnComanda")->trigger();
    EXPECT_FALSE(j.C("mnComanda")->isChecked());
    EXPECT_FALSE(Sessao().Comanda);
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text,
              "Não é permitido marcar esta opção quando Ocultar Comandas está ativa (Tela de Configurações)");
    EXPECT_EQ(j.C("miSobre")->text().toStdString(), "Sobre o Korvel Lojane Pedix");

    // F1 opens the help file beside the program only when there is one; without it the user is told
    std::vector<std::string> abertos;
    // The replacement records paths instead of opening them. The previous opener is put back
    // before the recorded list goes out of scope.
    const TDocumentOpener antes = SetDocumentOpener([&abertos](const std::string& p) { abertos.push_back(p); });
    const std::string ajuda = ExecutableDirectory() + "Pedix.hlp";
    ambiente.Mensagens.clear();
    j.C("AjudadoKorvelPedix1")->trigger();
    ASSERT_EQ(ambiente.Mensagens.size(), 1u);
    EXPECT_EQ(ambiente.Mensagens[0].Text, "Arquivo de ajuda não encontrado: " + ajuda);
    // The file is created beside the test program and removed right after the second trigger, so
    // the next run again starts without it.
    std::ofstream(ajuda) << "ajuda";
    j.C("AjudadoKorvelPedix1")->trigger();
    std::filesystem::remove(ajuda);
    SetDocumentOpener(antes);
    // One entry in all: it belongs to the second trigger, so the first one showed its message
    // without calling the opener.
    EXPECT_EQ(abertos, std::vector<std::string>{ajuda});
}

TEST(MenuPrincipal, SearchDialogsReachTheLoginAndThePartnerRegistrationThroughTheWindow) {
    TAmbienteShell ambiente;
    // Registered while no window exists; the services look for the window when they are called,
    // not when they are registered.
    Registra<IServicosPesquisa>(ServicosPesquisaMenu());
    {
        TJanela j;
        Sessao().UsuarioApelido = "MARIA";
        EXPECT_EQ(Servico<IServicosPesquisa>().ApelidoUsuario(), "MARIA");
        Servico<IServicosPesquisa>().CadastroParceiro(); // without its permission
        ASSERT_EQ(ambiente.Mensagens.size(), 1u);
        EXPECT_EQ(ambiente.Mensagens[0].Text, "Usuário não tem permissão para acessar o Cadastro de Parceiros!");
    }
    // The inner block has destroyed the window, so the same call that answered MARIA now throws
    // instead of reaching a window that is gone.
    EXPECT_THROW(Servico<IServicosPesquisa>().ApelidoUsuario(), Exception);
    // The registration outlives this test unless it is withdrawn, and later tests would then find
    // these services.
    Desregistra<IServicosPesquisa>();
}

} // namespace
