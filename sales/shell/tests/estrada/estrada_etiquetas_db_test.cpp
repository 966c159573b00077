// The stock clerk's road through the labels: "Etiquetas" from the main menu, today's purchases searched with F4,
// the rows checked and Esc back to the inputs, the catalogue by basic reference searched with the mouse, its labels
// previewed and printed from the preview, the separation's direct print, and the screen opened and searched again
// (pictures under screenshots/etiquetas).
#include "platform/data/TDataSet.h"
#include "platform/report/ReportPrinting.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/products/KVFETQPR.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <map>

namespace {

using namespace korvel::test::estrada;

// Drives the label screen as a clerk would, with mouse clicks and keys, and checks what the
// screen, its grid and the print jobs show. Each test builds a list of steps, each with a name, a
// condition and an action, puts it behind the login steps and hands it to a TRoteiro before
// ExecutaVendalo runs the program. The conditions also store the screen and grid pointers that the
// later actions use, so the order of the steps matters. The verdict on the road is read after the
// program has returned.
class EstradaEtiquetas : public TEstrada {
protected:
    EstradaEtiquetas() : TEstrada("etiquetas") {}

    // Looks among the main menu's descendants by object name and takes the first visible one, so a
    // hidden screen of that name does not count. Null means no menu or no visible screen, which
    // lets the steps use it both to wait for opening and to wait for closing.
    QWidget* Tela() const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QStringLiteral("frmEtiquetasProd")))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Clicks the middle of the tab's rectangle, as a user would, instead of setting the index;
    // pIndice counts from 0. The assertion leaves this helper alone, so the calling step goes on
    // even if the tab widget is not found.
    void Aba(QWidget* pTela, int pIndice) {
        auto* paginas = Acha<QTabWidget>(pTela, "nb_Filtros");
        ASSERT_NE(paginas, nullptr);
        QTabBar* abas = paginas->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pIndice).center());
    }
    // A multimap keeps one entry per row, so a reference that stands in two purchases gives
    // count() 2 where a map would show 1. The walk moves the cursor of the grid's own dataset and
    // leaves it at the end.
    static std::multimap<std::string, double> Linhas(TDataSet& d) {
        std::multimap<std::string, double> l;
        for (d.First(); !d.Eof(); d.Next())
            l.emplace(d.FieldByName("REFPRO").AsString(), d.FieldByName("QTDETI").AsFloat());
        return l;
    }
};

TEST_F(EstradaEtiquetas, TodaysPurchasesWithF4ThenTheCatalogueByBasicReferenceWithTheMouse) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // Nearly every condition that waits for a screen asks this first, so that an action does not
    // click beneath a dialog that is still open.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // the prints reach this observer in place of the printer
    std::vector<TRenderedReport> impressos;
    std::vector<TPrintJob> trabalhos;
    // The scope has to outlive ExecutaVendalo, since the prints happen inside it. Both vectors are
    // filled in the same call, so impressos[i] and trabalhos[i] describe the same print.
    TPrintJobObserverScope observador([&](const TRenderedReport& r, const TPrintJob& j) {
        impressos.push_back(r);
        trabalhos.push_back(j);
    });
    // These live outside the steps because the lambdas capture them by reference: a condition
    // assigns the pointer and the later actions use it. After the screen has closed they must be
    // assigned again before use.
    QWidget* tela = nullptr;
    TDbGrid* grade = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "Etiquetas" from the menu
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             // The entry sits below a group of the tree, hence the recursive match; the exact
             // match keeps out longer captions that contain the word.
             const auto achados = arvore->findItems(QStringLiteral("Etiquetas"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_FALSE(achados.isEmpty());
             // visualItemRect is in viewport coordinates, so an item scrolled out of view would
             // give a point outside the viewport and the click would miss it.
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // 2. mode 0 at its defaults, F4 searches
        {"tela de etiquetas", [&] { return semModal() && (tela = Tela()) != nullptr; },
         [&] {
             // The condition has just stored the screen in tela; its && keeps the assignment from
             // happening while a dialog is active.
             Foto("etiquetas-aberta");
             EXPECT_TRUE(Acha<QRadioButton>(tela, "rbSelecao0")->isChecked());
             EXPECT_TRUE(Acha<QRadioButton>(tela, "rbQTDinformada")->isChecked());
             // Before a search there are no rows, so the grid panel and the print button must both
             // be disabled. The same button is expected enabled after the search.
             EXPECT_FALSE(Acha(tela, "pnlGrid")->isEnabled());
             EXPECT_FALSE(Acha(tela, "btImprime")->isEnabled());
             // The button is already checked, as asserted above, so the click leaves the choice as
             // it is and the search runs in mode 0.
             Clica(Acha(tela, "rbSelecao0"), "rbSelecao0");
             Tecla(Qt::Key_F4);
         }},
        {"compras de hoje",
         [&] {
             // The grid is looked up on each try of the condition, and the dataset is tested for
             // null before Active(), since neither is taken for granted while the search is
             // pending.
             grade = Acha<TDbGrid>(tela, "grdProduto");
             return semModal() && grade && grade->DataSet() && grade->DataSet()->Active();
         },
         [&] {
             Foto("etiquetas-compras");
             grade->grab().save(QString::fromStdString(pasta_ + "/etiquetas-compras-grade.png"));
             const auto l = Linhas(*grade->DataSet());
             // REG-BR-M in both purchases (the smaller of purchased and stock), REG-PR-M in the first
             EXPECT_EQ(l.count("REG-BR-M"), 2u);
             EXPECT_EQ(l.count("REG-PR-M"), 1u);
             // With rows on show the inputs are locked and printing is open. Esc must turn this
             // round, which the next step checks on the same controls.
             EXPECT_FALSE(Acha(tela, "btPesquisa")->isEnabled());
             EXPECT_TRUE(Acha(tela, "btImprime")->isEnabled());
             EXPECT_FALSE(Acha(tela, "rbSelecao")->isEnabled());
             // 3. Esc back to the inputs
             Tecla(Qt::Key_Escape);
         }},
        {"de volta à seleção", [&] { return Acha(tela, "btPesquisa")->isEnabled(); },
         [&] {
             // The grid pointer still serves here because the screen has stayed open; only its
             // dataset is closed, and the next search opens it again.
             EXPECT_FALSE(grade->DataSet()->Active());
             EXPECT_TRUE(Acha(tela, "rbSelecao")->isEnabled());
             // 4. "Cadastro" by the mouse, the basic reference on page "Produtos"
             Clica(Acha(tela, "rbSelecao5"), "rbSelecao5");
             Aba(tela, 1);
         }},
        {"página produtos", [&] { return Acha(tela, "ckREFBAS") && Acha(tela, "ckREFBAS")->isVisible(); },
         [&] {
             // Changing the page must not disturb the mode picked before it, so the radio button
             // is checked again before the filter is filled in.
             EXPECT_TRUE(Acha<QRadioButton>(tela, "rbSelecao5")->isChecked());
             Clica(Acha(tela, "ckREFBAS"), "ckREFBAS");
             // The prefix is typed in lower case while the rows expected back are in capitals, so
             // the search must find them whatever the case typed.
             Digita(Acha(tela, "edREFBAS"), "edREFBAS", "reg");
             Clica(Acha(tela, "btPesquisa"), "btPesquisa");
         }},
        {"catálogo", [&] { return semModal() && grade->DataSet() && grade->DataSet()->Active(); },
         [&] {
             Foto("etiquetas-cadastro");
             const auto l = Linhas(*grade->DataSet());
             // the tank top's two cells, one label each
             EXPECT_EQ(l.count("REG-BR-M"), 1u);
             EXPECT_EQ(l.count("REG-PR-M"), 1u);
             // This covers each row that the search returned, not just the two references counted
             // above; the reference is printed with a failure to tell which row was wrong.
             for (const auto& [referencia, quantidade] : l)
                 EXPECT_DOUBLE_EQ(quantidade, 1) << referencia;
             // 5. the built-in format "Padrão" chosen from the list
             Clica(Acha(tela, "cbFormato"), "cbFormato");
         }},
        {"lista de formatos", [] { return QApplication::activePopupWidget() != nullptr; },
         [&] {
             auto* combo = Acha<QComboBox>(tela, "cbFormato");
             // The row is looked up rather than fixed, so formats added before it do no harm. Home
             // goes to row 0 and each Down moves one on: for an index of 2, two Downs are sent. A
             // missing entry gives -1, for which the loop would send nothing and Return would pick
             // the wrong format, hence the assertion.
             const int linha = combo->findText(QStringLiteral("Padrão"));
             ASSERT_GE(linha, 0);
             Tecla(Qt::Key_Home);
             for (int i = 0; i < linha; ++i)
                 Tecla(Qt::Key_Down);
             Tecla(Qt::Key_Return);
         }},
        {"formato escolhido",
         [&] {
             // Both parts are needed: the popup must be gone before the print button can take a
             // click, and the text proves that the keys reached the intended row.
             return !QApplication::activePopupWidget() &&
                    Acha<QComboBox>(tela, "cbFormato")->currentText() == QStringLiteral("Padrão");
         },
         [&] { Depois([&] { Clica(Acha(tela, "btImprime"), "btImprime"); }); }},
        // 6. the preview, printed from its own button
        {"prévia", [] { return ModalDe("FRMRELATORIOS"); },
         [&] {
             Foto("etiquetas-previa");
             // The button is looked up in the active modal window because the preview is a window
             // of its own, not a part of the label screen.
             Clica(Acha(QApplication::activeModalWidget(), "SpdBtnImprimir"), "SpdBtnImprimir");
         }},
        {"impresso pela prévia", [&] { return impressos.size() == 1; },
         [&] {
             // A print started from the preview is expected to ask for the print dialog; the
             // direct print further on is expected not to.
             EXPECT_TRUE(trabalhos[0].ShowDialog);
             EXPECT_EQ(impressos[0].PageCount(), 1);
             Tecla(Qt::Key_Escape);
         }},
        {"de volta às linhas", [&] { return semModal() && Acha(tela, "btCancela")->isEnabled(); },
         [&] {
             // The first cancel leaves the rows and the Esc after it leaves the screen, which the
             // next condition confirms by Tela() returning null.
             Clica(Acha(tela, "btCancela"), "btCancela");
             Tecla(Qt::Key_Escape);
         }},
        // 7. the separation's direct print on a screen of its own, then the label screen again from the menu
        {"tela fechada", [&] { return semModal() && Tela() == nullptr; },
         [&] {
             {
                 // The inner block destroys this form before the road goes on to the menu. It has
                 // no parent, so Tela(), which searches below the main menu, cannot mistake it for
                 // the screen opened from there.
                 TfrmEtiquetasProd local;
                 local.ImprimeEtiquetaReferencia("REG-PR-M", "0", 3);
             }
             // The count is checked straight after the call, without a step to wait, so the direct
             // print must have reached the observer by the time the method returns. The assertion
             // also guards the index 1 used next.
             ASSERT_EQ(impressos.size(), 2u);
             EXPECT_FALSE(trabalhos[1].ShowDialog);
             Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
         }},
        {"menu outra vez", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             const auto achados = arvore->findItems(QStringLiteral("Etiquetas"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_FALSE(achados.isEmpty());
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela outra vez", [&] { return semModal() && (tela = Tela()) != nullptr; },
         [&] {
             // tela now points to the screen opened the second time; the old pointer belonged to
             // the one that was closed.
             Clica(Acha(tela, "rbSelecao0"), "rbSelecao0");
             Tecla(Qt::Key_F4);
         }},
        {"compras outra vez",
         [&] {
             // grade must be fetched anew as well, because the pointer kept from the first round
             // belongs to the closed screen.
             grade = Acha<TDbGrid>(tela, "grdProduto");
             return semModal() && grade && grade->DataSet() && grade->DataSet()->Active();
         },
         [&] {
             Foto("etiquetas-outra-vez");
             // The count equals that of the first search, so closing and reopening the screen must
             // neither lose nor double rows.
             EXPECT_EQ(Linhas(*grade->DataSet()).count("REG-BR-M"), 2u);
         }},
    };
    // The login steps have to stay in front, since the first step of this list waits for a
    // connected session.
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    // The steps run while this call is active, so everything they capture by reference must still
    // be alive here. The exit code is dropped; the road's own state decides the result.
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // Falha gives the reason for a failure and Completo shows that the last step was reached; both
    // are checked because a program that ended early need not have left a reason.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // Any message collected on the way fails the test, even if the road was completed.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

// Each filter page clicked with the mouse is whole in its pane: the page, as wide as it needs, fits beside the
// vertical scroll bar, so that no control of it is cut off at the pane's right edge.
TEST_F(EstradaEtiquetas, EveryFilterPageFitsItsPane) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems(QStringLiteral("Etiquetas"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_FALSE(achados.isEmpty());
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela", [&] { return semModal() && (tela = Tela()) != nullptr; },
         [&] {
             auto* paginas = Acha<QTabWidget>(tela, "nb_Filtros");
             ASSERT_NE(paginas, nullptr);
             // The number of pages is fixed here, so a page added or lost stops the test until
             // this expectation is looked at again.
             ASSERT_EQ(paginas->count(), 4);
             for (int i = 0; i < paginas->count(); ++i) {
                 // Puts the tab's caption into the failure messages of this round, since the same
                 // checks run for each of the four pages.
                 SCOPED_TRACE(Texto(paginas->tabText(i)));
                 Aba(tela, i);
                 // Lets the pending layout and resize events run, so that the widths read below
                 // belong to the page now on show and not to its state before the switch.
                 QApplication::processEvents();
                 ASSERT_EQ(paginas->currentIndex(), i);
                 // Each page must be a scroll area; its widget() is the real content, whose width
                 // can differ from that of the visible viewport.
                 auto* rolagem = qobject_cast<QScrollArea*>(paginas->currentWidget());
                 ASSERT_NE(rolagem, nullptr);
                 QWidget* pagina = rolagem->widget();
                 Foto("filtros-" + std::to_string(i));
                 // The viewport width already leaves out the vertical scroll bar. With a viewport
                 // of 400, a page needing 380 and laid out at 400 passes both checks; a page
                 // needing 420 fails the first, and one laid out at 420 fails the second.
                 EXPECT_GE(rolagem->viewport()->width(), pagina->minimumSizeHint().width());
                 EXPECT_LE(pagina->width(), rolagem->viewport()->width());
             }
         }},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    // The measurements are taken by the steps inside this call; what follows only tells whether
    // the road got to its end.
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
