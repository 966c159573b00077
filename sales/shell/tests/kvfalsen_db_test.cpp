// The password change, forced after a login or chosen from the menu, against the private cluster.
#include "sales/shell/kvfalsen.h"

#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteLogin.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvel::test::AmbienteLogin;

// Exercises the password form against real users in the database, calling its handlers directly
// and reading back the recorded messages, the session and the stored digest. A test first writes
// the session fields with Loga, then asks AbreAlterarSenha whether the form is needed or prepares
// a voluntary change, fills the fields with Preenche and presses OK or Cancel. The session and the
// flag for a finished forced change outlive a form, so the fixture and the tests set them again
// before use.
void SalvaTela(QWidget& pTela, const std::string& pNome) {
    QCoreApplication::processEvents();
    const std::string pasta = std::string(KORVEL_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(pasta);
    pTela.grab().toImage().save(QString::fromStdString(pasta + "/" + pNome + ".png"));
}

class AlteracaoSenha : public AmbienteLogin {
protected:
    // The base SetUp must run first, because the inherited menu and db are used right after it.
    void SetUp() override {
        AmbienteLogin::SetUp();
        // the session as a login leaves it: both connections up
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(menu->DBGeral, *db);
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, *db);
        // The flag is reached through a static function and outlives each form; without this reset
        // a forced change finished in one test would still count in the next.
        TfrmAlterarSenha::TrocaForcadaConcluida() = false;
    }
    // Writes the session directly and checks nothing, so the password given here is simply what
    // the session holds as the current one.
    void Loga(const std::string& pApelido, const std::string& pSenha) {
        Sessao().UsuarioApelido = pApelido;
        Sessao().UsuarioSenha = pSenha;
        Sessao().Conectado = true;
    }
    void Preenche(TfrmAlterarSenha& f, const std::string& pUsuario, const std::string& pAntiga,
                  const std::string& pNova, const std::string& pConfirma) {
        f.cb_Usuario->SetValue(pUsuario);
        f.ed_SenhaAntiga->setText(QString::fromStdString(pAntiga));
        f.ed_SenhaNova->setText(QString::fromStdString(pNova));
        f.ed_ConfirmaSenha->setText(QString::fromStdString(pConfirma));
        // Clearing comes last, so a count of one message after the click means that the click
        // itself produced it.
        ambiente->Mensagens.clear();
    }
};

TEST_F(AlteracaoSenha, AnExpiredPasswordIsForcedAndCancelLogsOut) {
    Loga("VENCIDO", "Prazo47");
    TfrmAlterarSenha f;
    // True means that the form has to be shown; the reason is already in the form before show() is
    // called.
    ASSERT_TRUE(f.AbreAlterarSenha("Prazo47"));
    EXPECT_FALSE(f.gb_Motivo->isHidden());
    EXPECT_EQ(f.lb_Motivo->text().toStdString(), "Senha expirada");
    f.show();
    EXPECT_FALSE(f.cb_Usuario->isEnabled()) << "only the owner picks another user";
    EXPECT_TRUE(f.pn_CapsLock->isHidden());
    SalvaTela(f, "vendalo_alteracao_senha");
    f.bt_CancelaClick();
    // Giving up a forced change ends the session, as the user may not go on with the expired
    // password.
    EXPECT_FALSE(Sessao().Conectado);
}

// A login form that logs VENCIDO in the first time and gives up the second.
class TLoginDeTeste : public QDialog {
public:
    // The count is shared by all instances, since the login form is created anew from its
    // registered class. Returning a reference lets the test set it back to zero.
    static int& Vezes() {
        static int vezes = 0;
        return vezes;
    }

protected:
    void showEvent(QShowEvent* pEvento) override {
        QDialog::showEvent(pEvento);
        // Only the first showing connects. The second leaves the session disconnected, which lets
        // IniciaSessao come to an end instead of asking for another password change.
        const bool primeira = ++Vezes() == 1;
        Sessao().Conectado = primeira;
        Sessao().UsuarioApelido = "VENCIDO";
        Sessao().UsuarioSenha = "Prazo47";
        // The zero timer delays the closing until control is back in the event loop, after the
        // show event has been handled.
        QTimer::singleShot(0, this, [this] { done(0); });
    }
};

TEST_F(AlteracaoSenha, CancellingTheForcedChangeBringsTheLoginBack) {
    RegistraJanela<TLoginDeTeste>("TfrmSenha");
    RegistraJanela<TfrmAlterarSenha>("TfrmAlterarSenha");
    TLoginDeTeste::Vezes() = 0;
    int trocas = 0;
    QTimer cancela;
    // IniciaSessao blocks in modal dialogs, so a repeating timer has to press Cancel from inside
    // their event loop. It acts only on the password form; the login form closes itself.
    QObject::connect(&cancela, &QTimer::timeout, [&trocas] {
        if (auto* f = dynamic_cast<TfrmAlterarSenha*>(QApplication::activeModalWidget())) {
            ++trocas;
            f->bt_CancelaClick();
        }
    });
    cancela.start(20);
    Sessao().LoginPendente = true;
    // The expected path is login, forced change, Cancel, login again, give up: one change form and
    // two login forms.
    menu->IniciaSessao();
    EXPECT_EQ(trocas, 1);
    EXPECT_EQ(TLoginDeTeste::Vezes(), 2);
    EXPECT_FALSE(Sessao().Conectado);
}

TEST_F(AlteracaoSenha, APasswordExpiringWithinAWeekIsOffered) {
    // Counting from midnight keeps the remaining time at 3 whole days in the message, whatever the
    // hour of the run.
    adm.ExecSQL("UPDATE KV_USU SET VALSEN = DATE_TRUNC('day', NOW()) + INTERVAL '3 days' WHERE APEUSU = 'MARIA'");
    Loga("MARIA", "Rosa3916");
    // Answering No changes nothing in the stored user, so the second pass meets the same expiry
    // date and asks again.
    for (const int resposta : {idNo, idYes}) {
        ambiente->Mensagens.clear();
        ambiente->Respostas = {resposta};
        TfrmAlterarSenha f;
        EXPECT_EQ(f.AbreAlterarSenha("Rosa3916"), resposta == idYes);
        ASSERT_EQ(ambiente->Mensagens.size(), 1u);
        EXPECT_EQ(ambiente->Mensagens[0].Text, "Senha expira em 3 dia(s)\r\nDeseja alterá-la agora?");
        EXPECT_EQ(ambiente->Mensagens[0].Buttons, mbYesNo);
        EXPECT_TRUE(f.gb_Motivo->isHidden()) << "an offered change is not forced";
    }
}

TEST_F(AlteracaoSenha, TheOwnersConformingPasswordIsStoredWithoutTheForm) {
    Loga("DONO_TL", "Dono4829");
    TfrmAlterarSenha f;
    EXPECT_FALSE(f.AbreAlterarSenha("Dono4829"));
    EXPECT_TRUE(ambiente->Mensagens.empty());
    // The database computes the expected digest, an upper-case MD5, so the stored text is compared
    // exactly, letter case included.
    EXPECT_EQ(Valor("SELECT CSENHA FROM KV_USU WHERE APEUSU = 'DONO_TL'"), Valor("SELECT UPPER(MD5('Dono4829'))"));
    // one that breaks the rules opens the form, with the user list closed to him
    TfrmAlterarSenha g;
    EXPECT_TRUE(g.AbreAlterarSenha("abc"));
    EXPECT_EQ(g.lb_Motivo->text().toStdString(), "Senha insegura");
    EXPECT_FALSE(g.cb_Usuario->isEnabled());
}

TEST_F(AlteracaoSenha, RefusalsKeysAndTheOwnerChangingOthers) {
    Loga("DONO_TL", "Dono4829");
    TfrmAlterarSenha f;
    f.PreparaVoluntaria();
    f.FormShow();
    ASSERT_TRUE(f.cb_Usuario->isEnabled());

    // only letters and digits are typed
    f.ed_SenhaNova->clear();
    // Seven keys are sent and five characters remain: the hyphen and the space are dropped while
    // typing, not when OK is pressed.
    QTest::keyClicks(f.ed_SenhaNova, "ab-c d9");
    EXPECT_EQ(f.ed_SenhaNova->text().toStdString(), "abcd9");

    struct Caso {
        const char* Usuario;
        const char* Antiga;
        const char* Nova;
        const char* Confirma;
        std::string Mensagem;
    } recusas[] = {
        {"MARIA", "errada", "Nova5827", "Nova5827", "Senha do sistema inválida!"},
        {"MARIA", "Rosa3916", "Rosa3916", "Rosa3916", "Senha nova deve ser diferente da senha antiga!"},
        {"MARIA", "Rosa3916", "Nova5827", "Outra123", "A senha não confere com sua confirmação!"},
        {"CAIXA", "errada", "Nova5827", "Nova5827", "Senha de acesso ao sistema não confere com a do banco de dados!"},
    };
    // One form serves all the refusals, and each leaves its values in the fields, so Preenche has
    // to write all four again.
    for (const Caso& c : recusas) {
        Preenche(f, c.Usuario, c.Antiga, c.Nova, c.Confirma);
        f.bt_OkClick();
        ASSERT_EQ(ambiente->Mensagens.size(), 1u) << c.Mensagem;
        EXPECT_EQ(ambiente->Mensagens[0].Text, c.Mensagem);
        EXPECT_EQ(ambiente->Mensagens[0].Caption, "Erro");
        EXPECT_EQ(f.ed_SenhaNova->text().toStdString(), c.Nova) << "the typed values stay";
    }

    // another user's change needs his old password; the owner's session password stays
    Preenche(f, "MARIA", "Rosa3916", "Nova5827", "Nova5827");
    f.bt_OkClick();
    ASSERT_EQ(ambiente->Mensagens.size(), 1u);
    EXPECT_EQ(ambiente->Mensagens[0].Text, "Senha alterada com sucesso!");
    EXPECT_EQ(ambiente->Mensagens[0].Caption, "Atenção");
    EXPECT_EQ(Valor("SELECT CSENHA FROM KV_USU WHERE APEUSU = 'MARIA'"), Valor("SELECT UPPER(MD5('Nova5827'))"));
    // The session password belongs to the logged-in owner. Replacing it with MARIA's new one would
    // leave the session with a password that is not his.
    EXPECT_EQ(Sessao().UsuarioSenha, "Dono4829");
    EXPECT_TRUE(f.ed_SenhaNova->text().isEmpty()) << "cleared for another change";

    // a user without a database login changes only the program's password
    Preenche(f, "SEMBANCO", "Nada4817", "Nova5827", "Nova5827");
    f.bt_OkClick();
    ASSERT_EQ(ambiente->Mensagens.size(), 1u);
    EXPECT_EQ(ambiente->Mensagens[0].Text,
              "Apenas a senha do sistema foi alterada!\r\nPara criar um usuário de banco é "
              "preciso alterar a senha através do cadastro de usuários");
    EXPECT_EQ(ambiente->Mensagens[0].Caption, "Aviso");
    EXPECT_EQ(ambiente->Mensagens[0].Icon, miInformation);
    EXPECT_EQ(Valor("SELECT CSENHA FROM KV_USU WHERE APEUSU = 'SEMBANCO'"), Valor("SELECT UPPER(MD5('Nova5827'))"));
}

TEST_F(AlteracaoSenha, AForcedChangeKeepsTheNewPasswordForTheSession) {
    Loga("VENCIDO", "Prazo47");
    TfrmAlterarSenha f;
    ASSERT_TRUE(f.AbreAlterarSenha("Prazo47"));
    f.FormShow();
    Preenche(f, "VENCIDO", "Prazo47", "Nova5827", "Nova5827");
    f.bt_OkClick();
    // A forced change that succeeds is silent, unlike the voluntary one, which reports its
    // success.
    EXPECT_TRUE(ambiente->Mensagens.empty()) << ambiente->Mensagens[0].Text;
    EXPECT_TRUE(TfrmAlterarSenha::TrocaForcadaConcluida());
    EXPECT_TRUE(Sessao().Conectado);
    // Here the changed user is the one logged in, so the session must take the new password.
    EXPECT_EQ(Sessao().UsuarioSenha, "Nova5827");
}

} // namespace
