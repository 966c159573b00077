// The direct connection beside the session: where its server and database come from, the proof that both
// reach one database, and the dialog.
#include "sales/shell/KVFSEMBDE.h"

#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteLogin.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using korvel::test::AmbienteLogin;

// Answers the modal dialogs that come up: each answer sees the dialog and may close it.
class TVigiaDialogos {
public:
    // Polling is needed because a modal dialog holds the caller inside its own event loop: the
    // timer fires there and the answer runs from within it. Answers are used in order, one per
    // dialog met; with none left, the dialog is left through btn_SairClick, so an unexpected
    // dialog is counted in Vistos instead of hanging the test.
    explicit TVigiaDialogos(std::vector<std::function<void(TfrmConexaoSemBde&)>> pRespostas)
        : respostas_(std::move(pRespostas)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // The cast gives null both when nothing is modal and when the modal window is another
            // kind, such as a message box; those ticks do nothing.
            auto* d = dynamic_cast<TfrmConexaoSemBde*>(QApplication::activeModalWidget());
            // An answer may run an event loop of its own, in which this timer fires again. Without
            // the flag the same dialog would be counted twice and take the next answer too.
            if (!d || ocupado_)
                return;
            ocupado_ = true;
            ++Vistos;
            if (!respostas_.empty()) {
                // The answer is copied before the erase, which destroys the stored one, so the
                // call below works on an object that still exists.
                auto r = respostas_.front();
                respostas_.erase(respostas_.begin());
                r(*d);
            } else
                d->btn_SairClick();
            ocupado_ = false;
        });
        timer_.start();
    }
    int Vistos = 0;

private:
    QTimer timer_;
    std::vector<std::function<void(TfrmConexaoSemBde&)>> respostas_;
    bool ocupado_ = false;
};

class ConexaoSemBde : public AmbienteLogin {
protected:
    std::string Socket() const { return db->Host() + ":" + db->Port(); }
    // In SQL, joining with || gives NULL as soon as one side is NULL, so a row with just one of
    // the two values reads the same as an empty one: "<null>".
    std::string Gravado() { return Valor("SELECT SERVID || '|' || DATBAS FROM TD_FIL WHERE CODFIL = '001'"); }
    // Logins over TCP need a password: the cluster's own, given to MARIA (the same in every test process). The
    // role is the cluster's, shared by the test processes running at once: the lock on the roles' catalog, taken
    // across databases, keeps two of them from writing its row together.
    std::string SenhaTcp() {
        // The DO block is one statement, so the lock and the ALTER ROLE share a transaction and
        // the lock lasts until the password is written. This lock mode conflicts with itself,
        // which makes a second process wait here.
        adm.ExecSQL("DO $$ BEGIN LOCK TABLE pg_authid IN SHARE ROW EXCLUSIVE MODE; ALTER ROLE \"MARIA\" PASSWORD '" +
                    db->TcpPassword() + "'; END $$");
        return db->TcpPassword();
    }
};

TEST_F(ConexaoSemBde, WhereServerAndDatabaseComeFrom) {
    struct Caso {
        const char* Nome;
        bool NaFilial, NaSessao;
    } casos[] = {
        {"branch row values connect: nothing written", true, false},
        {"only the INI values connect: the branch row receives them", false, true},
        {"nothing stored: the session's own server and database", false, false},
    };
    for (const Caso& c : casos) {
        ReiniciaSessao();
        // There is no WHERE on purpose of the cases: what an earlier pass wrote to a branch row
        // must not decide where the next one gets its values.
        adm.ExecSQL("UPDATE TD_FIL SET SERVID = NULL, DATBAS = NULL");
        if (c.NaFilial)
            adm.ExecSQL("UPDATE TD_FIL SET SERVID = '" + Socket() + "', DATBAS = '" + db->Name() +
                        "' WHERE CODFIL = '001'");
        // Set after ReiniciaSessao and before the login; the branch row is still NULL here, so
        // these values are the ones that can connect.
        if (c.NaSessao) {
            Sessao().ConexaoServidor = Socket();
            Sessao().ConexaoBanco = db->Name();
        }
        // a changed row tells a write: the same values written again move the marker
        adm.ExecSQL("UPDATE TD_FIL SET ASSINA = 'antes' WHERE CODFIL = '001'");
        adm.ExecSQL("CREATE OR REPLACE FUNCTION marca_fil() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                    "NEW.ASSINA := 'gravado'; RETURN NEW; END $$");
        adm.ExecSQL("DROP TRIGGER IF EXISTS tg_marca ON TD_FIL");
        // UPDATE OF fires when the statement names one of the columns, whether or not its value
        // changes. It is created after the setup updates, so 'gravado' can come from the login
        // alone.
        adm.ExecSQL("CREATE TRIGGER tg_marca BEFORE UPDATE OF SERVID, DATBAS ON TD_FIL FOR EACH ROW "
                    "EXECUTE FUNCTION marca_fil()");
        // With no answers given, a dialog would be closed and counted, and the check on Vistos
        // below would name the case.
        TVigiaDialogos vigia({});
        Entra("MARIA", "x", "Rosa3916", "001");
        EXPECT_TRUE(Sessao().Conectado) << c.Nome << ::testing::PrintToString(Textos());
        EXPECT_EQ(vigia.Vistos, 0) << c.Nome;
        adm.ExecSQL("DROP TRIGGER tg_marca ON TD_FIL");
        EXPECT_EQ(Gravado(), Socket() + "|" + db->Name()) << c.Nome;
        // Values taken from the branch row leave the marker at 'antes'; in the other two cases the
        // login fills the row, which fires the trigger.
        EXPECT_EQ(Valor("SELECT ASSINA FROM TD_FIL WHERE CODFIL = '001'"), c.NaFilial ? "antes" : "gravado") << c.Nome;
        EXPECT_EQ(Sessao().ConexaoServidor, Socket()) << c.Nome;
        EXPECT_EQ(Sessao().ConexaoBanco, db->Name()) << c.Nome;
        // The direct connection has an access row of its own, still open (TERMIN 'F') under the
        // process id of its database session.
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM KV_UID WHERE TERMIN = 'F' AND SESSION_ID = " + Pid(dmGeral().Db)), "1")
            << c.Nome;
    }
}

TEST_F(ConexaoSemBde, AnotherDatabaseIsRefusedAndTheDialogAsks) {
    // A second database on the same cluster that MARIA can also log in to. The connection itself
    // therefore works, and what refuses it is the check that both connections reach one database.
    korvel::test::PgTestDatabase outro;
    TDbConnection admOutro;
    korvel::test::OpenTestConnection(admOutro, outro);
    korvel::test::GaranteLogin(admOutro, "MARIA");
    // the session over TCP: its own address carries no port, so only the dialog can help
    korvel::test::GravaPerfil("127.0.0.1", db->Port(), db->Name());
    const std::string tcp = "127.0.0.1:" + db->Port();
    adm.ExecSQL("UPDATE TD_FIL SET SERVID = '" + tcp + "', DATBAS = '" + outro.Name() + "' WHERE CODFIL = '001'");
    std::vector<std::string> vistos;
    // One dialog gets three tries. The first names the other database and must leave the dialog
    // open, the second has an empty database field, and the third names the session's own database
    // and connects. FormShow is called first so that the labels are filled before they are read.
    TVigiaDialogos vigia({[&](TfrmConexaoSemBde& d) {
        d.FormShow();
        vistos.push_back(d.lbDataBase->text().toStdString());
        d.edServidor->setText(QString::fromStdString(tcp));
        d.edDataBase->setText(QString::fromStdString(outro.Name()));
        d.btn_OkClick();
        vistos.push_back(d.isVisible() ? "aberto" : "fechado");
        d.edDataBase->setText("");
        d.btn_OkClick();
        d.edDataBase->setText(QString::fromStdString(db->Name()));
        d.btn_OkClick();
    }});
    Entra("MARIA", SenhaTcp(), "Rosa3916", "001");
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_EQ(vistos, (std::vector<std::string>{"Database:", "aberto"}));
    // The whole list is compared: one text for the wrong database, one for the empty field, and
    // none from the accepted third try.
    EXPECT_EQ(Textos(), (std::vector<std::string>{
                            "Erro ao realizar conexão sem BDE.\r\nConexão informada aponta para outra base de dados.",
                            "Preencher os campos vazios"}));
    EXPECT_TRUE(Sessao().Conectado);
    // The stored row named the other database before the login; the values accepted in the dialog
    // have replaced it.
    EXPECT_EQ(Gravado(), tcp + "|" + db->Name());
    admOutro.Close();
}

TEST_F(ConexaoSemBde, LeavingTheDialogEndsTheAttemptSilently) {
    // As in the test above, the session runs over TCP and its address carries no port; here the
    // branch row holds nothing either, so the dialog comes up.
    korvel::test::GravaPerfil("127.0.0.1", db->Port(), db->Name());
    TVigiaDialogos vigia({});
    // The steps of the login are called one by one so that the EAbort raised by btnOKClick reaches
    // EXPECT_THROW.
    frm->FormActivate();
    Digita("MARIA", SenhaTcp(), "Rosa3916", "001");
    EXPECT_THROW(frm->btnOKClick(), EAbort);
    EXPECT_EQ(vigia.Vistos, 1);
    EXPECT_TRUE(Textos().empty());
    EXPECT_FALSE(Sessao().Conectado);
    // Leaving the dialog writes nothing to the branch row.
    EXPECT_EQ(Gravado(), "<null>");
}

TEST(ConexaoSemBdeDialogo, OracleAsksForTheSid) {
    korvel::test::TAmbienteShell ambiente;
    TfrmConexaoSemBde d;
    // The database type is set through a free function and not on the dialog, so it outlasts d.
    // FormShow reads it anew: the same dialog changes from "SID" to "Database:" below once the
    // type changes.
    vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    d.FormShow();
    EXPECT_EQ(d.lbServidor->text().toStdString(), "Servidor:");
    EXPECT_EQ(d.lbDataBase->text().toStdString(), "SID");
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    d.FormShow();
    EXPECT_EQ(d.lbDataBase->text().toStdString(), "Database:");
    vendalo::SetTipoBancoSQL(vendalo::tbOracle);
}

} // namespace
