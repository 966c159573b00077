// The library connection, the connection-test detail and the argument record, as C++ routines.

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/interface/KVUResultadoFiscora.h"
#include "fiscal/interface/KVUTestaConexao.h"
#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"

#include "platform/db/TDbConnection.h"
#include "shared/log/KVUKorvelLog.h"

#include <gtest/gtest.h>

namespace {

using korvel::test::FiscoraTestDatabase;

// Kind texts are matched with their case: "ORA" gives 0 but "ora" gives 255, the value for an
// empty or unknown text. An unknown kind raises no error here; the configuration is still filled
// in.
TEST(MontaCfgBancoDados, KindTextsMapExactly) {
    const struct {
        const char* texto;
        int tipo;
    } casos[] = {{"ORA", 0},       {"Oracle", 0}, {"PG", 1},   {"PostgreSQL", 1}, {"ODBC", 2},
                 {"OraClient", 3}, {"ora", 255},  {"pg", 255}, {"", 255},         {"xyz", 255}};
    for (const auto& c : casos) {
        const TCfgBancodeDados cfg = MontaCfgBancoDados("srv", "base", c.texto, "USU", "pw");
        EXPECT_EQ(cfg.FTipo, c.tipo) << c.texto;
        // The four fields are joined into one string so that two swapped arguments show up as well
        // as a lost one.
        EXPECT_EQ(cfg.FHost + "|" + cfg.FDatabase + "|" + cfg.FUsuario + "|" + cfg.FSenha, "srv|base|USU|pw");
    }
}

// Missing arguments are listed first, one per line with a leading CR LF, and while there are some
// the message is ignored. Only with none missing is the message searched, without regard to case,
// for a refused login; a message that matches nothing follows the CR LF unchanged. An empty
// database is accepted for "ORA", so that case goes straight on to "falhou".
TEST(DetalheErroConexao, MissingArgumentsThenRefusedLoginThenMessage) {
    const struct {
        const char *servidor, *banco, *tipo, *usuario, *senha, *mensagem, *detalhe;
    } casos[] = {
        {"", "", "", "", "", "x",
         "\r\nServidor não informado.\r\nTipo de servidor não informado.\r\nUsuário não informado.\r\nSenha não "
         "informada."},
        // the database line only for kind "PG", after the server line
        {"", "", "PG", "u", "p", "x", "\r\nServidor não informado.\r\nBanco de dados não informado."},
        {"s", "", "ORA", "u", "p", "falhou", "\r\nfalhou"},
        {"s", "b", "ORA", "", "p", "x", "\r\nUsuário não informado."},
        {"s", "b", "ORA", "u", "p", "ERRO [x]\r\nORA-01017: invalid username/password",
         "\r\nUsuário ou senha inválida. Conexão cancelada!"},
        {"s", "b", "ORA", "u", "p", "... Unknown User Name Or Password ...",
         "\r\nUsuário ou senha inválida. Conexão cancelada!"},
        {"s", "b", "PG", "u", "p", "FATAL: PASSWORD Authentication FAILED for user \"U\"",
         "\r\nUsuário ou senha inválida. Conexão cancelada!"},
        {"s", "b", "PG", "u", "p", "ERRO [Arquivo Conecta] Conectando a base de dados: \r\nrole \"U\" does not exist",
         "\r\nERRO [Arquivo Conecta] Conectando a base de dados: \r\nrole \"U\" does not exist"},
    };
    // The message is printed on failure because it tells most of the cases apart, while several
    // share the same arguments.
    for (const auto& c : casos)
        EXPECT_EQ(DetalheErroConexao(c.servidor, c.banco, c.tipo, c.usuario, c.senha, c.mensagem), c.detalhe)
            << c.mensagem;
}

// ConexaoFiscora() is one connection shared by the whole process, so each test has to start and
// end without one.
class ConexaoBiblioteca : public ::testing::Test {
protected:
    void SetUp() override {
        SetNivelLog(nlNenhum);
        // 231 is the database version the tests expect back from VersaoBancoFiscora() and in
        // VERBAS.
        d = std::make_unique<FiscoraTestDatabase>(231);
    }
    void TearDown() override {
        // The library's connection is closed first because it points into the database that d
        // stands for.
        DesconectaBanco();
        d.reset();
    }
    // Turns the outcome into text: the exception's message, or "no error" when the connection
    // opens, so that an unexpected success fails the comparison readably.
    std::string Falha(const TCfgBancodeDados& cfg, bool registra = false) {
        try {
            ConectaBanco(cfg, registra);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }
    std::unique_ptr<FiscoraTestDatabase> d;
};

// Each case changes one argument of a working login, in turn the database, the port, the kind and
// the user, so the message can only come from that one.
TEST_F(ConexaoBiblioteca, OpeningFailuresNameTheirCause) {
    const std::string prefixo = "ERRO [Arquivo Conecta] Conectando a base de dados: \r\n";
    EXPECT_EQ(Falha(MontaCfgBancoDados(d->Servidor(), "nao_existe", "PG", d->Papel(), "x")),
              prefixo + "Base de dados nao_existe não existe!");
    // The port is appended to the host as "host:1", a port where no database server is expected to
    // listen.
    EXPECT_EQ(Falha(MontaCfgBancoDados(d->db.Host() + ":1", d->Nome(), "PG", d->Papel(), "x")),
              prefixo + "Não foi possível conectar-se ao servidor!");
    EXPECT_EQ(Falha(MontaCfgBancoDados(d->Servidor(), d->Nome(), "ORA", d->Papel(), "x")),
              prefixo +
                  "A conexão não informa o driver ODBC: preencha a chave odbc_driver (o nome do driver registrado "
                  "no odbcinst.ini) ou a chave dsn (uma fonte de dados do odbc.ini) nas configurações de conexão.");
    // For an unknown role only the prefix and the role's name are checked, which leaves the rest
    // of the text free.
    const std::string outra = Falha(MontaCfgBancoDados(d->Servidor(), d->Nome(), "PG", "NINGUEM_FISCORA", "x"));
    EXPECT_EQ(outra.rfind(prefixo, 0), 0u) << outra;
    EXPECT_NE(outra.find("NINGUEM_FISCORA"), std::string::npos) << outra;
    // After four failed openings the shared connection must still be null, not an object left half
    // open.
    EXPECT_EQ(ConexaoFiscora(), nullptr);
}

TEST_F(ConexaoBiblioteca, RegisterWritesTheRowAndKeepsTheDatabaseVersion) {
    // The second argument, true, asks for the KV_UID row to be written as part of connecting.
    ConectaBanco(MontaCfgBancoDados(d->Servidor(), d->Nome(), "PG", d->Papel(), "x"), true);
    ASSERT_NE(ConexaoFiscora(), nullptr);
    EXPECT_FALSE(ConexaoFiscora()->InTransaction()); // committed
    EXPECT_EQ(VersaoBancoFiscora(), 231);
    // The row is read through d, outside the library's connection, so it is found only once it has
    // been committed.
    EXPECT_EQ(d->Texto("SELECT NOMSIS || '|' || VERSIS || '|' || VERBAS FROM KV_UID"), "FISCORA.DLL| 0.0.00|231");
    DesconectaBanco();
    EXPECT_EQ(ConexaoFiscora(), nullptr);
    DesconectaBanco(); // nothing to do

    // A failed write is rolled back and named.
    d->Exec("REVOKE INSERT ON KV_UID FROM \"" + d->Papel() + "\"");
    const std::string erro = Falha(MontaCfgBancoDados(d->Servidor(), d->Nome(), "PG", d->Papel(), "x"), true);
    EXPECT_EQ(erro.rfind("ERRO [Arquivo Conecta] Gravando KV_UID: \r\n", 0), 0u) << erro;
    // The one row left is that of the first connection; the refused insert added nothing.
    EXPECT_EQ(d->Inteiro("SELECT COUNT(*) FROM KV_UID"), 1);
}

// ExecutaPassos runs the steps and returns their text, or the given prefix, CR LF and the
// exception's text. No exception gets out, and the connection is gone whichever way the steps end.
TEST_F(ConexaoBiblioteca, FrameTurnsEveryFailureIntoTextAndDisconnects) {
    const TCfgBancodeDados cfg = MontaCfgBancoDados(d->Servidor(), d->Nome(), "PG", d->Papel(), "x");
    EXPECT_EQ(ExecutaPassos("Exp", "ERRO [Exp]", true,
                            [&] {
                                ConectaBanco(cfg, false);
                                // The transaction is left open on purpose: the frame has to
                                // disconnect even then and still return "OK".
                                ConexaoFiscora()->StartTransaction();
                                return std::string("OK");
                            }),
              "OK");
    EXPECT_EQ(ConexaoFiscora(), nullptr);
    EXPECT_EQ(ExecutaPassos("Exp", "ERRO [Exp]", true,
                            [&]() -> std::string {
                                ConectaBanco(cfg, false);
                                throw std::runtime_error("falhou");
                            }),
              "ERRO [Exp]\r\nfalhou");
    EXPECT_EQ(ConexaoFiscora(), nullptr);
    // An int is no std::exception and has no what(), so the frame answers with a fixed text
    // instead.
    EXPECT_EQ(ExecutaPassos("Exp", "ERRO [Exp]", false, []() -> std::string { throw 7; }),
              "ERRO [Exp]\r\nErro desconhecido.");
}

} // namespace
