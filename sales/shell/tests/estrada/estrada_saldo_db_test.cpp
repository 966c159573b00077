// The stock clerk's road through the stock balance: "Saldo" from the main menu, the shirt's cell typed in the product
// field and searched with Enter, the pivot by branch and stock type with its footers, the pending balances by nature,
// the pending deliveries and a supervisor's recalculation (pictures under screenshots/saldo).
#include "platform/data/TDataSet.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Walks the stock balance screen through two searches and checks the grids, footers and labels on
// the way. Each step waits for a condition and then acts, and two conditions also store the screen
// and the pivot grid they find, which the later steps use. The pivot's dataset being open or
// closed carries the road: open after a search, closed once Esc has gone back to the inputs, open
// again for the second product.
class EstradaSaldo : public TEstrada {
protected:
    EstradaSaldo() : TEstrada("saldo") {}

    // Only a visible window counts, so a hidden one of the same name is passed over; null means
    // there is no main window yet or no such screen on show.
    QWidget* Tela(const char* pNome) const {
        TfrmMenu* menu = frmMenu();
        if (!menu)
            return nullptr;
        for (QWidget* w : menu->findChildren<QWidget*>(QString::fromLatin1(pNome)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // Clicks the tab's header as the user would, not setting the page by code; pIndice counts from
    // zero. A missing tab control ends this helper only, not the calling step.
    void Aba(QWidget* pTela, int pIndice) {
        auto* paginas = Acha<QTabWidget>(pTela, "PageControl1");
        ASSERT_NE(paginas, nullptr);
        QTabBar* abas = paginas->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pIndice).center());
    }
};

TEST_F(EstradaSaldo, TheStockOfACellByBranchAndStockTypeWithItsFramesAndARecalculation) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Both pointers outlive the steps that capture them by reference, as the program runs and ends
    // inside this test body.
    QWidget* tela = nullptr;
    TDbGrid* pivo = nullptr;
    std::vector<TPasso> passos = {
        {"login", [] { return ModalDe("frmSenha"); },
         [&] {
             QWidget* login = QApplication::activeModalWidget();
             Digita(Acha(login, "edtUsuario"), "edtUsuario", "GERENTE");
             Digita(Acha(login, "edtSenha"), "edtSenha", "Balcao48");
             Tecla(Qt::Key_Tab);
             auto* filial = Acha<QComboBox>(login, "EditFilial");
             ASSERT_NE(filial, nullptr);
             // The branch is typed only when the dialog has not already filled it in after Tab
             // leaves the password.
             if (filial->currentText().isEmpty())
                 Digita(filial, "EditFilial", "001");
             Clica(Acha(login, "btnOK"), "btnOK");
         }},
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "Saldo" from the menu
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems(QStringLiteral("Saldo"), Qt::MatchExactly | Qt::MatchRecursive);
             // The match is on the whole text, so longer entries that contain "Saldo" do not
             // count; exactly one is required before the first is used.
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // 2. the cell typed in the product field, Enter searches
        {"tela de saldo", [&] { return semModal() && (tela = Tela("frmSalEst")) != nullptr; },
         [&] {
             Foto("saldo-aberto");
             EXPECT_TRUE(Acha(tela, "btPesquisar")->isEnabled());
             EXPECT_FALSE(Acha(tela, "sbDesfaz")->isEnabled());
             EXPECT_FALSE(Acha(tela, "gbPromocoes")->isVisible());
             // Typed in lower case on purpose for the road: step 6 expects to read CAM-BR-M back.
             Digita(Acha(tela, "ComboDlgProduto"), "ComboDlgProduto", "cam-br-m");
             Tecla(Qt::Key_Return);
         }},
        {"saldo por filial",
         [&] {
             // The grid is looked up before anything is tested and then guarded against null,
             // because the condition may be asked before the search has brought rows.
             pivo = Acha<TDbGrid>(tela, "griditens");
             return semModal() && pivo && pivo->DataSet()->Active() && !pivo->DataSet()->IsEmpty();
         },
         [&] {
             Foto("saldo-por-filial");
             pivo->grab().save(QString::fromStdString(pasta_ + "/saldo-por-filial-grade.png"));
             TDataSet& s = *pivo->DataSet();
             // Moves the dataset to branch 001, so the figures below belong to that row whatever
             // the order of the branches.
             ASSERT_TRUE(s.Locate("CODFIL", Variant(std::string("001"))));
             EXPECT_DOUBLE_EQ(s.FieldByName("QTD1").AsFloat(), 6);
             EXPECT_DOUBLE_EQ(s.FieldByName("SLD1").AsFloat(), 4);
             EXPECT_DOUBLE_EQ(s.FieldByName("QTD2").AsFloat(), 6);
             EXPECT_DOUBLE_EQ(s.FieldByName("QTDPED").AsFloat(), 10);
             // Only the presence of a total is checked, not its value.
             EXPECT_FALSE(pivo->FooterValue("QTD1").empty());
             EXPECT_EQ(pivo->TitleLines(), 4);
             EXPECT_EQ(Acha<QLabel>(tela, "lbDesmat")->text().toStdString(), "CAMISA POLO");
             // The promotions box was hidden when the screen opened, and its showing goes with a
             // found product; the product field is locked for as long as the result stands.
             EXPECT_TRUE(Acha(tela, "gbPromocoes")->isVisible());
             EXPECT_FALSE(Acha(tela, "ComboDlgProduto")->isEnabled());
             // 3. the pending balances by nature
             Aba(tela, 1);
         }},
        {"pendente por natureza",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "gd_Saldos");
             return g && g->isVisible() && g->DataSet()->Active();
         },
         [&] {
             Foto("pendente-por-natureza");
             TDataSet& n = *Acha<TDbGrid>(tela, "gd_Saldos")->DataSet();
             // With a single row, the nature below can be read from the current record without a
             // search.
             EXPECT_EQ(n.RecordCount(), 1);
             EXPECT_EQ(n.FieldByName("NATUREZA").AsString(), "Venda para entrega futura");
             // 4. the pending supplier deliveries
             Aba(tela, 2);
         }},
        {"entregas pendentes",
         [&] {
             auto* g = Acha<TDbGrid>(tela, "gdEntregas");
             return g && g->isVisible();
         },
         [&] {
             Foto("entregas-pendentes");
             EXPECT_EQ(Acha<TDbGrid>(tela, "gdEntregas")->DataSet()->FieldByName("NOMCLI").AsString(),
                       "Têxtil Sul Ltda");
             // 5. back to the branches, a supervisor recalculates
             Aba(tela, 0);
             Clica(Acha(tela, "RecalculaSaldo"), "RecalculaSaldo");
         }},
        {"supervisor", [] { return ModalDe("frmAutoriza"); },
         [&] {
             QWidget* dialogo = QApplication::activeModalWidget();
             Foto("recalculo-supervisor");
             Digita(Acha(dialogo, "edNome"), "edNome", "GERENTE");
             Digita(Acha(dialogo, "edSenha"), "edSenha", "Balcao48");
             Clica(Acha(dialogo, "btnOk"), "btnOk");
         }},
        {"recalculado", [&] { return semModal() && pivo->DataSet()->Active(); },
         [&] {
             Foto("recalculado");
             TDataSet& s = *pivo->DataSet();
             // The position is set again, not trusted to have survived the recalculation. The
             // quantity must come out as the same 6 read before it.
             ASSERT_TRUE(s.Locate("CODFIL", Variant(std::string("001"))));
             EXPECT_DOUBLE_EQ(s.FieldByName("QTD1").AsFloat(), 6);
             // 6. Esc returns to the inputs, the product as typed
             Clica(pivo->View()->viewport(), "griditens");
             Tecla(Qt::Key_Escape);
         }},
        {"de volta à entrada", [&] { return Acha(tela, "btPesquisar")->isEnabled(); },
         [&] {
             Foto("saldo-entrada");
             // The closed dataset is also what the next search relies on: its condition waits for
             // an open one, and rows left from the shirt would satisfy it at once.
             EXPECT_FALSE(pivo->DataSet()->Active());
             EXPECT_EQ(Acha<QLineEdit>(tela, "ComboDlgProduto")->text().toStdString(), "CAM-BR-M");
             // 7. another product: the putty of the DAV screen, with its retail price
             Digita(Acha(tela, "ComboDlgProduto"), "ComboDlgProduto", "MC25");
             Tecla(Qt::Key_Return);
         }},
        {"saldo da massa", [&] { return semModal() && pivo->DataSet()->Active() && !pivo->DataSet()->IsEmpty(); },
         [&] {
             Foto("saldo-massa");
             EXPECT_EQ(Acha<QLabel>(tela, "lbDesmat")->text().toStdString(), "MASSA CORRIDA 25KG");
             EXPECT_EQ(Acha<QLabel>(tela, "lbValorPreco")->text().toStdString(), "100,00");
         }},
    };
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Catches a program that closed before the road reached its last step.
    EXPECT_TRUE(roteiro.Completo());
    // No step here clears or expects messages, so any message recorded during the whole road fails
    // the test.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
