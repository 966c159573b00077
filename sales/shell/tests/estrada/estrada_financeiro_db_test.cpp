// The back-office clerk's road through the real program: "A Receber › Atualização Financeira" from the main menu,
// "Atualizar financeiro" over the demo postings of a sale, the inconsistent one among the diagnostics and its
// detail (pictures under screenshots/financeiro-estrada).
#include "platform/data/TDataSet.h"
#include "platform/ui/TDbGrid.h"
#include "sales/app/ModulosVendalo.h"
#include "sales/shell/Inicializacao.h"
#include "sales/shell/tests/estrada/Estrada.h"

#include <QComboBox>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace korvel::test::estrada;

// Drives the financial update from the main menu to its diagnostics and compares what the window
// shows with the rows in the database. The steps share the window pointer atualiza, stored when
// the dialog first appears. Conta reads the tables past the program, before the start and after
// the update, so the check does not rest on the screen alone.
class EstradaFinanceiro : public TEstrada {
protected:
    EstradaFinanceiro() : TEstrada("financeiro-estrada") {}

    // The rows of the demo database, read on a connection of the test's own.
    int Conta(const std::string& pSql) const {
        // The options leave nothing but the bare value in the output: -X skips the user's psqlrc,
        // -q the notices, -t the headers and -A the padding, so atoi can read it. A failed run
        // gives -1, which no COUNT can equal, so an error cannot pass for a result; output that is
        // not a number would read as 0.
        const auto r = korvel::test::RunProgram({"psql", "-X", "-q", "-t", "-A", "-h", banco_.Host(), "-p",
                                                 banco_.Port(), "-U", banco_.User(), "-d", banco_.Name(), "-c", pSql});
        return r.ExitCode == 0 ? std::atoi(r.Output.c_str()) : -1;
    }
};

TEST_F(EstradaFinanceiro, TheFinancialUpdateProcessesTheDemoPostingsAndShowsTheInconsistentOne) {
    QApplication& app = korvel::test::UiApp();
    app.setQuitOnLastWindowClosed(true);
    RegistraModulosVendalo();
    // The figures checked after the update depend on these three rows being pending, so a database
    // in another state stops the test before the program starts.
    ASSERT_EQ(Conta("SELECT COUNT(*) FROM tl_fin WHERE flgest = 'N'"), 3);

    auto semModal = [] { return QApplication::activeModalWidget() == nullptr; };
    // Shared by the steps by reference. It is needed because the detail dialog later becomes the
    // active modal window, and the update window could then no longer be found that way.
    QWidget* atualiza = nullptr;
    std::vector<TPasso> passos = {
        {"login", [] { return ModalDe("frmSenha"); },
         [&] {
             // This road spells out its login, looking the fields up in the active modal window
             // that the condition has just recognised.
             QWidget* login = QApplication::activeModalWidget();
             Digita(Acha(login, "edtUsuario"), "edtUsuario", "GERENTE");
             Digita(Acha(login, "edtSenha"), "edtSenha", "Balcao48");
             Tecla(Qt::Key_Tab);
             auto* filial = Acha<QComboBox>(login, "EditFilial");
             ASSERT_NE(filial, nullptr);
             // The branch is typed only when the combo is still empty after the Tab, so a value
             // already filled in is not typed over.
             if (filial->currentText().isEmpty())
                 Digita(filial, "EditFilial", "001");
             Clica(Acha(login, "btnOK"), "btnOK");
         }},
        {"janela principal", [&] { return semModal() && frmMenu() && Sessao().Conectado; },
         [&] { Clica(Acha(frmMenu(), "ImgMenuCom"), "ImgMenuCom"); }},
        // 1. "A Receber › Atualização Financeira" from the tree menu
        {"menu aberto", [&] { return Acha(frmMenu(), "pn_menu") && Acha(frmMenu(), "pn_menu")->isVisible(); },
         [&] {
             auto* arvore = Acha<QTreeWidget>(frmMenu(), "TreeMenu");
             ASSERT_NE(arvore, nullptr);
             const auto achados =
                 arvore->findItems(QString::fromUtf8("Atualização Financeira"), Qt::MatchExactly | Qt::MatchRecursive);
             // A single match is required because the click goes to the first one found. The
             // parent is asserted before its text is read, as a top-level item has none.
             ASSERT_EQ(achados.size(), 1);
             ASSERT_NE(achados.front()->parent(), nullptr);
             EXPECT_EQ(achados.front()->parent()->text(0).toStdString(), "A Receber");
             arvore->scrollToItem(achados.front());
             Foto("menu-painel");
             QTest::mouseClick(arvore->viewport(), Qt::LeftButton, Qt::NoModifier,
                               arvore->visualItemRect(achados.front()).center());
         }},
        // 2. the window starts from its start message; "Atualizar financeiro" runs the update
        {"atualização financeira", [&] { return ModalDe("frmAtualizaFinanc"); },
         [&] {
             atualiza = QApplication::activeModalWidget();
             Foto("atualizacao-inicio");
             EXPECT_EQ(atualiza->windowTitle().toStdString(), "Atualização Financeira");
             auto* memo = Acha<QTextEdit>(atualiza, "mm_Mensagem");
             ASSERT_NE(memo, nullptr);
             // A fragment is searched for instead of the whole text, so the rest of the message
             // may change without breaking the test.
             EXPECT_NE(memo->toPlainText().toStdString().find("Rotina para atualização das tabelas"),
                       std::string::npos);
             Clica(Acha(atualiza, "bt_Atualizar"), "bt_Atualizar");
         }},
        // 3. the inconsistent posting among the diagnostics; a double click shows its detail
        {"diagnósticos",
         [&] {
             // The diagnostics being open is not enough: the button must be enabled again too,
             // before the results are read and the grid is clicked.
             auto* grade = Acha<TDbGrid>(atualiza, "gd_Diag");
             return grade && grade->DataSet()->Active() && Acha(atualiza, "bt_Atualizar")->isEnabled();
         },
         [&] {
             Foto("atualizacao-auditoria");
             auto* memo = Acha<QTextEdit>(atualiza, "mm_Mensagem");
             // The same memo that held the start message must now carry the audit's message, which
             // shows that the run replaced or extended the text.
             EXPECT_NE(memo->toPlainText().toStdString().find("A auditoria interna do sistema identificou"),
                       std::string::npos);
             auto* grade = Acha<TDbGrid>(atualiza, "gd_Diag");
             EXPECT_EQ(grade->DataSet()->RecordCount(), 1);
             EXPECT_EQ(grade->DataSet()->FieldByName("TIPDIA").AsString(), "09");
             // The tables are asked directly after the update. Two rows marked 'R' here and one
             // posting marked 'I' below match the three that were pending at the start.
             EXPECT_EQ(Conta("SELECT COUNT(*) FROM kv_rfi WHERE flgflx = 'R'"), 2);
             EXPECT_EQ(Conta("SELECT COUNT(*) FROM tl_fin WHERE flgest = 'I'"), 1);
             QTableView* tabela = grade->View();
             // visualRect is in the coordinates of the table's viewport, so the clicks go to the
             // viewport and not to the table. Cell 0, 0 exists because one record was just
             // expected.
             const QRect celula = tabela->visualRect(tabela->model()->index(0, 0));
             QTest::mouseClick(tabela->viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
             QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, Qt::NoModifier, celula.center());
         }},
        {"detalhe", [] { return ModalDe("frmDetalheDiagnostico"); },
         [&] {
             Foto("atualizacao-detalhe");
             // The text edit is searched for by type, without a name, so the first one found in
             // the dialog is taken.
             auto* texto = QApplication::activeModalWidget()->findChild<QTextEdit*>();
             ASSERT_NE(texto, nullptr);
             EXPECT_NE(texto->toPlainText().toStdString().find("001/89-N"), std::string::npos);
             Tecla(Qt::Key_Escape);
         }},
        // 4. "Sair" closes it
        {"de volta à atualização", [] { return ModalDe("frmAtualizaFinanc"); },
         [&] { Clica(Acha(atualiza, "bt_Sair"), "bt_Sair"); }},
        {"fechada", [&] { return semModal() && !atualiza->isVisible(); }, [&] { Foto("janela-principal"); }},
    };
    // The steps are moved into the TRoteiro, so passos must not be used after this line.
    TRoteiro roteiro(std::move(passos));
    roteiro.Inicia();
    // the end of the road closes the program
    const int codigo = ExecutaVendalo(app);
    (void)codigo;
    // The failure text is printed with the check, so a road that stopped shows its reason in the
    // test's output.
    EXPECT_TRUE(roteiro.Falha.empty()) << roteiro.Falha;
    EXPECT_TRUE(roteiro.Completo());
    // Messages collected during the run fail the test one by one, each with its own text.
    for (const std::string& m : Mensagens())
        ADD_FAILURE() << "message: " << m;
}

} // namespace
