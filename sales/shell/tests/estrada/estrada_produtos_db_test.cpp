// The stock clerk's roads through the real program: "Saldo Por Grade" from the main menu, the product picked in the
// product search by its grade reference, the matrix of the shirt shown per branch and colour by its sizes and
// switched to the retail prices (pictures under screenshots/produtos); "Movimentação" with the running balance of
// one cell (pictures under screenshots/movimentos).
#include "platform/data/TDataSet.h"
#include "platform/ui/TComboDlg.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the real program through two stock screens with clicks and keys, then checks the fields,
// data sets and pictures they leave. A road is a list of steps, each with a name, a condition and
// an action, and an action leaves the program in the state the next condition looks for. Some
// conditions also store the screen or grid they find in locals of the test, and later actions use
// these without another lookup, so the order of the steps matters. The script is started before
// the program runs, and its outcome is judged after the program returns. The fixtures add the
// screen lookup, the check box click and the picture folder.
class EstradaProdutos : public TEstrada {
protected:
    // The default argument gives TEST_F the constructor without arguments it needs, while a
    // derived fixture can still pass another name.
    explicit EstradaProdutos(std::string pEstrada = "produtos") : TEstrada(std::move(pEstrada)) {}

    // Returns null both before the main menu exists and while the screen is not showing, so a
    // step's condition can call it at any time.
    QWidget* Tela(const char* pNome) const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        // The search covers all descendants and goes on past hidden widgets of the same name, so a
        // hidden one does not mask the visible one.
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // A check box clicked on its box, as a user aims at it.
    void Marca(QCheckBox* pCaixa, const char* pNome) {
        // A failed ASSERT leaves only this method, not the step that called it.
        ASSERT_NE(pCaixa, nullptr) << pNome;
        ASSERT_TRUE(pCaixa->isVisible()) << pNome;
        // Eight pixels from the left edge and halfway down hits the box itself. The centre of a
        // wide check box could fall on empty space beyond its label, where Qt ignores the click.
        QTest::mouseClick(pCaixa, Qt::LeftButton, Qt::NoModifier, QPoint(8, pCaixa->height() / 2));
    }
};

// The stock clerk's second road: the movements of a cell, with pictures under screenshots/movimentos.
class EstradaMovimentos : public EstradaProdutos {
protected:
    EstradaMovimentos() : EstradaProdutos("movimentos") {}
};

TEST_F(EstradaProdutos, TheBalanceByGradeOfAProductPickedInTheProductSearch) {
    QApplication& app = korvel::test::UiApp();
    // Lets the event loop end once the road has closed the last window.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // Conditions on the screens behind a dialog include this test, because an open modal dialog
    // blocks input to the other windows.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Both pointers are filled by later conditions and captured by reference, so they must be
    // declared outside the steps and outlive the run.
    QWidget* saldo = nullptr;
    TDbGrid* matriz = nullptr;
    std::vector<TPasso> passos = {
        {"login", [] { return ModalDe("frmSenha"); },
         [&] {
             QWidget* login = QApplication::activeModalWidget();
             Digita(Acha(login, "edtUsuario"), "edtUsuario", "GERENTE");
             Digita(Acha(login, "edtSenha"), "edtSenha", "Balcao48");
             // Tab takes the focus out of the password before the branch is read.
             Tecla(Qt::Key_Tab);
             auto* filial = Acha<QComboBox>(login, "EditFilial");
             ASSERT_NE(filial, nullptr);
             // A branch the login already shows is kept, and 001 is typed only into an empty box.
             if (filial->currentText().isEmpty())
                 Digita(filial, "EditFilial", "001");
             Clica(Acha(login, "btnOK"), "btnOK");
         }},
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "Saldo Por Grade" from the menu
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QStringLiteral("Saldo Por Grade"), Qt::MatchExactly | Qt::MatchRecursive);
             // Exactly one entry at any depth may carry this title, otherwise front() could open
             // another screen.
             ASSERT_EQ(achados.size(), 1);
             // The rectangle used for the click is in viewport coordinates, so the entry must be
             // scrolled into view first or the click would miss it.
             arvore->scrollToItem(achados.front());
             Foto("menu-painel");
             // Tree entries are not widgets, so the click goes to the viewport at the entry's
             // centre.
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // 2. the reference field's button opens the product search
        {"tela de saldo por grade", [&] { return semModal() && (saldo = Tela("frmSaldoGrade")) != nullptr; },
         [&] {
             Foto("saldo-grade-aberto");
             auto* referencia = Acha<TComboDlg>(saldo, "edREFBAS");
             ASSERT_NE(referencia, nullptr);
             // The input state: nothing chosen, search possible, nothing to cancel. The last step
             // looks for the enabled search button again after Esc.
             EXPECT_TRUE(referencia->text().isEmpty());
             EXPECT_TRUE(Acha(saldo, "btPesquisar")->isEnabled());
             EXPECT_FALSE(Acha(saldo, "btCancelar")->isEnabled());
             Clica(referencia->Button(), "edREFBAS.Button");
         }},
        // 3. the product by the grade reference of one of its cells
        {"pesquisa de produtos", [] { return ModalDe("frmAchaPro"); },
         [&] {
             QWidget* dialogo = QApplication::activeModalWidget();
             Foto("pesquisa-produtos");
             auto* fichario = Acha<QTabWidget>(dialogo, "Fichario");
             ASSERT_NE(fichario, nullptr);
             QTabBar* abas = fichario->tabBar();
             // Tab indexes start at 0, so 2 is the third tab. The title check that follows catches
             // a change in the order of the tabs.
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(2).center());
             EXPECT_EQ(Texto(fichario->tabText(fichario->currentIndex())), "&Contendo Grade Com");
             Marca(Acha<QCheckBox>(dialogo, "CheckBoxRef"), "CheckBoxRef");
             EXPECT_TRUE(Acha<QCheckBox>(dialogo, "CheckBoxRef")->isChecked());
             // The reference is typed in lower case and names one cell of the grade, yet the
             // search is expected to answer with the whole product.
             Digita(Acha(dialogo, "edReferencia"), "edReferencia", "cam-pr-p");
             Tecla(Qt::Key_F4);
         }},
        {"produtos achados",
         [] {
             // An empty result does not satisfy this condition, so the road cannot go on to choose
             // a product that was not found.
             auto* grade = Acha<TDbGrid>(QApplication::activeModalWidget(), "GridProdutos");
             return grade && grade->DataSet()->Active() && !grade->DataSet()->IsEmpty();
         },
         [&] {
             QWidget* dialogo = QApplication::activeModalWidget();
             Foto("pesquisa-produtos-resultado");
             auto* grade = Acha<TDbGrid>(dialogo, "GridProdutos");
             EXPECT_EQ(grade->DataSet()->RecordCount(), 1);
             EXPECT_EQ(grade->DataSet()->FieldByName("DESMAT").AsString(), "CAMISA POLO");
             // The Return that follows names no widget, so it chooses the product only if the grid
             // already has the focus.
             EXPECT_TRUE(grade->View()->hasFocus());
             // 4. Enter on the result chooses the product
             Tecla(Qt::Key_Return);
         }},
        {"produto escolhido",
         [&] {
             // The field receives the base reference CAM, not the cell reference cam-pr-p typed in
             // the search.
             auto* referencia = Acha<QLineEdit>(saldo, "edREFBAS");
             return semModal() && referencia && referencia->text() == QLatin1String("CAM");
         },
         [&] {
             Foto("saldo-grade-produto");
             // 5. F4 searches
             Clica(Acha(saldo, "edData"), "edData");
             // The click on the date before this puts the focus in the screen, where F4 must
             // arrive.
             Tecla(Qt::Key_F4);
         }},
        {"matriz",
         [&] {
             // Stored here for this and the later steps, which use the grid without a null test.
             matriz = Acha<TDbGrid>(saldo, "grdPesquisa");
             return semModal() && matriz && matriz->DataSet()->Active() && !matriz->DataSet()->IsEmpty();
         },
         [&] {
             Foto("matriz-estoque");
             // A second picture holds the grid alone, next to the one the step takes with Foto.
             matriz->grab().save(QString::fromStdString(pasta_ + "/matriz-estoque-grade.png"));
             TDataSet& m = *matriz->DataSet();
             // Without a row for branch 001 the rest of this action is skipped, including the
             // change of price type, so the next step's condition is not met.
             ASSERT_TRUE(m.Locate("CODFIL", Variant(std::string("001"))));
             // the shirt's sizes P and M, never the box that M holds
             EXPECT_NE(m.FindField("sldp"), nullptr);
             // The matrix has one balance field per size, named sld plus the size, so P gives sldp
             // and M gives sldm. FindField is used because a missing field must come back as null
             // here.
             EXPECT_NE(m.FindField("sldm"), nullptr);
             EXPECT_EQ(m.FindField("sldcx"), nullptr);
             // the group title band above the size titles
             QHeaderView* titulos = matriz->View()->horizontalHeader();
             // Two title rows need more than two text lines: with a font 16 pixels high the header
             // must be taller than 32.
             EXPECT_GT(titulos->height(), 2 * matriz->fontMetrics().height());
             // The inputs are locked while a result is shown, and Esc unlocks them.
             EXPECT_FALSE(Acha(saldo, "edREFBAS")->isEnabled());
             // 6. "Tipo de Exibição" shows the retail prices
             auto* tipo = Acha<QComboBox>(saldo, "edFiltroColunas");
             Clica(tipo, "edFiltroColunas");
             // The letter goes to whatever holds the focus after the click, which need not be the
             // combo box itself once its list is open.
             QTest::keyClicks(QApplication::focusWidget(), "P");
             Tecla(Qt::Key_Return);
         }},
        {"preços de varejo",
         [&] {
             // The entry was picked by its letter P, but the value mapped to it is V, and that
             // value is what the condition compares.
             auto* tipo = Acha<TMappedComboBox>(saldo, "edFiltroColunas");
             return semModal() && tipo && tipo->Value() == "V";
         },
         [&] {
             Foto("matriz-varejo");
             matriz->grab().save(QString::fromStdString(pasta_ + "/matriz-varejo-grade.png"));
             bool varejo = false, saldoReal = false;
             // Each entry of Selected begins with the field name followed by a tab. Matching at
             // position 0 with the tab included keeps sldp from also matching a longer name such
             // as sldpp.
             for (const std::string& l : matriz->Selected()) {
                 varejo = varejo || l.rfind("varp\t", 0) == 0;
                 saldoReal = saldoReal || l.rfind("sldp\t", 0) == 0;
             }
             // The switch must replace the columns: the retail price of size P is in and its
             // balance is out.
             EXPECT_TRUE(varejo);
             EXPECT_FALSE(saldoReal);
             // 7. Esc leaves the result, the inputs as they were
             Clica(matriz->View()->viewport(), "grdPesquisa");
             Tecla(Qt::Key_Escape);
         }},
        {"de volta à entrada", [&] { return Acha(saldo, "btPesquisar")->isEnabled(); },
         [&] {
             Foto("saldo-grade-entrada");
             // Leaving the result closes its data set, while the reference stays for another
             // search.
             EXPECT_FALSE(matriz->DataSet()->Active());
             EXPECT_EQ(Texto(Acha<QLineEdit>(saldo, "edREFBAS")->text()), "CAM");
         }},
    };
    // The steps are moved into the script, so passos must not be used after this.
    TRoteiro roteiro(std::move(passos));
    // Must come before ExecutaVendalo, which does not return until the program ends.
    roteiro.Inicia();
    // the end of the road closes the program
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Checked apart from Falha, so a program that closed before the last step also fails the test.
    EXPECT_TRUE(roteiro.Completo());
    // This road expects no message at all, so each recorded one is reported as its own failure.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

TEST_F(EstradaMovimentos, TheMovementsOfAGradeCellWithTheirRunningBalance) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    TDbGrid* lista = nullptr;
    // Read once, so both ends of the period come from the same day even if the run crosses
    // midnight.
    const QDate hoje = QDate::currentDate();
    // one choice of a list typed in its box, as a user picks it
    auto escolhe = [&](const char* pNome, const char* pTexto) {
        // This lista is the combo box and hides the outer lista, which is the grid of movements.
        auto* lista = Acha<QComboBox>(tela, pNome);
        Clica(lista, pNome);
        // The text is typed at the focused widget after the click and then confirmed with Return.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(pTexto));
        Tecla(Qt::Key_Return);
    };
    std::vector<TPasso> passos = {
        {"login", [] { return ModalDe("frmSenha"); },
         [&] {
             QWidget* login = QApplication::activeModalWidget();
             Digita(Acha(login, "edtUsuario"), "edtUsuario", "GERENTE");
             Digita(Acha(login, "edtSenha"), "edtSenha", "Balcao48");
             Tecla(Qt::Key_Tab);
             auto* filial = Acha<QComboBox>(login, "EditFilial");
             ASSERT_NE(filial, nullptr);
             if (filial->currentText().isEmpty())
                 Digita(filial, "EditFilial", "001");
             Clica(Acha(login, "btnOK"), "btnOK");
         }},
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "Movimentação" from the menu
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("Movimentação"), Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // 2. branch, reference, stock type and period typed
        {"tela de movimentação", [&] { return semModal() && (tela = Tela("frmHisMov")) != nullptr; },
         [&] {
             Foto("movimentacao-aberta");
             // The search stays disabled until a product is known, and the next step waits for
             // this button to learn that the reference was found.
             EXPECT_FALSE(Acha(tela, "btPesquisar")->isEnabled());
             escolhe("Edfilial", "001");
             // This screen takes the full cell reference, here size M, where the balance screen
             // worked with the base reference.
             Digita(Acha(tela, "Edrefpro"), "Edrefpro", "cam-pr-m");
             Tecla(Qt::Key_Return);
         }},
        {"produto achado", [&] { return Acha(tela, "btPesquisar")->isEnabled(); },
         [&] {
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "lbDesmat")->text()), "CAMISA POLO");
             escolhe("Edestoque", "Loja");
             // Three days back to today spans four calendar days. On 2 March of a common year the
             // start is 27 February, typed as 27/02 and the year.
             Digita(Acha(tela, "EdDataIni"), "EdDataIni", hoje.addDays(-3).toString(QStringLiteral("dd/MM/yyyy")));
             Digita(Acha(tela, "EdDataFim"), "EdDataFim", hoje.toString(QStringLiteral("dd/MM/yyyy")));
             Foto("movimentacao-entradas");
             // 3. F4 lists the movements (pressed in the end date, where the typing stopped)
             QTest::keyClick(Acha(tela, "EdDataFim"), Qt::Key_F4);
         }},
        {"movimentos",
         [&] {
             // Only an open data set is required, so an empty list reaches the count below and
             // fails there with its number.
             lista = Acha<TDbGrid>(tela, "GrdEstoque");
             return semModal() && lista && lista->DataSet()->Active();
         },
         [&] {
             Foto("movimentacao-lista");
             lista->grab().save(QString::fromStdString(pasta_ + "/movimentacao-lista-grade.png"));
             TDataSet& m = *lista->DataSet();
             EXPECT_EQ(m.RecordCount(), 4);
             m.Last();
             // The running balance is read at both ends of the list: 10 on the last row and 12 on
             // the first.
             EXPECT_DOUBLE_EQ(m.FieldByName("SALATU").AsFloat(), 10);
             m.First();
             EXPECT_DOUBLE_EQ(m.FieldByName("SALATU").AsFloat(), 12);
             // As in the balance screen, a shown result locks the inputs, and the last step waits
             // for this field to be enabled again.
             EXPECT_FALSE(Acha(tela, "Edrefpro")->isEnabled());
             // 4. Esc returns to the inputs
             Clica(lista->View()->viewport(), "GrdEstoque");
             Tecla(Qt::Key_Escape);
         }},
        {"de volta à entrada", [&] { return Acha(tela, "Edrefpro")->isEnabled(); },
         [&] { EXPECT_FALSE(lista->DataSet()->Active()); }},
    };
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // A message during the road fails the test even when all the steps were completed.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
