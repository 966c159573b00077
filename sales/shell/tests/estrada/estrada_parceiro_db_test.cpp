// The partner registration's road through the real program: the screen opened from the menu, a demo customer
// typed by code, its address page in the foreign layout, a new customer, undo and closing; a user without the
// registration rights is refused. Every step leaves a picture under screenshots/parceiro.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbEdit.h"
#include "platform/ui/TMappedComboBox.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the partner screen of the running program from opening to closing, through four scripted
// sessions: a full tour with a refusal at its end, repeated opening, closing with and without
// changes, and a switch of person type. A script is a list of steps, each a condition and an
// action, started before the program runs and played while its event loop turns. Steps share a
// pointer to the open form, stored anew whenever the screen opens. Answers to questions must be
// set before the key or click that raises them, and messages are compared and then cleared so that
// the next check sees only new ones.
class EstradaParceiro : public TEstradaParceiro {
protected:
    EstradaParceiro() : TEstradaParceiro("parceiro") {}
};

TEST_F(EstradaParceiro, TheRegistrationOpensFromTheMenuLoadsACustomerAndStartsANewOne) {
    // One session covers the whole tour, and its steps depend on the state left by those before:
    // the loaded customer is abandoned before a new one is started, and the rights are taken away
    // only after the screen has closed.
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    TfrmParceiro* tela = nullptr;
    // The login is written out here, with its own branch handling, where the other tests take
    // their login steps from Login().
    std::vector<TPasso> passos = {
        {"login", [] { return ModalDe("frmSenha"); },
         [&] {
             QWidget* login = QApplication::activeModalWidget();
             Digita(Acha(login, "edtUsuario"), "edtUsuario", "GERENTE");
             Digita(Acha(login, "edtSenha"), "edtSenha", "Balcao48");
             // Tab leaves the password field, so that the branch can be filled from the user
             // before it is looked at below.
             Tecla(Qt::Key_Tab);
             auto* filial = Acha<QComboBox>(login, "EditFilial");
             ASSERT_NE(filial, nullptr);
             // A branch already shown is kept; typing into it would add to or replace the
             // program's own choice.
             if (filial->currentText().isEmpty())
                 Digita(filial, "EditFilial", "001");
             Clica(Acha(login, "btnOK"), "btnOK");
         }},
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // the registration in the menu: "Parceiro", "Cadastro"
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // The parent is checked before its text is read: a top-level item has none, and
             // reading through the null pointer would crash the run.
             ASSERT_NE(achados.front()->parent(), nullptr);
             EXPECT_EQ(Texto(achados.front()->parent()->text(0)), "Parceiro");
             arvore->scrollToItem(achados.front());
             Foto("menu-parceiro");
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             FotoTela("aberta");
             EXPECT_EQ(Texto(tela->windowTitle()), "Cadastro de Parceiros");
             // The screen opens in browse mode, with nothing loaded; the code typed below is what
             // brings it into edit mode.
             EXPECT_FALSE(tela->EmEdicao());
             EXPECT_TRUE(tela->Controle<QToolButton>("BtnNovo")->isEnabled());
             EXPECT_TRUE(tela->Controle<QLabel>("lb_aviso")->isHidden());
             // QTabWidget counts hidden pages too, so this number does not depend on which pages
             // the customer or the rights bring into view.
             EXPECT_EQ(tela->Controle<QTabWidget>("Fichario")->count(), 13);
             // a demo customer by its code
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             FotoTela("identificacao");
             // The text is compared with its "&", because tabText returns the raw caption
             // including the mnemonic mark.
             EXPECT_EQ(Texto(tela->Controle<QTabWidget>("Fichario")
                                 ->tabText(tela->Controle<QTabWidget>("Fichario")->currentIndex())),
                       "&Identificação");
             EXPECT_FALSE(tela->Controle<TDbEdit>("DBNOMCLI")->text().isEmpty());
             EXPECT_EQ(Texto(tela->Controle<QComboBox>("DBFLGTIP")->currentText()), "Física");
             EXPECT_TRUE(tela->Controle<TDbEdit>("DBNOMCLI")->isEnabled());
             // The code is locked while a partner is being edited. That is why the steps that
             // close the screen click this field only after the edit mode has ended.
             EXPECT_FALSE(tela->Controle<QLineEdit>("EditCodigo")->isEnabled());
             // the addresses, switched to a foreign country
             QTabBar* abas = tela->Controle<QTabWidget>("Fichario")->tabBar();
             // The tab rectangle is in the coordinates of the bar, so the click is sent to the bar
             // and not to the tab widget.
             QTest::mouseClick(abas, Qt::LeftButton, Qt::NoModifier, abas->tabRect(pgEnderecos).center());
         }},
        {"enderecos", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgEnderecos; },
         [&] {
             FotoTela("enderecos");
             // The starting layout is the domestic one, with the postal code shown. The step
             // "endereco estrangeiro" checks the opposite on the same fields.
             EXPECT_TRUE(tela->Controle<TDbEdit>("DBCODCEPCli")->isVisible());
             EXPECT_FALSE(tela->Controle<TDbEdit>("DBENDERECli")->text().isEmpty());
             // Opens the list of countries; the next step starts when the popup is there to take
             // keys.
             Clica(tela->Controle<TMappedComboBox>("DBCODPAI_END"), "DBCODPAI_END");
         }},
        {"paises", [&] { return QApplication::activePopupWidget() != nullptr; },
         [&] {
             QAbstractItemView* lista = tela->Controle<TMappedComboBox>("DBCODPAI_END")->view();
             // The letters go to the popup's list, where they search for an entry by its
             // beginning, and Return chooses it. Which country matches is left to the data; later
             // only "BRASIL" is ruled out.
             QTest::keyClicks(lista, "EST");
             QTest::keyClick(lista, Qt::Key_Return);
         }},
        {"endereco estrangeiro", [&] { return QApplication::activePopupWidget() == nullptr; },
         [&] {
             FotoTela("endereco-estrangeiro");
             EXPECT_NE(Texto(tela->Controle<TMappedComboBox>("DBCODPAI_END")->currentText()), "BRASIL");
             EXPECT_TRUE(tela->Controle<TDbEdit>("DBESTRANCli")->isVisible());
             EXPECT_FALSE(tela->Controle<TDbEdit>("DBCODCEPCli")->isVisible());
             // The foreign layout also moves the street field, so its position is checked along
             // with what is shown and hidden.
             EXPECT_EQ(tela->Controle<TDbEdit>("DBENDERECli")->y(), 48);
             // Esc abandons the changes
             Clica(tela->Controle<TDbEdit>("DBESTRANCli"), "DBESTRANCli");
             // The answer is in place before Escape, as the question comes up while the key is
             // handled.
             ambiente_->Respostas = {idYes};
             Tecla(Qt::Key_Escape);
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             FotoTela("abandonado");
             // No step has cleared the messages before this point, so comparing the whole list
             // also shows that opening, loading and changing the address raised none.
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Foram alterados dados deste parceiro. Deseja "
                                                             "abandonar estas alterações?"});
             // Possible again only because the undo brought the form back to browse mode, where
             // this button was seen enabled at the start.
             Clica(tela->Controle<QToolButton>("BtnNovo"), "BtnNovo");
         }},
        {"novo cliente", [&] { return semModal() && tela->EmEdicao() && tela->Documento().Carga.Novo; },
         [&] {
             FotoTela("novo");
             // the next code of the branch's counter
             EXPECT_GT(std::stoi(Texto(tela->Controle<QLineEdit>("EditCodigo")->text())), 0);
             EXPECT_EQ(tela->Controle<QTabWidget>("Fichario")->currentIndex(), pgIdentificacao);
             // A new partner starts on the first page with the cursor in the name, ready for
             // typing.
             EXPECT_EQ(QApplication::focusWidget(), tela->Controle<TDbEdit>("DBNOMCLI"));
             // A name is typed so that there is something to abandon, and Escape has to ask.
             Digita(tela->Controle<TDbEdit>("DBNOMCLI"), "DBNOMCLI", "CLIENTE DA ESTRADA");
             // The question from the first undo is still in the list; without clearing it the
             // count in the next step would be 2 and not 1.
             ambiente_->Mensagens.clear();
             ambiente_->Respostas = {idYes};
             Tecla(Qt::Key_Escape);
         }},
        {"novo abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // The count is enough here, as the wording of the question was compared when the
             // loaded customer was abandoned.
             EXPECT_EQ(Mensagens().size(), 1u);
             // in browse mode Esc closes the screen
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; },
         [&] {
             Foto("fechada");
             // The list was cleared just before Escape, so this shows that closing in browse mode
             // asks nothing.
             EXPECT_TRUE(Mensagens().empty());
             // a user with neither right to the registration is refused
             Sessao().Permissoes[0] = false;
             // The array starts at 0, so the two rights taken away are numbers 1 and 280. Both
             // must go, because holding either one would still open the screen.
             Sessao().Permissoes[279] = false;
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             // The menu may still be open from before; the image is clicked only if the tree is
             // not already showing.
             if (!arvore || !arvore->isVisible())
                 Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
         }},
        {"menu de novo", [&] { return Acha(frmMenu(), "TreeMenu") && Acha(frmMenu(), "TreeMenu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             // No null check is needed here, since the condition of this step has just found the
             // tree and seen it visible.
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"recusa", [&] { return !Mensagens().empty(); },
         [&] {
             // The refusal has to be the only message, as the list was empty when the screen
             // closed.
             EXPECT_EQ(Mensagens(),
                       std::vector<std::string>{"Usuário não tem permissão para acessar o Cadastro de Parceiros!"});
             // A refused user must get no form at all, not merely a message on top of an open one.
             EXPECT_EQ(Parceiro(), nullptr);
             // The refusal was expected, so it is removed before the final loop turns leftover
             // messages into failures.
             ambiente_->Mensagens.clear();
         }},
    };
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    // Needed besides the failure text: the refusal comes last, and a run ending before it would
    // otherwise look like a success.
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

// The registration opened from the menu, a customer loaded and the screen closed, three times over: each new form
// works on the data module the closed one left.
TEST_F(EstradaParceiro, TheRegistrationOpensAgainAfterItWasClosed) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // One pointer serves the three rounds. It refers to a closed form between rounds, so the
    // conditions in between ask Parceiro() whether a screen exists.
    TfrmParceiro* tela = nullptr;
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    // The steps of the three rounds are built up front, before the program starts; nothing is
    // played inside this loop.
    for (int vez = 1; vez <= 3; ++vez) {
        // The round number goes into the step names, so a failure tells which opening it happened
        // in, such as "carregado 2".
        const std::string n = std::to_string(vez);
        const std::vector<TPasso> volta = {
            {"menu " + n, [&] { return semModal() && frmMenu() && Sessao().Conectado && Parceiro() == nullptr; },
             [&] {
                 auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                 // After the first round the tree may still be open, and then the image is not
                 // clicked.
                 if (!arvore || !arvore->isVisible())
                     Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
             }},
            {"arvore " + n, [&] { return Acha(frmMenu(), "TreeMenu") && Acha(frmMenu(), "TreeMenu")->isVisible(); },
             [&] {
                 auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                 const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
                 ASSERT_EQ(achados.size(), 1);
                 arvore->scrollToItem(achados.front());
                 QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   arvore->visualItemRect(achados.front()).center());
             }},
            {"aberta " + n, [&] { return semModal() && Parceiro() != nullptr; },
             [&] {
                 // Each round stores the new form here; the pointer from the round before belongs
                 // to a screen that has been closed.
                 tela = dynamic_cast<TfrmParceiro*>(Parceiro());
                 ASSERT_NE(tela, nullptr);
                 // The round before left a customer in the data module, yet the new form must
                 // start in browse mode and not in the middle of an edit.
                 EXPECT_FALSE(tela->EmEdicao());
                 Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
                 Tecla(Qt::Key_Tab);
             }},
            {"carregado " + n, [&] { return semModal() && tela->EmEdicao(); },
             [&, n] {
                 // The round number is captured by value, because n ends with its turn of the
                 // loop, long before this step is played. The pictures become "reaberta-1" to
                 // "reaberta-3".
                 FotoTela("reaberta-" + n);
                 EXPECT_FALSE(tela->Controle<TDbEdit>("DBNOMCLI")->text().isEmpty());
                 // The code is padded on the left to six characters, so 7003 is stored with two
                 // spaces before it. Checking the dataset as well as the name on the screen shows
                 // that the reopened form and the data module are joined again.
                 EXPECT_EQ(tela->Dados().Clientes.FieldByName("CODCON").AsString(), "  7003");
                 ambiente_->Respostas = {idYes};
                 // This first Escape only leaves the edit mode; the one in the next step closes
                 // the screen.
                 Tecla(Qt::Key_Escape);
             }},
            {"consulta " + n, [&] { return semModal() && !tela->EmEdicao(); },
             [&] {
                 // Whatever the undo asked is dropped in each round, so the final loop reports
                 // only messages from outside this exchange.
                 ambiente_->Mensagens.clear();
                 Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
                 Tecla(Qt::Key_Escape);
             }},
        };
        // Five steps are added per round, giving fifteen after the login.
        passos.insert(passos.end(), volta.begin(), volta.end());
    }
    // Earlier closings are confirmed by the "menu" condition of the round that follows. The last
    // round has none after it, so this step waits for its screen to go and does nothing else.
    passos.push_back({"fechada", [&] { return semModal() && Parceiro() == nullptr; }, [] {}});
    TRoteiro roteiro(std::move(passos));
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

// A customer only looked at is no change: closing the screen after reading the person or the company (whose
// load fills defaults and adds its credit-bureau row) asks nothing; a name typed asks whether to save it, also
// while the cursor is still in the name.
TEST_F(EstradaParceiro, ACustomerOnlyReadClosesWithoutTheSaveQuestion) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Shared by the steps and by the closing helper below, which reads it when it is called and so
    // closes the form of the current round.
    TfrmParceiro* tela = nullptr;
    // the title bar's close button of the screen
    auto fecha = [&] {
        // Inside the main window the form sits in an MDI subwindow, and that is the window to
        // close; a form without one is closed directly.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(tela->parentWidget()))
            sub->close();
        else
            tela->close();
    };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    // a name typed and left with Tab, or typed with the cursor still in it when the screen closes
    const struct {
        // The customer's code to load, then the text added to the name, where an empty text means
        // the customer is only read.
        const char* Codigo;
        const char* Nome;
        // Tells whether the name is left with Tab before closing. It has no effect when no text is
        // added.
        bool Sai;
    } leituras[] = {{"7001", "", false}, {"7002", "", false}, {"7001", "X", true}, {"7001", "Y", false}};
    int vez = 0;
    for (const auto& l : leituras) {
        const std::string n = std::to_string(++vez);
        // The empty names of the first two rounds give false, "X" and "Y" give true. The value
        // decides both what is typed and which message is expected after closing.
        const bool altera = *l.Nome != '\0';
        const std::vector<TPasso> volta = {
            {"menu " + n, [&] { return semModal() && frmMenu() && Sessao().Conectado && Parceiro() == nullptr; },
             [&] {
                 auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                 if (!arvore || !arvore->isVisible())
                     Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom");
             }},
            {"arvore " + n, [&] { return Acha(frmMenu(), "TreeMenu") && Acha(frmMenu(), "TreeMenu")->isVisible(); },
             [&] {
                 auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
                 const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
                 ASSERT_EQ(achados.size(), 1);
                 arvore->scrollToItem(achados.front());
                 QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   arvore->visualItemRect(achados.front()).center());
             }},
            {"aberta " + n, [&] { return semModal() && Parceiro() != nullptr; },
             [&, l] {
                 // The round's entry is captured by value in this step, so the code typed below is
                 // the one of its own round.
                 tela = dynamic_cast<TfrmParceiro*>(Parceiro());
                 ASSERT_NE(tela, nullptr);
                 Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", l.Codigo);
                 Tecla(Qt::Key_Tab);
             }},
            {"lido " + n, [&] { return semModal() && tela->EmEdicao(); },
             [&, l, n, altera] {
                 // Codes repeat, so the round number keeps the pictures apart: "lido-7001-1",
                 // "lido-7002-2", "lido-7001-3" and "lido-7001-4".
                 FotoTela(std::string("lido-") + l.Codigo + "-" + n);
                 if (altera) {
                     Clica(tela->Controle<TDbEdit>("DBNOMCLI"), "DBNOMCLI");
                     // End drops any selection and puts the cursor after the text, so the letter
                     // is added to the name instead of replacing it.
                     QTest::keyClick(tela->Controle<TDbEdit>("DBNOMCLI"), Qt::Key_End);
                     QTest::keyClicks(tela->Controle<TDbEdit>("DBNOMCLI"), QString::fromLatin1(l.Nome));
                     // Tab takes the typed name out of the editor and into the record. Without it
                     // the text is still only in the editor when the screen closes, and the
                     // question has to come all the same.
                     if (l.Sai)
                         Tecla(Qt::Key_Tab);
                 }
                 ambiente_->Mensagens.clear();
                 // Answering no leaves the stored name as it was, so the later rounds on 7001 read
                 // the same customer again.
                 ambiente_->Respostas = {idNo};
                 // The form is closed while still in edit mode, unlike in the other tests, which
                 // undo first; this is the path on which the question about saving can appear.
                 fecha();
             }},
            {"fechada " + n, [&] { return semModal() && Parceiro() == nullptr; },
             [&, altera] {
                 // A changed name must raise exactly this one question, a customer only read none.
                 // The front() in the other branch is evaluated only when the check fails, that
                 // is, when the list has at least one entry.
                 if (altera)
                     EXPECT_EQ(Mensagens(), std::vector<std::string>{"O arquivo de Clientes foi alterado. Deseja "
                                                                     "gravá-lo antes de sair da tela?"});
                 else
                     EXPECT_TRUE(Mensagens().empty()) << Mensagens().front();
                 // Empties the list for the next round, whose own check compares the whole of it.
                 ambiente_->Mensagens.clear();
             }},
        };
        // Five steps per entry, so four entries put twenty after the login.
        passos.insert(passos.end(), volta.begin(), volta.end());
    }
    TRoteiro roteiro(std::move(passos));
    // Must be attached before the start, as the password is asked while the steps are being
    // played.
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

// The identification of a demo customer: a letter refused in a phone, the person type switched to a company
// through the combo, which clears the spouse, and the company's state registration typed and copied to its
// first address; then the changes are abandoned.
TEST_F(EstradaParceiro, ThePersonTypeSwitchClearsTheSpouseAndTheRegistrationReachesTheAddress) {
    QApplication& app = korvel::test::UiApp();
    // Without this the program would go on running after its last window closed, and the checks
    // after the run would not be reached.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Filled in the step "tela de parceiros"; the steps after it use it unchecked, so none of them
    // may be moved ahead of that one.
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
             ASSERT_EQ(achados.size(), 1);
             arvore->scrollToItem(achados.front());
             const QRect r = arvore->visualItemRect(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             Tecla(Qt::Key_Tab);
         }},
        {"pessoa carregada", [&] { return semModal() && tela->EmEdicao(); },
         [&] {
             FotoTela("identificacao-pessoa");
             EXPECT_EQ(Texto(tela->Controle<QComboBox>("DBFLGTIP")->currentText()), "Física");
             // The spouse has to be filled before the switch; otherwise finding it empty
             // afterwards would prove nothing.
             EXPECT_EQ(tela->Dados().Clientes.FieldByName("CODCON").AsString(), "  7003");
             EXPECT_TRUE(tela->Controle<QToolButton>("bt_ConsultaDocumento")->isEnabled());
             // a letter in the mobile is refused
             Digita(tela->Controle<TDbEdit>("DBNUMCEL"), "DBNUMCEL", "9a");
             // Typing "9a" leaves "9": the letter is dropped as it is typed and the digit before
             // it stays.
             EXPECT_EQ(Texto(tela->Controle<TDbEdit>("DBNUMCEL")->text()), "9");
             Clica(tela->Controle<QComboBox>("DBFLGTIP"), "DBFLGTIP");
         }},
        {"tipos", [&] { return QApplication::activePopupWidget() != nullptr; },
         [&] {
             QAbstractItemView* lista = tela->Controle<QComboBox>("DBFLGTIP")->view();
             // The person type stands on its first entry, "Física", so one step down reaches index
             // 1, which the next condition waits for.
             QTest::keyClick(lista, Qt::Key_Down);
             QTest::keyClick(lista, Qt::Key_Return);
         }},
        {"empresa",
         [&] {
             return QApplication::activePopupWidget() == nullptr &&
                    tela->Controle<QComboBox>("DBFLGTIP")->currentIndex() == 1;
         },
         [&] {
             TDataSet& c = tela->Dados().Clientes;
             // The combo's choice has to reach the record too, not only the screen.
             EXPECT_EQ(c.FieldByName("FLGTIP").AsString(), "1");
             // The fields about the spouse must be null, not just blank. The field name is added
             // to the failure text, since the line is the same for the seven of them.
             for (const char* campo : {"FILCON", "CODCON", "CONJUG", "NASCON", "E_MCON", "DDTCON", "TELCON"})
                 EXPECT_TRUE(c.FieldByName(campo).IsNull()) << campo;
             // The switch also reaches a second dataset, so clearing the customer record alone is
             // not enough.
             EXPECT_TRUE(tela->Dados().SPC.FieldByName("CASMES").IsNull());
             EXPECT_EQ(Texto(tela->Controle<QLabel>("lbNome")->text()), "Razão Social:");
             Clica(tela->Controle<TMappedComboBox>("EditDoc"), "EditDoc");
         }},
        {"documentos", [&] { return QApplication::activePopupWidget() != nullptr; },
         [&] {
             QAbstractItemView* lista = tela->Controle<TMappedComboBox>("EditDoc")->view();
             // The letters search the open list for the entry beginning with "IE", and Return
             // chooses it and closes the popup.
             QTest::keyClicks(lista, "IE");
             QTest::keyClick(lista, Qt::Key_Return);
         }},
        {"inscricao estadual", [&] { return QApplication::activePopupWidget() == nullptr; },
         [&] {
             EXPECT_EQ(tela->Dados().Clientes.FieldByName("TIPDOC").AsString(), "IE");
             // isHidden asks whether the field itself was hidden; isVisible would also be false
             // merely because a parent is not showing.
             EXPECT_TRUE(tela->Controle<TDbEdit>("DBID_ORG")->isHidden());
             Digita(tela->Controle<TDbEdit>("DBINSEST"), "DBINSEST", "081234567");
             // The number is copied to the address when the field is left, so typing it is not
             // enough.
             Tecla(Qt::Key_Tab);
         }},
        {"inscricao copiada", [&] { return QApplication::focusWidget() != tela->Controle<TDbEdit>("DBINSEST"); },
         [&] {
             FotoTela("identificacao-empresa");
             TDataSet& e = tela->Dados().Enderecos;
             // Moves to the first address explicitly, because the copy is expected there and the
             // dataset may stand on another row.
             e.First();
             EXPECT_EQ(e.FieldByName("INSEST").AsString(), "081234567");
             EXPECT_EQ(Texto(tela->Controle<QLabel>("lbINSESTEND")->text()), "Inscr. Estadual:");
             // the installation forbids deactivating customers: F6 says so and the partner stays active
             Tecla(Qt::Key_F6);
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Não é possível desativar parceiros."});
             // The button still offers to deactivate, which together with the positive SIGNAT
             // below shows that the refused key changed neither the screen nor the record.
             EXPECT_EQ(Texto(tela->Controle<QToolButton>("BtnDesativa")->text()), "D&esativa");
             EXPECT_GT(tela->Dados().Clientes.FieldByName("SIGNAT").AsInteger(), 0);
             // Removes the refusal, so the comparison in the next step finds only the question
             // about abandoning the changes.
             ambiente_->Mensagens.clear();
             ambiente_->Respostas = {idYes};
             Tecla(Qt::Key_Escape);
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // The type, the document and the registration were changed, yet abandoning them asks
             // a single question.
             EXPECT_EQ(Mensagens(), std::vector<std::string>{"Foram alterados dados deste parceiro. Deseja "
                                                             "abandonar estas alterações?"});
             ambiente_->Mensagens.clear();
             // The code field can be clicked again now that editing has ended; it gives the form
             // the focus for the Escape that closes it.
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] { Foto("identificacao-fechada"); }},
    };
    passos.insert(passos.end(), demais.begin(), demais.end());
    // The steps are moved into the script, so the local list must not be used after this line.
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // The outcome is judged by the script and not by the program's exit code, which is ignored.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
