// The partner registration's entry gate against the private cluster with the demo customers: the workstation that
// demands a password for every operation asks the prompt, the one that does not reads the logged user. The rules
// run on the document with a screen of the test's; the screen's own prompt and colours on the form.
#include "sales/customers/KVFPARCEIRO.h"

#include "platform/rtl/MessageAnswerer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TDbEdit.h"
#include "sales/customers/KVDPARCEIRO.h"
#include "sales/customers/ServicosParceiro.h"
#include "sales/customers/tests/PesquisaTesteBanco.h"
#include "sales/customers/tests/TelaParceiroTeste.h"
#include "sales/foundation/KVUCodigosPermissao.h"
#include "sales/foundation/ValoresAtuais.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/ServicosTelas.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/ServicosTelasTeste.h"

#include <QToolButton>

namespace {

// One letter per permission, counted from 1: {1, 45} puts 'S' at indexes 0 and 44 and 'N'
// everywhere else. The numbers must lie between 1 and QuantidadePermissoes, since the index is not
// checked.
std::string Permissoes(const std::vector<int>& pNumeros) {
    std::string p(TSessao::QuantidadePermissoes, 'N');
    for (int n : pNumeros)
        p[n - 1] = 'S';
    return p;
}

// The prompt's answer pResultado given by user 2 of branch 001 with the permissions pNumeros.
int RespondePrompt(int pResultado, const std::vector<int>& pNumeros, std::string& pFilial, std::string& pCodigo,
                   std::string& pPermissoes) {
    // Result 2 is a cancelled prompt: nobody was typed, so the output strings stay untouched. Both
    // 0 (allowed) and 1 (refused) fill them, because a refused user's permission 32 can still open
    // the partner for consultation.
    if (pResultado == 2)
        return 2;
    pFilial = "001";
    pCodigo = "     2";
    pPermissoes = Permissoes(pNumeros);
    return pResultado;
}

// Every test of this program meets the prompt of the workstation's default setting: it is answered by the
// logged user himself, allowed exactly when he holds the permission asked.
class RespondeComoUsuarioLogado : public ::testing::EmptyTestEventListener {
    // gtest calls this before the fixture is built, so an answer installed by a fixture or test
    // replaces this one. The session is read when the prompt is asked, not here, so permissions
    // that a test sets later count.
    void OnTestStart(const ::testing::TestInfo&) override {
        korvel::test::RespondeAutorizacao(
            [](std::string& pFilial, std::string& pCodigo, std::string& pPermissoes, int pPermissao, bool) {
                pFilial = Sessao().UsuarioFilial;
                pCodigo = Sessao().UsuarioCodigo;
                pPermissoes.clear();
                for (bool b : Sessao().Permissoes)
                    pPermissoes += b ? 'S' : 'N';
                // Answers 0 for allowed or 1 for refused; a cancelled prompt, 2, has to come from
                // a test's own answer.
                return Sessao().Permitido(pPermissao) ? 0 : 1;
            });
    }
    // Runs after the fixture is destroyed and also drops an answer installed by
    // AcessoParceiroDb::Prompt, whose lambda holds the fixture's this.
    void OnTestEnd(const ::testing::TestInfo&) override { korvel::test::RespondeAutorizacao(nullptr); }
};

// Initialising this constant appends the listener before the tests run, with no main() of its own
// needed. gtest owns an appended listener and deletes it, hence the bare new.
const bool kRegistrado = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RespondeComoUsuarioLogado);
    return true;
}();

// The entry gate of the document alone, without a window: the prompt is its screen's.
class AcessoDocumentoDb : public korvel::test::PesquisaBanco {
protected:
    // The base goes first because the demo function needs the open connection. The session starts
    // with no permission at all and SenhaOperacao at "1", the setting that asks the prompt, so a
    // test grants only what it is about.
    void SetUp() override {
        PesquisaBanco::SetUp();
        Exec("SELECT carrega_demo_cadastro_parceiros()");
        Sessao().FilialAtual = "001";
        Sessao().UsuarioFilial = "001";
        Sessao().UsuarioCodigo = "     1";
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        DefineParceiroAtual("", "");
        DefineConfig("Config", "SenhaOperacao", std::string("1"));
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
    }
    void TearDown() override {
        // The data module was given the address of the main connection, so it goes before the base
        // closes that connection.
        dm.reset();
        ReiniciaSessao();
        DefineParceiroAtual("", "");
        PesquisaBanco::TearDown();
    }
    // The document's screen answers the prompt pResultado with the typed user's permissions pNumeros.
    void Prompt(int pResultado, const std::vector<int>& pNumeros) {
        tela.PermissoesPedidas.clear();
        // The numbers are captured by value: the prompt is asked later, when the temporary vector
        // passed to Prompt() is gone.
        tela.Autorizacao = [pResultado, pNumeros](int, std::string& pFilial, std::string& pCodigo,
                                                  std::string& pPermissoes) {
            return RespondePrompt(pResultado, pNumeros, pFilial, pCodigo, pPermissoes);
        };
    }
    korvel::test::TTelaParceiroTeste tela;
    std::unique_ptr<TdmParceiro> dm;
};

TEST_F(AcessoDocumentoDb, WithAPasswordPerOperationTheTypedUserDecides) {
    struct Caso {
        const char* Descricao;
        int Resultado;
        std::vector<int> Digitado;
        bool Novo;
        bool Entra, Financeiro, Consulta;
    };
    // Read a row as answer, typed permissions, new partner, then the three expected rights. Result
    // 1 with {32} enters for consultation only, while the same answer for a new partner does not
    // enter. Permission 45 brings the financial right only with result 0: the row with result 1
    // and {45} gets nothing.
    const Caso casos[] = {
        {"allowed without 45", 0, {1}, false, true, false, false},
        {"allowed with 45", 0, {1, 45}, false, true, true, false},
        {"allowed for a new partner", 0, {1}, true, true, false, false},
        {"refused, consultation by 32", 1, {32}, false, true, false, true},
        {"refused without 32", 1, {45}, false, false, false, false},
        {"refused for a new partner", 1, {32}, true, false, false, false},
        {"cancelled", 2, {}, false, false, false, false},
    };
    // the logged user's own permissions count for nothing here
    Sessao().Permissoes[Permissao::CadastroParceiros - 1] = true;
    Sessao().Permissoes[Permissao::AlterarLimiteCC - 1] = true;
    for (const Caso& c : casos) {
        Prompt(c.Resultado, c.Digitado);
        // A fresh document for each row keeps the rights of the row before from leaking into this
        // one.
        TDocumentoParceiro documento(*dm, tela);
        EXPECT_EQ(documento.Prossegue(c.Novo), c.Entra) << c.Descricao;
        // Comparing the whole vector proves that the prompt was asked exactly once, and for the
        // registration permission, in the refused and cancelled rows too.
        EXPECT_EQ(tela.PermissoesPedidas, std::vector<int>{Permissao::CadastroParceiros}) << c.Descricao;
        EXPECT_EQ(documento.PodeAlterarFinanceiro(), c.Financeiro) << c.Descricao;
        EXPECT_EQ(documento.SomenteConsulta(), c.Consulta) << c.Descricao;
    }
    EXPECT_TRUE(tela.Avisos.empty());
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

TEST_F(AcessoDocumentoDb, TheTypedUsersFinalConsumerPermissionStaysUntilTheNextLogin) {
    TDocumentoParceiro documento(*dm, tela);
    Prompt(0, {1, 222});
    ASSERT_TRUE(documento.Prossegue(false));
    EXPECT_TRUE(Sessao().Permitido(Permissao::ClienteConsumidor));
    // a refused prompt leaves it as it was
    Prompt(1, {32});
    documento.Prossegue(false);
    EXPECT_TRUE(Sessao().Permitido(Permissao::ClienteConsumidor));
    // An allowed answer writes the permission both ways: {1} lacks 222, so the right granted by
    // the first prompt is taken away.
    Prompt(0, {1});
    documento.Prossegue(false);
    EXPECT_FALSE(Sessao().Permitido(Permissao::ClienteConsumidor));
    // Granted once more, or the last expectation would hold even if ReiniciaSessao() left the
    // permission alone.
    Prompt(0, {1, 222});
    documento.Prossegue(false);
    ReiniciaSessao();
    EXPECT_FALSE(Sessao().Permitido(Permissao::ClienteConsumidor));
}

TEST_F(AcessoDocumentoDb, WithoutThePasswordTheLoggedUserDecides) {
    DefineConfig("Config", "SenhaOperacao", std::string("0"));
    // This answer would allow entry and the financial right. It must never be used with
    // SenhaOperacao at "0", which the empty PermissoesPedidas at the end confirms.
    Prompt(0, {1, 45});
    struct Caso {
        const char* Descricao;
        std::vector<int> Logado;
        bool Novo;
        bool Entra, Financeiro, Consulta, Recusa;
    };
    const Caso casos[] = {
        {"with 1 and 45", {1, 45}, false, true, true, false, false},
        {"with 1 only", {1}, true, true, false, false, false},
        {"with 32 only", {32}, false, true, false, true, false},
        {"with 32 for a new partner", {32}, true, false, false, false, true},
        {"with none", {}, false, false, false, false, true},
    };
    for (const Caso& c : casos) {
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        for (int n : c.Logado)
            Sessao().Permissoes[n - 1] = true;
        tela.Avisos.clear();
        TDocumentoParceiro documento(*dm, tela);
        EXPECT_EQ(documento.Prossegue(c.Novo), c.Entra) << c.Descricao;
        EXPECT_EQ(documento.PodeAlterarFinanceiro(), c.Financeiro) << c.Descricao;
        EXPECT_EQ(documento.SomenteConsulta(), c.Consulta) << c.Descricao;
        // ASSERT rather than EXPECT, because the lines below read Avisos[0], which does not exist
        // if the warning failed to come.
        ASSERT_EQ(tela.Avisos.size(), c.Recusa ? 1u : 0u) << c.Descricao;
        if (c.Recusa) {
            EXPECT_EQ(tela.Avisos[0].Texto, "Usuário não tem permissão para acessar o cadastro de parceiros!");
            EXPECT_EQ(tela.Avisos[0].Caption, "Aviso");
            EXPECT_EQ(tela.Avisos[0].Tipo, TTipoMensagem::Aviso);
        }
    }
    EXPECT_TRUE(tela.PermissoesPedidas.empty());
    EXPECT_TRUE(ambiente.Mensagens.empty());
}

// The form over the same data: its prompt is the program's authorisation dialog.
class AcessoParceiroDb : public AcessoDocumentoDb {
protected:
    // The form works on the data module that the base created, so the base runs first. Messages
    // raised while the form is shown are dropped, and the tests count only their own.
    void SetUp() override {
        AcessoDocumentoDb::SetUp();
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        ambiente.Mensagens.clear();
    }
    void TearDown() override {
        // The form holds a pointer to dm, so it is destroyed before the base resets dm.
        frm.reset();
        AcessoDocumentoDb::TearDown();
    }
    // The dialog answers pResultado with the typed user's permissions pNumeros.
    void Prompt(int pResultado, const std::vector<int>& pNumeros) {
        // This Prompt hides the base's one and answers the program's dialog instead of the test
        // screen. It replaces the listener's default answer until the test ends, and records what
        // the dialog was asked with.
        korvel::test::RespondeAutorizacao([this, pResultado, pNumeros](std::string& pFilial, std::string& pCodigo,
                                                                       std::string& pPermissoes, int pPermissao,
                                                                       bool pSupervisor) {
            ++pedidos;
            permissaoPedida = pPermissao;
            supervisor = pSupervisor;
            return RespondePrompt(pResultado, pNumeros, pFilial, pCodigo, pPermissoes);
        });
    }

    int pedidos = 0, permissaoPedida = 0;
    // Starts as true so that the test's EXPECT_FALSE can hold only if the prompt really passed
    // false.
    bool supervisor = true;
    std::unique_ptr<TfrmParceiro> frm;
};

TEST_F(AcessoParceiroDb, ACancelledPromptKeepsThePartnerClosed) {
    Prompt(2, {});
    frm->Controle<QLineEdit>("EditCodigo")->setText("7001");
    frm->EditCodigoExit();
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(permissaoPedida, Permissao::CadastroParceiros);
    EXPECT_FALSE(supervisor) << "the prompt says \"Usuário\"";
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_TRUE(ambiente.Mensagens.empty());

    // The code is still in the field after the cancelled prompt, so leaving it again asks anew and
    // opens the partner. The typed "7001" is found as "  7001", padded with blanks to six
    // characters.
    Prompt(0, {1});
    frm->EditCodigoExit();
    EXPECT_TRUE(frm->EmEdicao());
    EXPECT_EQ(dm->Clientes.FieldByName("CODCLI").AsString(), "  7001");
}

} // namespace

namespace {

TEST_F(AcessoParceiroDb, AUserWithoutTheRightToRegisterSeesTheDataNotEditable) {
    DefineConfig("Config", "SenhaOperacao", std::string("0"));
    const char* pintados[] = {"DBFLGTIP", "DBNUMDOC", "DBCODCEPCli",  "DBENDERECli", "DBVALOR1",
                              "DBE_MCON", "DBOBSERV", "gd_Enderecos", "grVeiculo",   "gdlimccc"};
    for (const bool cadastra : {false, true}) {
        // The form goes before the data module it points to. Both are rebuilt after the
        // permissions are set, so the second pass starts without the partner opened, or the rights
        // read, in the first.
        frm.reset();
        Sessao().Permissoes.assign(TSessao::QuantidadePermissoes, false);
        Sessao().Permissoes[(cadastra ? Permissao::CadastroParceiros : Permissao::ConsultaParceiro) - 1] = true;
        // the notes follow their own permission as well
        if (cadastra)
            Sessao().Permissoes[Permissao::ObservacaoParceiro - 1] = true;
        dm = std::make_unique<TdmParceiro>(&dmGeral().Db);
        frm = std::make_unique<TfrmParceiro>(dm.get());
        frm->FormShow();
        frm->Controle<QLineEdit>("EditCodigo")->setText("7001");
        frm->EditCodigoExit();
        ASSERT_TRUE(frm->EmEdicao()) << cadastra;
        for (const char* nome : pintados) {
            QWidget* w = frm->findChild<QWidget*>(QString::fromLatin1(nome));
            ASSERT_NE(w, nullptr) << nome;
            // Compares two truths: with permission 32 each listed control must have the
            // button-face colour, with permission 1 none may have it.
            EXPECT_EQ(ControlColor(w) == clBtnFace, !cadastra) << nome << (cadastra ? " with 1" : " with 32");
        }
        // the name panel is not among them
        EXPECT_NE(ControlColor(frm->Controle<TDbEdit>("DBNOMCLI")), clBtnFace);
    }
}

} // namespace
