// The customer restriction check with its import from the external register, on the private cluster.
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/dialogs/KVFckaut.h"
#include "sales/dialogs/kvfres.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/ui/ModalDialog.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/dialogs/tests/ConsultaTeste.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/ServicosTelasTeste.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;

// Drives the restriction dialog Tfrmres against a PostgreSQL test database, from a typed or swiped
// code through to the stored rows and the result the caller reads. A code is set in mksequen and
// confirmed, either by calling btOkClick directly or, where the modal result matters, through
// Confirma. The outcome is then read from three places: the static Tfrmres::Resultado, the
// messages gathered by ambiente and the tables themselves. The result, the swipe buffer, the
// session and the SQL dialect outlive a single dialog, so SetUp and TearDown put them back around
// each test.
class Restricoes : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        frm.DBGeral.ExecSQL("SELECT carrega_demo_dav_clientes()");
        // PERMIS is built as 30 times N, one S and 969 times N, 1000 characters in all. The single
        // S stands at position 31, so JOAO holds permission 31 and no other. The password is
        // stored as the upper-case MD5 text.
        frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT, PERMIS) "
                            "VALUES ('001', '000092', 'JOAO', '0000000092', UPPER(MD5('Lima77')), 1, 2, "
                            "RPAD('N', 30, 'N') || 'S' || RPAD('N', 969, 'N'))");
        Sessao().CodigoLoja = "001";
        Sessao().FilialAtual = "001";
        // the registration screen opens on the application's connection, with the right to register
        dmGeral().Db.Close();
        // A second connection to the same database db as frm.DBGeral. PostgreSQL shows one
        // connection's rows to another only after commit, so an import still uncommitted would be
        // missing here.
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Sessao().Permissoes[0] = true;
        // Both are static members, so values from an earlier dialog would still be there when the
        // next test starts.
        Tfrmres::Resultado() = {};
        Tfrmres::Captura().clear();
    }
    void TearDown() override {
        LiberaFormularios();
        // Drops the answer function a test installed; otherwise the next test's password prompt
        // would be answered by it.
        korvel::test::RespondeAutorizacao(nullptr);
        Sessao().Permissoes[0] = false;
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    std::string Valor(const std::string& pSql) { return korvel::test::Valor(frm.DBGeral, pSql); }
    std::vector<std::string> Textos() const { return korvel::test::Textos(ambiente); }
    // Types the code and clicks OK in the shown dialog; the dialog's result.
    int Confirma(const char* pCodigo) {
        int resultado = -1;
        // The zero timer fires once ShowModalDialog has its event loop running. If the click on OK
        // leaves the dialog open, done(-1) closes it, since the loop would otherwise block the
        // test. A result of -1 therefore means that the dialog refused to close.
        QTimer::singleShot(0, &dialogo, [&] {
            dialogo.mksequen->setText(pCodigo);
            dialogo.btOk->click();
            if (dialogo.isVisible())
                dialogo.done(-1);
        });
        resultado = ShowModalDialog(dialogo);
        return resultado;
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
    // Takes the address of frm.DBGeral, so it has to be declared after frm; it is then also
    // destroyed before it.
    Tfrmres dialogo{&frm.DBGeral};
};

TEST_F(Restricoes, AnExternalCustomerIsImportedInOneTransactionAndOffersTheRegistration) {
    ambiente.Respostas = {idYes};
    // the registration screen's password prompt answered by a user who may register partners
    korvel::test::RespondeAutorizacao([](std::string&, std::string&, std::string& pPermissoes, int, bool) {
        pPermissoes = "S";
        return 0;
    });
    // Qt's save does not create missing folders, so the folder is made first.
    QDir().mkpath(QString(KORVEL_BINARY_DIR) + "/screenshots");
    dialogo.mksequen->setText("X");
    dialogo.show();
    dialogo.grab().save(QString(KORVEL_BINARY_DIR) + "/screenshots/restricoes.png");
    // Called directly on a dialog shown without a modal loop, so the outcome is read from result()
    // and not from a return value.
    dialogo.btOkClick();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    const TResultadoRestricao& r = Tfrmres::Resultado();
    EXPECT_EQ(r.FilCli, "001");
    // Customer codes are stored right-aligned in six characters, hence the leading space; the
    // registration screen's edit shows 41231 without it.
    EXPECT_EQ(r.CodCli, " 41231");
    EXPECT_EQ(r.NomCli, "CARLA");
    EXPECT_EQ(r.UltNom, "MENDES");
    EXPECT_TRUE(r.CompletarCadastro);
    EXPECT_EQ(Valor("SELECT NOMCLI || '/' || CODEXT || '/' || TO_CHAR(VALOR1) FROM KV_CLI WHERE CODCLI = ' 41231'"),
              "CARLA/X/1500");
    // the nearest city of the postal code replaces the register's own
    EXPECT_EQ(Valor("SELECT FILEND || '/' || NUMEND || '/' || CODCID || '/' || ENDERE FROM KV_END "
                    "WHERE FILCLI = '001' AND CODCLI = ' 41231'"),
              "001/1/7999001/Avenida Central");
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Completar dados cadastrais?"}));
    TfrmParceiro* parceiro = frmParceiroExistente();
    ASSERT_NE(parceiro, nullptr);
    // isVisibleTo asks about visibility relative to frm, so the check holds even while the main
    // window itself is not on screen.
    EXPECT_TRUE(parceiro->isVisibleTo(&frm));
    EXPECT_EQ(parceiro->Controle<QLineEdit>("EditCodigo")->text().toStdString(), "41231");
    EXPECT_TRUE(parceiro->EmEdicao());
    EXPECT_EQ(parceiro->Dados().Clientes.FieldByName("CODCLI").AsString(), " 41231");
    EXPECT_EQ(parceiro->Dados().Clientes.FieldByName("NOMCLI").AsString(), "CARLA");
    EXPECT_FALSE(frm.DBGeral.InTransaction());
}

TEST_F(Restricoes, UnknownCodesAndFailedInsertsWriteNothing) {
    dialogo.mksequen->setText("NINGUEM");
    dialogo.btOkClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Este Código não existe!"}));
    EXPECT_NE(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CLI WHERE CODCLI = ' 41231'"), "0");
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    // an address the database refuses takes the customer row back with it
    frm.DBGeral.ExecSQL("UPDATE TX_CLI_EXT SET TIPEND = 99999 WHERE CODEXT = 'X'");
    // The constraint makes the address insert fail while the customer insert is still accepted,
    // which is the case where a half-done import could remain.
    frm.DBGeral.ExecSQL("ALTER TABLE KV_END ADD CONSTRAINT ck_teste CHECK (TIPEND <> 99999)");
    dialogo.mksequen->setText("X");
    // The database error leaves btOkClick as an exception; by then the transaction must already be
    // closed, as the checks below show.
    EXPECT_ANY_THROW(dialogo.btOkClick());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CLI WHERE CODEXT = 'X'"), "0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_END WHERE CODCLI = ' 41231'"), "0");
    EXPECT_FALSE(frm.DBGeral.InTransaction());
    EXPECT_FALSE(Tfrmres::Resultado().CompletarCadastro);
}

TEST_F(Restricoes, RestrictionsNeedPermission31AndALocalCustomerClosesAtOnce) {
    // cancelled prompt: the dialog stays
    {
        std::string titulo;
        // The watcher acts on the password prompt that the OK click opens inside the dialog. The
        // braces end its life before the next watcher is set up.
        TVigiaModal<TfrmAutoriza> vigia({[&](TfrmAutoriza& d) {
            titulo = d.windowTitle().toStdString();
            d.btnSai->click();
        }});
        EXPECT_EQ(Confirma("RESTR"), -1);
        EXPECT_EQ(vigia.Vistos, 1);
        EXPECT_EQ(titulo, "Usuário");
        EXPECT_EQ(Textos(), (std::vector<std::string>{"Cliente c/ restrições!\r\nCheque devolvido"}));
    }
    // a user holding permission 31
    {
        TVigiaModal<TfrmAutoriza> vigia({[](TfrmAutoriza& d) {
            d.edNome->setText("JOAO");
            d.edSenha->setText("Lima77");
            d.btnOk->click();
        }});
        EXPECT_EQ(Confirma("RESTR"), QDialog::Accepted);
        EXPECT_EQ(Tfrmres::Resultado().CodCli, " 41229");
    }
    // no restriction and already local: no prompt, no question, no new row
    ambiente.Mensagens.clear();
    // Without a handler the watcher only serves to count prompts, and Vistos must stay at 0.
    TVigiaModal<TfrmAutoriza> vigia({});
    EXPECT_EQ(Confirma("LIVRE"), QDialog::Accepted);
    EXPECT_EQ(vigia.Vistos, 0);
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Tfrmres::Resultado().NomCli, "ANA");
    EXPECT_FALSE(Tfrmres::Resultado().CompletarCadastro);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_CLI WHERE FILCLI = '001'"), "2");
}

TEST_F(Restricoes, ACardSwipeFillsTheCodeFromPosition30) {
    // The external code is made 17 characters long so that the code cut from the track finds this
    // customer.
    frm.DBGeral.ExecSQL("UPDATE KV_CLI SET CODEXT = '12345678901234567' WHERE CODCLI = ' 41230'");
    // "%" opens the capture and stands as "@" in the buffer; 28 filler characters, then the code
    const std::string trilha = "%" + std::string(28, 'B') + "12345678901234567" + "?;99";
    // Each key returns true, meaning it was consumed by the capture and not passed to the field.
    // With @ at position 1 and the filler at 2 to 29, the code fills positions 30 to 46 and the
    // question mark follows it.
    for (char c : trilha)
        EXPECT_TRUE(dialogo.mksequenKeyPress(QChar(c)));
    EXPECT_EQ(Tfrmres::Captura().substr(0, 2), "@B");
    EXPECT_TRUE(dialogo.Timer1->isActive());
    // Enter ends the capture: the code is cut out and looked up, the buffer is emptied and the
    // timer stops.
    EXPECT_TRUE(dialogo.mksequenKeyPress(QChar('\r')));
    EXPECT_EQ(dialogo.mksequen->text().toStdString(), "12345678901234567");
    EXPECT_EQ(dialogo.edNome->text().toStdString(), "ANA");
    EXPECT_TRUE(Tfrmres::Captura().empty());
    EXPECT_FALSE(dialogo.Timer1->isActive());
    // outside a capture, ordinary keys reach the field
    EXPECT_FALSE(dialogo.mksequenKeyPress(QChar('7')));
    // an empty code is refused
    dialogo.mksequen->clear();
    dialogo.btOkClick();
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Preencha o Código!"}));
}

} // namespace
