// The customer's bank accounts and notes through the real program: the demo person opened from the menu, its
// financial page's "Contas Bancárias" with an account added at one of its addresses, then its notes page where a
// user without permission 393 appends a line through "Adicionar Obs."; the changes are abandoned. Pictures under
// screenshots/parceiro-contas.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSetModel.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/TDbGrid.h"
#include "platform/ui/TDbRichEdit.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QComboBox>
#include <QFrame>
#include <QInputDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Plays a scripted user session against the running program and checks what the screen and its
// datasets hold along the way. A step pairs a condition with an action, so the script moves on
// what the program shows and not on fixed delays. The login steps come first, then the ones listed
// in the test. The conditions and actions share the fixture's form pointer, which one step fills
// and later steps rely on, so the order of steps matters. Messages raised by the program gather in
// the environment and are compared or cleared during the run; whatever is left at the end counts
// as a failure.
class EstradaParceiroContas : public TEstradaParceiro {
protected:
    EstradaParceiroContas() : TEstradaParceiro("parceiro-contas") {}

    // Null until the step "tela de parceiros" stores the open form. Later steps use it without a
    // check, and once the screen closes it must not be used, which is why the last condition asks
    // Parceiro() instead.
    TfrmParceiro* tela = nullptr;
};

TEST_F(EstradaParceiroContas, AnAccountIsAddedAtAnAddressAndANoteLineAppended) {
    QApplication& app = korvel::test::UiApp();
    // Lets the event loop end when the last window closes, so the run can return to the test.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // True while no modal dialog is up. Conditions that begin with it keep a step from clicking
    // behind the login or a password dialog.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    // The lambdas capture by reference, which holds because the test body and the fixture outlive
    // the run started further down.
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             // An ASSERT inside a lambda leaves only that lambda, not the test; here it keeps the
             // lines below from using a null tree.
             ASSERT_NE(arvore, nullptr);
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // The item rectangle is in viewport coordinates, so the item has to be scrolled into
             // view before its centre can be clicked.
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             ASSERT_NE(tela, nullptr);
             // this user may change the financial data but not edit the notes freely
             for (int n : {158, 159})
                 Sessao().Permissoes[n - 1] = true;
             // Permissions are numbered from 1 but stored from 0, so 393 sits at index 392 and 158
             // and 159 at 157 and 158. They are set before the customer code is typed, so the load
             // and the pages already run under them.
             Sessao().Permissoes[393 - 1] = false;
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             // Leaving the code field starts the load; the next step waits until the form is in
             // edit mode.
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] { ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgFinanceiro); }},
        {"financeiro", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgFinanceiro; },
         [&] { ClicaAba(tela->Controle<QTabWidget>("pg_fin"), 1); }},
        {"contas bancarias", [&] { return tela->Controle<QTabWidget>("pg_fin")->currentIndex() == 1; },
         [&] {
             EXPECT_TRUE(Mensagens().empty());
             EXPECT_TRUE(tela->Controle<TDbGrid>("gd_cbp")->isVisible());
             // The two accounts of the demo customer take rows 0 and 1, so the one added below is
             // looked for at row 2.
             EXPECT_EQ(tela->Dados().qr_cbp.RecordCount(), 2);
             FotoTela("contas-bancarias");
             Clica(tela->Controle<QToolButton>("bt_incluir"), "bt_incluir");
             ClicaCelula(tela->Controle<TDbGrid>("gd_cbp"), 2, "DESEND");
             // F2 opens the cell's editor, whose address combo the next step waits for.
             Tecla(Qt::Key_F2);
         }},
        {"endereco aberto", [&] { return tela->Controle<QComboBox>("cb_end")->isVisible(); },
         [&] {
             // the first address chosen with the keyboard
             QTest::keyClick(tela->Controle<QComboBox>("cb_end"), Qt::Key_Home);
             // Home alone changes nothing when the combo already stands on its first entry. Going
             // down and back up moves the selection and still ends on the first one.
             QTest::keyClick(tela->Controle<QComboBox>("cb_end"), Qt::Key_Down);
             QTest::keyClick(tela->Controle<QComboBox>("cb_end"), Qt::Key_Up);
         }},
        {"endereco escolhido", [&] { return !tela->Dados().qr_cbp.FieldByName("TIPCON").IsNull(); },
         [&] {
             TDataSet& b = tela->Dados().qr_cbp;
             // The condition took a filled TIPCON as the sign that the chosen address reached the
             // row; these checks fix what the new row holds before the flag is ticked.
             EXPECT_EQ(b.FieldByName("TIPCON").AsString(), "C");
             EXPECT_EQ(b.FieldByName("CONJUN").AsString(), "F");
             EXPECT_EQ(b.FieldByName("FILEND").AsString(), "001");
             FotoTela("conta-incluida");
             // the joint flag is the cell's check box, ticked with the space bar
             ClicaCelula(tela->Controle<TDbGrid>("gd_cbp"), 2, "CONJUN");
             // The flag was "F" just above, so a single toggle has to give the "T" that the next
             // condition waits for.
             Tecla(Qt::Key_Space);
         }},
        {"conta conjunta", [&] { return tela->Dados().qr_cbp.FieldByName("CONJUN").AsString() == "T"; },
         [&] {
             FotoTela("conta-conjunta");
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgObservacoes);
         }},
        {"observacoes", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgObservacoes; },
         [&] {
             // Without permission 393 the notes cannot be typed over, while the bar with the add
             // button stays available.
             EXPECT_TRUE(tela->Controle<TDbRichEdit>("DBOBSERV")->isReadOnly());
             EXPECT_TRUE(tela->Controle<QFrame>("tbObs")->isVisible());
             // The button opens an input dialog, so the click is handed to Depois instead of being
             // made inside this step; the next step can then find the dialog and fill it in. Only
             // the fixture is captured, because the click outlasts this lambda's call.
             Depois([this] { Clica(tela->Controle<QToolButton>("btnAddObs"), "btnAddObs"); });
         }},
        {"nova linha", [&] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
             Foto("nova-linha");
             QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8("Pediu retorno na sexta"));
             Tecla(Qt::Key_Return);
         }},
        {"linha incluida",
         [&] { return semModal() && tela->Controle<TDbRichEdit>("DBOBSERV")->toPlainText().endsWith("sexta"); },
         [&] {
             // The condition looked at the text on the screen; this looks at the dataset field,
             // and searches within it because the note may hold earlier lines.
             EXPECT_TRUE(tela->Dados().Clientes.FieldByName("OBSERV").AsString().find("Pediu retorno na sexta") !=
                         std::string::npos);
             FotoTela("observacoes");
             // The answer has to be in place before the click, since a question about abandoning
             // the changes comes up during it.
             ambiente_->Respostas = {idYes};
             Clica(tela->Controle<QToolButton>("BtnDesfaz"), "BtnDesfaz");
         }},
        {"abandonado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             // Drops what the undo asked; otherwise the loop at the end of the test would report
             // it as a failure.
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             // With the changes abandoned the form is in browse mode, where Escape closes the
             // screen.
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] {}},
    };
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // The script must be started before ExecutaVendalo, which runs the program and returns only
    // when it has ended.
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    (void)codigo;
    // A message still held here was not expected by a step, so it fails the test with its text.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
