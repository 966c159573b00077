// The buyer's road through the product history: "Histórico" of the products' menu, the shirt's CAM-BR-P typed with a
// period of 200 days, F4 with a supervisor's authorisation, the monthly bar chart, the balance by branch, the average
// cost and Esc back to the inputs (pictures under screenshots/historico-produto).
#include "platform/data/TDataSet.h"
#include "platform/ui/TChart.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QDate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the product history from the tree menu through a search, its result pages and back to the
// inputs. The steps share the pointer tela, which the condition of the screen's first step fills,
// and each page is entered with Aba while the condition of the next step waits for that page's
// chart or grid to be visible with open data. The checks read the datasets behind the controls as
// well as the controls.
class EstradaHistoricoProduto : public TEstrada {
protected:
    EstradaHistoricoProduto() : TEstrada("historico-produto") {}

    // Returns the first visible widget of that name below the main menu. It gives null while the
    // menu or the screen is not there, so a condition can simply be tried again.
    QWidget* Tela(const char* pNome) const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // pIndice is the position of the tab, counted from 0, and the click goes to the middle of its
    // rectangle. A missing page control ends the helper but not the step that called it.
    void Aba(QWidget* pTela, int pIndice) {
        auto* paginas = Acha<QTabWidget>(pTela, "PageControl1");
        ASSERT_NE(paginas, nullptr);
        QTabBar* abas = paginas->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pIndice).center());
    }
};

TEST_F(EstradaHistoricoProduto, TheChartsBalanceAndAverageCostOfTheShirt) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    QWidget* tela = nullptr;
    // Read once, so that the start date typed and the month expected in the chart come from the
    // same day.
    const QDate hoje = QDate::currentDate();
    // Indexed with month() - 1, as QDate counts months from 1: a run in March 2026 takes meses[2]
    // and expects the title "MAR/2026".
    const char* const meses[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    std::vector<TPasso> road = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "Histórico" of the products
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             QTreeWidgetItem* item = nullptr;
             // The caption alone is not enough, since the entry is told apart by its parent's
             // text, which must begin with "Produto". Top-level items have no parent and are
             // passed over; should several match, the last one is taken.
             for (QTreeWidgetItem* i :
                  arvore->findItems(QString::fromUtf8("Histórico"), Qt::MatchExactly | Qt::MatchRecursive))
                 if (i->parent() && i->parent()->text(0).startsWith(QStringLiteral("Produto")))
                     item = i;
             ASSERT_NE(item, nullptr);
             arvore->scrollToItem(item);
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(item).center());
         }},
        // 2. the reference and the period typed, F4 searches
        {"tela do histórico", [&] { return semModal() && (tela = Tela("frmHisPro")) != nullptr; },
         [&] {
             Foto("historico-aberto");
             // Search enabled and undo disabled is the input state. The end of the road waits for
             // the search button to be enabled again as the sign of being back in it.
             EXPECT_TRUE(Acha(tela, "btPesquisar")->isEnabled());
             EXPECT_FALSE(Acha(tela, "btDesfaz")->isEnabled());
             // Typed in lower case on purpose: the last step expects the field to hold the
             // reference in capitals.
             Digita(Acha(tela, "ComboCodRef"), "ComboCodRef", "cam-br-p");
             Digita(Acha(tela, "DtInicial"), "DtInicial", hoje.addDays(-200).toString(QStringLiteral("dd/MM/yyyy")));
             Foto("historico-entradas");
             // The description must already be on show before the search, so it comes from the
             // typed reference and not from the result.
             EXPECT_EQ(Texto(Acha<QLabel>(tela, "lbDesmat")->text()), "CAMISA POLO");
             // The key is handed to Depois instead of being sent in the step itself, because the
             // search brings up a modal dialog that the next step has to answer.
             Depois([this] { Tecla(Qt::Key_F4); });
         }},
        // 3. the workstation asks a supervisor's password for the product data
        {"autorização", [] { return ModalDe("frmAutoriza"); },
         [&] {
             // The fields are looked up in the dialog, not in tela, which lies beneath it while
             // the password is being asked.
             QWidget* dialogo = QApplication::activeModalWidget();
             Foto("historico-autorizacao");
             Digita(Acha(dialogo, "edNome"), "edNome", "GERENTE");
             Digita(Acha(dialogo, "edSenha"), "edSenha", "Balcao48");
             Clica(Acha(dialogo, "btnOk"), "btnOk");
         }},
        {"gráfico mensal",
         [&] {
             // The search is over when the dialog has gone and the chart is visible with an open
             // dataset; the pointers are tested in that order, so no null is followed.
             auto* g = Acha<TChart>(tela, "GraficoBarras");
             return semModal() && g && g->isVisible() && g->Model.DataSet && g->Model.DataSet->Active();
         },
         [&] {
             Foto("historico-grafico");
             auto* g = Acha<TChart>(tela, "GraficoBarras");
             g->grab().save(QString::fromStdString(pasta_ + "/historico-grafico-barras.png"));
             TDataSet& d = *g->Model.DataSet;
             // The expected number of rows is fixed, although the period moves with the day of the
             // run.
             EXPECT_EQ(d.RecordCount(), 6);
             // The last row must be the current month, which checks the order of the rows and the
             // end of the period together. First() then puts the cursor back, as this is the
             // chart's own dataset and not a copy.
             d.Last();
             EXPECT_EQ(d.FieldByName("TITULO").AsString(),
                       std::string(meses[hoje.month() - 1]) + "/" + std::to_string(hoje.year()));
             d.First();
             // The inputs stay locked while a result is on show.
             EXPECT_FALSE(Acha(tela, "ComboCodRef")->isEnabled());
             // 4. the balance by branch
             Aba(tela, 2);
         }},
        {"saldo por filial",
         [&] {
             // Visibility shows that the click changed the page and Active() that its data has
             // been opened; the step needs both.
             auto* g = Acha<TDbGrid>(tela, "gdSaldo");
             return g && g->isVisible() && g->DataSet()->Active();
         },
         [&] {
             Foto("historico-saldo");
             auto* g = Acha<TDbGrid>(tela, "gdSaldo");
             // The total is only required to be there, not to have a given value. Locate then
             // proves that branch 002 is among the rows, wherever it stands.
             EXPECT_FALSE(g->FooterValue("QTD1").empty());
             EXPECT_TRUE(g->DataSet()->Locate("CODFIL", Variant(std::string("002"))));
             // 5. the average cost
             Aba(tela, 6);
         }},
        {"custo médio",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "gdCusMed");
             return g && g->isVisible() && g->DataSet()->Active();
         },
         [&] {
             Foto("historico-custo-medio");
             auto* g = Acha<TDbGrid>(tela, "gdCusMed");
             EXPECT_GT(g->DataSet()->RecordCount(), 0);
             // 6. Esc returns to the inputs
             Clica(g->View()->viewport(), "gdCusMed");
             // The click on the grid just before makes the key follow a user's action inside the
             // result page, so Esc is tried from there.
             Tecla(Qt::Key_Escape);
         }},
        {"de volta à entrada", [&] { return Acha(tela, "btPesquisar")->isEnabled(); },
         [&] {
             Foto("historico-entrada");
             // Going back keeps what was entered: the reference is still in the field, now in
             // capitals, although it was typed as "cam-br-p".
             EXPECT_EQ(Acha<QLineEdit>(tela, "ComboCodRef")->text().toStdString(), "CAM-BR-P");
         }},
    };
    passos.insert(passos.end(), road.begin(), road.end());
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    // Runs the program together with the steps. The lambdas refer to locals of this test, so those
    // must stay in scope until it returns.
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // A message the program raised on the way counts as a failure even when all the steps were
    // done.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
