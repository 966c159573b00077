// The customer's current account and credit score through the real program: the demo person opened from the menu,
// its current-account page with the limits, bearers and billing dates, a billing date added by its button, and
// its credit-score page with the points tree and the committed amount; then the changes are abandoned. Every step
// leaves a picture under screenshots/parceiro-credito.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/uTreeViewKorvel.h"

#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Walks a demo customer through the current-account and credit-score pages of the running program
// and checks grids, datasets and displayed amounts. The steps follow the login steps in one script
// and hand over to each other through conditions on the form: loaded, page reached, row being
// inserted, changes abandoned, screen closed. They share one form pointer, filled when the screen
// opens and used by the steps after it. The billing date is added only if its button is enabled,
// so the checks on it depend on that button too. Messages are expected to stay empty until the
// changes are abandoned.
class EstradaParceiroCredito : public TEstradaParceiro {
protected:
    EstradaParceiroCredito() : TEstradaParceiro("parceiro-credito") {}
};

TEST_F(EstradaParceiroCredito, TheCurrentAccountAndTheCreditScoreOfADemoCustomer) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Captured by reference in the steps below, so the value stored when the screen opens is the
    // one the later steps see.
    TfrmParceiro* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    const std::vector<TPasso> demais = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             // Exactly one entry may match, at whatever depth; with two the click could land on
             // the wrong screen.
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             const QRect r = arvore->visualItemRect(achados.front());
             // The click goes to the viewport, which is the widget that receives the mouse in a Qt
             // scroll area and the one the rectangle is measured in.
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             // The cast gives null if the open screen is another form, and the step then stops
             // before typing into it.
             ASSERT_NE(tela, nullptr);
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             // The rectangle of a hidden tab is null, so the click below would miss it; checking
             // first gives a clear failure instead.
             ASSERT_TRUE(tela->Controle<QTabWidget>("Fichario")->isTabVisible(pgContaCorrente));
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgContaCorrente).center());
         }},
        {"conta corrente", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgContaCorrente; },
         [&] {
             FotoTela("conta-corrente");
             EXPECT_TRUE(tela->Controle<TDbGrid>("gdlimccc")->isVisible());
             // One limit row is current, and the bearers checked below belong to it, so a
             // different demo limit would change both counts.
             EXPECT_EQ(tela->Dados().qrlim.RecordCount(), 1);
             // the bearers of the current limit, one per branch
             EXPECT_EQ(tela->Dados().qr_limxfil.RecordCount(), 2);
             EXPECT_TRUE(tela->Controle<TDbGrid>("grPortadorFil")->isEnabled());
             // A disabled button is a valid state here: the click is skipped and the next step has
             // to let the run go on without an inserted row.
             if (tela->Controle<QToolButton>("btIncluiFat")->isEnabled())
                 Clica(tela->Controle<QToolButton>("btIncluiFat"), "btIncluiFat");
         }},
        {"data incluida",
         [&] {
             // Passes at once when the button is disabled, as nothing was added. When it is
             // enabled, the step waits until the dataset is really inserting.
             return !tela->Controle<QToolButton>("btIncluiFat")->isEnabled() || tela->Dados().qrdxc.State() == dsInsert;
         },
         [&] {
             FotoTela("data-incluida");
             // The same test as in the condition: if the button is enabled, the dataset has been
             // seen inserting, so the current row is the new one and its DIASEM starts at "0".
             if (tela->Controle<QToolButton>("btIncluiFat")->isEnabled()) {
                 EXPECT_EQ(tela->Dados().qrdxc.FieldByName("DIASEM").AsString(), "0");
             }
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             ASSERT_TRUE(tela->Controle<QTabWidget>("Fichario")->isTabVisible(pgCreditScore));
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgCreditScore).center());
         }},
        {"credit score",
         [&] { return semModal() && tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgCreditScore; },
         [&] {
             FotoTela("credit-score");
             // Only the presence of points is required, so a change in how many groups the tree
             // shows does not break the test.
             EXPECT_GT(tela->Controle<TfcTreeViewKORVEL>("tvPontos")->topLevelItemCount(), 0);
             // the demo person's open debts
             EXPECT_EQ(Texto(tela->Controle<QLineEdit>("DBLIMCOM")->text()), "361.00");
             // Just a value is required here, not a given amount, unlike the committed amount
             // above.
             EXPECT_FALSE(tela->Controle<QLineEdit>("DBLIMDIS")->text().isEmpty());
             EXPECT_TRUE(Mensagens().empty());
             // Set before Escape, because the question about abandoning the changes is answered
             // from this list while the key is handled.
             ambiente_->Respostas = {idYes};
             // The click puts the focus inside the form, so that Escape reaches it and not some
             // other window.
             Clica(tela->Controle<TDbEdit>("DBNOMCLI"), "DBNOMCLI");
             Tecla(Qt::Key_Escape);
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             FotoTela("abandonado");
             // The question has served its purpose; clearing it leaves the final loop only
             // messages that nobody expected.
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("fechada"); }},
    };
    passos.insert(passos.end(), demais.begin(), demais.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // Starting comes before running the program, since the steps can only play while its event
    // loop turns.
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Checked besides the failure text, so a program that ends early with steps still unplayed
    // does not pass.
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
