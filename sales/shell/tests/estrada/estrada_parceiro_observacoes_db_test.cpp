// The demo person through the real program by a user who may edit notes: the credit-bureau times raised with the
// arrow keys, the person made a supplier with notes typed on "Compras", a word of the notes replaced through the
// notes' context menu, and the save; the database then holds the months, the supplier notes and the new notes.
// Pictures under screenshots/parceiro-observacoes.
#include "sales/shell/tests/estrada/EstradaParceiro.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/MessageAnswerer.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/RtfText.h"
#include "platform/ui/TDbRichEdit.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/foundation/KVDDB.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/Sessao.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

namespace {

using namespace korvel::test::estrada;

// Runs one long user session as a list of named steps, each pairing a condition on the screen with
// the action to take once it holds. The login steps come first, then the steps written here, and
// the script object works through them while ExecutaVendalo runs the program. Actions go through
// mouse and key events, and each leaves the state that the next condition looks for, so the order
// of the steps matters. The form pointer and the recorded messages and answers are shared between
// steps. The saved rows are read back by SQL before the form is closed.
class EstradaParceiroObservacoes : public TEstradaParceiro {
protected:
    EstradaParceiroObservacoes() : TEstradaParceiro("parceiro-observacoes") {}

    // Finds a page by its visible title and returns the first match, or -1 when no tab carries
    // that text. The title is read as UTF-8, so accented titles can be passed as plain literals.
    static int Aba(QTabWidget* pAbas, const char* pTitulo) {
        for (int k = 0; k < pAbas->count(); ++k)
            if (pAbas->tabText(k) == QString::fromUtf8(pTitulo))
                return k;
        return -1;
    }
    // A right click as the window system delivers it, so that the widget gets its context-menu event.
    static void CliqueDireito(QWidget* pControle) {
        // The event goes to the native window, so the centre of the control is first mapped into
        // the coordinates of its top-level window. The window must already be shown, or it has no
        // handle to click on.
        QWidget* janela = pControle->window();
        const QPoint ponto = pControle->mapTo(janela, pControle->rect().center());
        QTest::mouseClick(janela->windowHandle(), Qt::RightButton, Qt::NoModifier, ponto);
    }

    // The "<nenhum>" marker equals none of the values compared in this test, so it cannot be
    // mistaken for a right result.
    static std::string Valor(const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nenhum>"); }

    // Not owned here. The "tela de parceiros" step sets it and later steps read it; the last step
    // does not touch it, because the form is gone by then.
    TfrmParceiro* tela = nullptr;
};

TEST_F(EstradaParceiroObservacoes, TimesSupplierNotesAndAReplacedWordAreSaved) {
    QApplication& app = korvel::test::UiApp();
    // Lets Qt end its event loop when the last window closes, which a session driven to its end
    // relies on.
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();

    // Most conditions include this test, so that a step does not click on a window that a modal
    // dialog is blocking.
    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    std::vector<TPasso> passos = Login("GERENTE", "Balcao48");
    // The lambdas capture by reference, so the locals they use must stay alive until the program
    // has run; all of them belong to the test body.
    const std::vector<TPasso> resto = {
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             // The entry may sit below a top-level node, hence the recursive search. Exactly one
             // hit is required, so that front() cannot pick a namesake.
             const auto achados = arvore->findItems("Cadastro", Qt::MatchExactly | Qt::MatchRecursive);
             ASSERT_EQ(achados.size(), 1);
             // The item's rectangle is relative to the viewport, so the item is scrolled into view
             // before its centre is clicked.
             arvore->scrollToItem(achados.front());
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        {"tela de parceiros", [&] { return semModal() && Parceiro() != nullptr; },
         [&] {
             tela = dynamic_cast<TfrmParceiro*>(Parceiro());
             // A failed ASSERT leaves just this lambda, not the whole test.
             ASSERT_NE(tela, nullptr);
             // this user may set roles, see the financial pages and edit the notes freely
             for (int n : {2, 152, 158, 159, 393})
                 Sessao().Permissoes[n - 1] = true;
             // Permission n is stored at index n - 1, so 393 sets element 392. The flags are set
             // before the code is typed, so they are in place when Tab leaves the field and the
             // customer is loaded.
             Digita(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo", "7001");
             Tecla(Qt::Key_Tab);
         }},
        {"cliente carregado", [&] { return semModal() && tela->EmEdicao(); },
         [&] { ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgSPC); }},
        {"spc", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgSPC; },
         [&] {
             // the demo's 50 months at the job
             EXPECT_EQ(tela->Controle<QSpinBox>("se_AnoTra")->value(), 4);
             // The total is split into years and months: 4 * 12 + 2 = 50.
             EXPECT_EQ(tela->Controle<QSpinBox>("se_MesTra")->value(), 2);
             FotoTela("spc");
             Clica(tela->Controle<QSpinBox>("se_AnoTra"), "se_AnoTra");
             // Two presses take the years from 4 to 6 and one takes the months from 2 to 3, that
             // is 6 * 12 + 3 = 75 months, the figure the database check expects.
             Tecla(Qt::Key_Up);
             Tecla(Qt::Key_Up);
             Clica(tela->Controle<QSpinBox>("se_MesTra"), "se_MesTra");
             Tecla(Qt::Key_Up);
         }},
        {"tempo alterado",
         [&] {
             return tela->Controle<QSpinBox>("se_AnoTra")->value() == 6 &&
                    tela->Controle<QSpinBox>("se_MesTra")->value() == 3;
         },
         [&] {
             FotoTela("spc-alterado");
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgIdentificacao);
         }},
        {"identificacao", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgIdentificacao; },
         [&] {
             // A click toggles the box, so it must start unticked or the click would remove the
             // role instead of giving it.
             ASSERT_FALSE(tela->CaixaRelacao(0)->isChecked());
             Clica(tela->CaixaRelacao(0), "Fornecedor");
         }},
        {"fornecedor", [&] { return tela->CaixaRelacao(0)->isChecked(); },
         [&] { ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgFinanceiro); }},
        {"financeiro", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgFinanceiro; },
         [&] { ClicaAba(tela->Controle<QTabWidget>("pg_fin"), Aba(tela->Controle<QTabWidget>("pg_fin"), "Compras")); }},
        {"compras",
         [&] {
             // The page is looked up by title again. While a page is open currentIndex is 0 or
             // more, so the -1 of a missing title cannot satisfy the condition.
             return tela->Controle<QTabWidget>("pg_fin")->currentIndex() ==
                    Aba(tela->Controle<QTabWidget>("pg_fin"), "Compras");
         },
         [&] {
             EXPECT_TRUE(tela->Controle<QGroupBox>("gbObsFor")->isVisible());
             // The click goes to the viewport, the child that receives the mouse in a scrolling
             // editor. It also gives the editor the focus that the typing below depends on.
             Clica(tela->Controle<TDbRichEdit>("DBOBSFOR")->viewport(), "DBOBSFOR");
             QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8("Entrega somente na terca"));
         }},
        {"notas do fornecedor",
         [&] { return tela->Controle<TDbRichEdit>("DBOBSFOR")->toPlainText().endsWith("terca"); },
         [&] {
             FotoTela("compras");
             ClicaAba(tela->Controle<QTabWidget>("Fichario"), pgObservacoes);
         }},
        {"observacoes", [&] { return tela->Controle<QTabWidget>("Fichario")->currentIndex() == pgObservacoes; },
         [&] {
             // Follows from the permissions set before the customer was loaded; the typing below
             // needs an editable field.
             EXPECT_FALSE(tela->Controle<TDbRichEdit>("DBOBSERV")->isReadOnly());
             EXPECT_FALSE(tela->Controle<QFrame>("tbObs")->isVisible());
             // a new line after the demo's note
             Clica(tela->Controle<TDbRichEdit>("DBOBSERV")->viewport(), "DBOBSERV");
             // The click may put the cursor anywhere in the note. Ctrl+End moves it to the end, so
             // that Return starts a new paragraph instead of splitting the demo's text.
             Tecla(Qt::Key_End, Qt::ControlModifier);
             Tecla(Qt::Key_Return);
             QTest::keyClicks(QApplication::focusWidget(), "Pede retorno por telefone");
         }},
        {"nota digitada", [&] { return tela->Controle<TDbRichEdit>("DBOBSERV")->toPlainText().endsWith("telefone"); },
         [&] { CliqueDireito(tela->Controle<TDbRichEdit>("DBOBSERV")->viewport()); }},
        {"menu das notas", [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             Foto("menu-notas");
             // Renders the menu widget by itself into a second picture.
             menu->grab().save(QString::fromStdString(pasta_ + "/menu-notas-aberto.png"));
             QAction* substituir = nullptr;
             // The text must match exactly, dots included. Without a match the pointer stays null
             // and the ASSERT stops the step before the geometry is asked for.
             for (QAction* a : menu->actions())
                 if (a->text() == "Substituir...")
                     substituir = a;
             ASSERT_NE(substituir, nullptr);
             const QPoint ponto = menu->actionGeometry(substituir).center();
             // The menu pointer and the point are captured by value, so the click does not depend
             // on the locals of this step.
             Depois([menu, ponto] { QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, ponto); });
         }},
        {"substituir", [&] { return ModalDe("dlgSubstituir"); },
         [&] {
             QWidget* d = QApplication::activeModalWidget();
             // The word occurs once, at the end of the line just typed, so replacing all changes
             // that line and leaves the demo's note alone.
             Digita(Acha(d, "edLocalizar"), "edLocalizar", "telefone");
             Digita(Acha(d, "edSubstituir"), "edSubstituir", "WhatsApp");
             Foto("substituir");
             Clica(Acha(d, "btSubstituirTodas"), "btSubstituirTodas");
             // Closes the dialog after the replacement; the next condition wants no modal window
             // and the new word still in the editor.
             Clica(Acha(d, "btCancelar"), "btCancelar");
         }},
        {"substituido",
         [&] { return semModal() && tela->Controle<TDbRichEdit>("DBOBSERV")->toPlainText().endsWith("WhatsApp"); },
         [&] {
             FotoTela("observacoes");
             ambiente_->Mensagens.clear();
             // The answers are queued before the click, because the questions come up while the
             // save is running.
             ambiente_->Respostas = {idYes, idYes, idYes};
             Clica(tela->Controle<QToolButton>("OKBtn"), "OKBtn");
         }},
        {"gravado", [&] { return semModal() && !tela->EmEdicao(); },
         [&] {
             FotoTela("gravado");
             // Codes are stored right-aligned in six characters: 7001 becomes two blanks and four
             // digits.
             const std::string chave = "FILCLI = '001' AND CODCLI = '  7001'";
             EXPECT_EQ(Valor("SELECT ATUMES FROM KV_SPC WHERE " + chave), "75");
             // The column holds RTF, so it is reduced to its plain lines before the comparison;
             // the vector also fixes how many lines there are.
             EXPECT_EQ(RtfToLines(Valor("SELECT OBSFOR FROM KV_CLI WHERE " + chave)),
                       std::vector<std::string>{"Entrega somente na terca"});
             EXPECT_EQ(RtfToLines(Valor("SELECT OBSERV FROM KV_CLI WHERE " + chave)),
                       (std::vector<std::string>{"Cliente desde a inauguração", "Pede retorno por WhatsApp"}));
             // This table names its key columns differently, so the key text above cannot be
             // reused. One row of type F shows that the role was stored once.
             EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_REL WHERE FILPAR = '001' AND CODPAR = '  7001' AND TIPPAR = "
                             "'F'"),
                       "1");
             // Drops what the save reported, so that the loop at the end sees just the messages
             // that come after this point.
             ambiente_->Mensagens.clear();
             Clica(tela->Controle<QLineEdit>("EditCodigo"), "EditCodigo");
             Tecla(Qt::Key_Escape);
         }},
        {"tela fechada", [&] { return Parceiro() == nullptr; }, [&] {}},
    };
    // The login must come first: the first step here waits for a connected session.
    passos.insert(passos.end(), resto.begin(), resto.end());
    TRoteiro roteiro(std::move(passos));
    // the workstation asks the password at each partner read
    RespondeAutorizacao(roteiro, "GERENTE", "Balcao48");
    // the registration's questionnaire, when the save asks it, is left without answers
    roteiro.Interrupcao("frmRespQuest", [this](QWidget* pDialogo) {
        // This assignment replaces the whole queue, so yes answers left from the save cannot reach
        // the question asked on leaving.
        ambiente_->Respostas = {idNo};
        Clica(Acha(pDialogo, "btSair"), "btSair");
    });
    // Started before the program is run, since the steps have to be carried out during the next
    // call.
    roteiro.Inicia();
    const int codigo = ExecutaVendalo(app);
    // Both checks are needed: one reports a step that failed, the other a session that ended
    // before all steps were done.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    (void)codigo;
    // Any message not cleared by a step counts as unexpected and fails the test with its text.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
