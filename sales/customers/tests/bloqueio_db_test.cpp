// The lock of the program from the main window's "Acesso", on the private cluster.
#include "sales/customers/KVFBLOQUEIO.h"

#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/KVFPARCEIRO.h"
#include "sales/foundation/KVUCodigosPermissao.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFDUMMY.h"
#include "sales/shell/KVFPRINC.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "sales/shell/tests/VigiaModal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using korvel::test::TAmbienteShell;
using korvel::test::TVigiaModal;
using TResposta = std::function<void(TfrmBloqueio&)>;

// Makes one answer for a TVigiaModal list: it types and presses OK. A null pNome leaves the name
// as the dialog shows it. Only the pointers are captured, so the strings must outlive the answer,
// as literals do.
TResposta Digita(const char* pNome, const char* pSenha) {
    return [pNome, pSenha](TfrmBloqueio& d) {
        if (pNome)
            d.edNome->setText(QString::fromUtf8(pNome));
        d.edSenha->setText(QString::fromUtf8(pSenha));
        d.btOk->click();
    };
}

class BloqueioPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(frm.DBGeral, db);
        // Four users for the release rules: level 0 is a supervisor, and SIGNAT -1 marks EXCHEFE
        // as deactivated. The stored digest is taken from the password in its exact letter case,
        // so 'Chefe12' and 'chefe12' differ.
        frm.DBGeral.ExecSQL("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, NIVUSU, SIGNAT) VALUES "
                            "('001', '000091', 'MARIA', '0000000091', UPPER(MD5('Rosa3916')), 1, 2),"
                            "('001', '000092', 'CHEFE', '0000000092', UPPER(MD5('Chefe12')), 0, 2),"
                            "('001', '000093', 'JOAO', '0000000093', UPPER(MD5('Joao55')), 2, 2),"
                            "('001', '000094', 'EXCHEFE', '0000000094', UPPER(MD5('Velho1')), 0, -1)");
        Registra<IBloqueioAcesso>(BloqueioAcessoClientes());
    }
    void TearDown() override {
        Desregistra<IBloqueioAcesso>();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    std::vector<std::string> Textos() const {
        std::vector<std::string> t;
        for (const TMessageRequest& m : ambiente.Mensagens)
            t.push_back(m.Text);
        return t;
    }

    TAmbienteShell ambiente;
    TDUMMY dummy;
    TfrmMenu frm;
    korvel::test::PgTestDatabase db;
};

TEST_F(BloqueioPrograma, AcessoLocksUntilTheLockersPasswordIsTyped) {
    std::string aviso;
    std::vector<std::string> titulos;
    // The answers are used in order, one each time the dialog waits. The wrong password and
    // reject() do not end the release, so each needs a further answer: one to lock and three to
    // release make the four in Vistos.
    TVigiaModal<TfrmBloqueio> vigia({
        [&](TfrmBloqueio& d) {
            titulos.push_back(d.windowTitle().toStdString());
            Digita("maria", "Rosa3916")(d);
        },
        [&](TfrmBloqueio& d) {
            titulos.push_back(d.windowTitle().toStdString());
            aviso = d.laLibera->text().toStdString();
            EXPECT_FALSE(d.btCancelar->isVisible());
            Digita(nullptr, "Errada1")(d);
        },
        // neither Esc nor Cancel dismisses it
        [](TfrmBloqueio& d) { d.reject(); },
        Digita(nullptr, "Rosa3916"),
    });
    // The command locks and then asks for the release itself, so it returns only once the locker's
    // password has been accepted.
    frm.ExecutaComando("acAcesso");
    EXPECT_EQ(vigia.Vistos, 4);
    EXPECT_EQ(titulos, (std::vector<std::string>{"Impede acesso", "Libera acesso"}));
    EXPECT_EQ(aviso, "Este programa está bloqueado somente podendo ser liberado por MARIA ou um supervisor.");
    // Only the wrong password gives a message; the reject() is ignored silently.
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Senha não confere!"}));
}

TEST_F(BloqueioPrograma, WhoMayReleaseTheLock) {
    struct Caso {
        const char* Nome;
        const char* Senha;
        bool Libera;
    };
    const Caso casos[] = {
        {"CHEFE", "Chefe12", true},   // a supervisor with his own password
        {"92", "Chefe12", true},      // typed as his external code
        {"JOAO", "Joao55", false},    // a valid user who is no supervisor
        {"MARIA", "Chefe12", false},  // the locker with another's password
        {"MARIA", "rOSA3916", true},  // the locker in other letter case, checked against the kept digest
        {"EXCHEFE", "Velho1", false}, // a deactivated supervisor
        {"CHEFE", "chefe12", false},  // a supervisor's password keeps its case
    };
    for (const Caso& c : casos) {
        ambiente.Mensagens.clear();
        int resultado = -1;
        // The second answer ends the rows whose first one is refused, or the dialog would stay
        // open. The result is therefore Accepted in every row, and Vistos tells them apart: 1 if
        // the row's user released the lock, 2 if MARIA had to.
        TVigiaModal<TfrmBloqueio> vigia({Digita(c.Nome, c.Senha), Digita("MARIA", "Rosa3916")});
        // The lock's state is passed in directly, with no ImpedeAcesso() before it. The digest
        // ignores letter case, so "rOSA3916" matches the one made from "ROSA3916".
        resultado = LiberaAcesso("MARIA", ResumoSenhaBloqueio("ROSA3916"));
        EXPECT_EQ(resultado, QDialog::Accepted);
        EXPECT_EQ(vigia.Vistos, c.Libera ? 1 : 2) << c.Nome;
        EXPECT_EQ(Textos(), c.Libera ? std::vector<std::string>{} : std::vector<std::string>{"Senha não confere!"})
            << c.Nome;
    }
}

TEST_F(BloqueioPrograma, TheLockKeepsADigestAndReleasesTheLockerWithoutTheRegister) {
    std::string usuario, resumo;
    // The blanks and small letters are deliberate: the lock must keep the name as "MARIA",
    // whatever way it was typed.
    TVigiaModal<TfrmBloqueio> pedido({Digita(" maria ", "Rosa3916")});
    ASSERT_TRUE(ImpedeAcesso(usuario, resumo));
    EXPECT_EQ(usuario, "MARIA");
    EXPECT_EQ(resumo.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
    // 64 hexadecimal digits, so 256 bits, and the same value that ResumoSenhaBloqueio() gives for
    // the typed password.
    EXPECT_EQ(resumo.size(), 64u);
    EXPECT_EQ(resumo.find("ROSA"), std::string::npos);
    EXPECT_EQ(resumo, ResumoSenhaBloqueio("Rosa3916"));
    // the register's password changes meanwhile: the locker's own still releases
    frm.DBGeral.ExecSQL("UPDATE KV_USU SET CSENHA = UPPER(MD5('Outra99')) WHERE CODUSU = '000091'");
    ambiente.Mensagens.clear();
    std::string codigo;
    TVigiaModal<TfrmBloqueio> liberacao({
        [&codigo](TfrmBloqueio& d) {
            d.edNome->setText("91");
            // Leaving the name field completes a numeric code with zeros to ten digits, so "91"
            // becomes "0000000091".
            d.edNomeExit();
            codigo = d.edNome->text().toStdString();
            d.reject();
            EXPECT_TRUE(d.isVisible());
            // "Outra99" is now MARIA's password in the register, yet it is refused: for the locker
            // only the digest kept at locking counts. This gives the single message expected
            // below.
            Digita("MARIA", "Outra99")(d);
        },
        Digita("maria", "ROSA3916"),
    });
    EXPECT_EQ(LiberaAcesso(usuario, resumo), QDialog::Accepted);
    EXPECT_EQ(codigo, "0000000091");
    EXPECT_EQ(liberacao.Vistos, 2);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Senha não confere!"});
}

// An empty password and a wrong one get different messages, and both leave the request open.
// Cancel works here, unlike in the release dialog. Three answers seen and no fourth asked for show
// that no release dialog followed.
TEST_F(BloqueioPrograma, ARefusedOrCancelledLockRequestLocksNothing) {
    TVigiaModal<TfrmBloqueio> vigia(
        {Digita("MARIA", ""), Digita("MARIA", "errada"), [](TfrmBloqueio& d) { d.btCancelar->click(); }});
    frm.ExecutaComando("acAcesso");
    EXPECT_EQ(vigia.Vistos, 3);
    EXPECT_EQ(Textos(), (std::vector<std::string>{"Informe a senha!", "Nome ou senha não conferem!"}));
}

TEST_F(BloqueioPrograma, ProtegeLocksThePartnerScreenUntilTheLockerReleasesIt) {
    TdmParceiro dados(&frm.DBGeral);
    TfrmParceiro tela(&dados);
    bool travadaNoPedido = false;
    TVigiaModal<TfrmBloqueio> vigia({
        Digita("maria", "Rosa3916"),
        [&](TfrmBloqueio& d) {
            // Read while the release dialog is open. BtnProtege has to stay enabled during the
            // lock, since clicking it is how the release is asked for.
            travadaNoPedido = !tela.Controle<QToolButton>("BtnBusca")->isEnabled() &&
                              !tela.Controle<QToolButton>("BtnNovo")->isEnabled() &&
                              tela.Controle<QToolButton>("BtnProtege")->isEnabled();
            Digita(nullptr, "Errada1")(d);
        },
        [&](TfrmBloqueio& d) {
            // refused: the screen stays locked
            EXPECT_FALSE(tela.Controle<QToolButton>("BtnBusca")->isEnabled());
            Digita(nullptr, "ROSA3916")(d);
        },
    });
    // Unlike the main window's command, this click returns with the screen locked after the first
    // answer. The second click below opens the release dialog and uses the other two.
    tela.Controle<QToolButton>("BtnProtege")->click();
    EXPECT_EQ(tela.BloqueioUsuario(), "MARIA");
    EXPECT_NE(tela.BloqueioSenha(), "ROSA3916");
    EXPECT_FALSE(tela.Controle<QToolButton>("BtnBusca")->isEnabled());
    EXPECT_FALSE(tela.Controle<QToolButton>("BtnNovo")->isEnabled());
    tela.Controle<QToolButton>("BtnProtege")->click();
    EXPECT_EQ(vigia.Vistos, 3);
    EXPECT_TRUE(travadaNoPedido);
    EXPECT_TRUE(tela.Controle<QToolButton>("BtnBusca")->isEnabled());
    EXPECT_TRUE(tela.Controle<QToolButton>("BtnNovo")->isEnabled());
    EXPECT_TRUE(tela.BloqueioUsuario().empty());
    EXPECT_EQ(Textos(), std::vector<std::string>{"Senha não confere!"});
}

TEST_F(BloqueioPrograma, HistoricoAsksTheDispatcherForTheHistoryWithPermission323) {
    // A plain QWidget stands in for the history window, so the dispatcher has something to create.
    // It is registered by class name and looked up as "frmHistParc", without the T.
    RegistraJanela<QWidget>("TfrmHistParc");
    TdmParceiro dados(&frm.DBGeral);
    TfrmParceiro tela(&dados);
    tela.btnHistoricoClick();
    EXPECT_EQ(Textos(), std::vector<std::string>{"Usuário sem permissão 323 - Consultar Histórico de Parceiro."});
    // The refusal must come before the window is created, not merely leave it hidden.
    EXPECT_EQ(LocalizaFormulario("frmHistParc"), nullptr);
    ambiente.Mensagens.clear();
    // Permissions count from 1, so number 323 is at index 322.
    Sessao().Permissoes[Permissao::HistoricoParceiro - 1] = true;
    tela.btnHistoricoClick();
    EXPECT_TRUE(Textos().empty());
    EXPECT_NE(LocalizaFormulario("frmHistParc"), nullptr);
    // This fixture's TearDown does not clear the form registry, so the test does it itself.
    LimpaRegistroFormularios();
}

} // namespace
