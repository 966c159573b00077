// Users, password checks, rules, expiry and change on the real server.
#include "sales/foundation/KVUUsuarios.h"

#include "platform/db/TDbQuery.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Gives 'sim' when the validity is exactly 30 days from today at midnight, otherwise the date
// found, so that a failure shows it. The 30 must match the EXPIRAR_SENHA that the calling test
// sets.
const char* const EmTrintaDias =
    "SELECT CASE WHEN VALSEN = TRUNC(AGORA()) + 30 THEN 'sim' ELSE TO_CHAR(VALSEN) END FROM KV_USU "
    "WHERE APEUSU = 'CAIXA'";

// Gives each test the demo data and records message boxes, which are answered with OK. The SQL
// dialect is global rather than part of the connection, so it is switched for each test and put
// back afterwards.
class UsuariosBanco : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because the functions under test build their SQL for the dialect set here.
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        korvel::test::OpenTestConnection(conn, db);
        Exec("SELECT carrega_demo_vendalo()");
    }
    // Restores Oracle so that tests of the same program that run later do not inherit the
    // PostgreSQL dialect.
    void TearDown() override { vendalo::SetTipoBancoSQL(vendalo::tbOracle); }

    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    // Tells a missing row, "<nenhum>", from a NULL value, "<null>", which the tests on cleared
    // columns rely on.
    std::string Valor(const std::string& sql) { return korvel::test::Scalar(conn, sql, "<nenhum>", "<null>"); }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    std::vector<TMessageRequest> mensagens;
    TMessageAnswererScope respostas{[this](const TMessageRequest& r) {
        mensagens.push_back(r);
        return idOK;
    }};
};

TEST_F(UsuariosBanco, UserIsFoundByPaddedCodeOrUpperCaseNickname) {
    // SIGNAT is NULL here, and the cases below expect the user to be found, so a missing value
    // does not count as deactivated.
    Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, SIGNAT) VALUES ('002', '000042', 'ZECA', '0000000042', "
         "NULL)");
    // Blanks around the input are ignored, a number matches with any amount of leading zeros and a
    // nickname in any case. A user that is not found leaves the code empty.
    const struct {
        const char* usuario;
        bool encontrado;
        const char* codigo;
    } casos[] = {
        {"42", true, "000042"},   {" 0000000042 ", true, "000042"},
        {"zeca", true, "000042"}, {" Caixa ", true, "000003"},
        {"3", true, "000003"},    {"ANTIGO", false, ""},
        {"4", false, ""},         {"0042", true, "000042"},
        {"NINGUEM", false, ""},
    };
    for (const auto& c : casos) {
        const TUsuarioLocalizado u = LocalizaUsuario(conn, c.usuario);
        EXPECT_EQ(u.Encontrado, c.encontrado) << c.usuario;
        EXPECT_EQ(u.Codigo, c.codigo) << c.usuario;
    }
    // The branch comes from the user's own row, not from a default.
    EXPECT_EQ(LocalizaUsuario(conn, "42").Filial, "002");
}

// The seeded user CAIXA keeps the older numeric codes; ANTIGO is deactivated.
TEST_F(UsuariosBanco, PasswordsAreCheckedAgainstDigestOrCodes) {
    Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, CSENHA, PERMIS, SIGNAT) VALUES ('001', '000010', "
         "'MARIA', '0000000010', UPPER(MD5('Maria2x')), 'SNS', 2)");
    // The same rules must hold for both ways of storing a password: blanks around the input are
    // dropped, case matters, and an empty password, a deactivated user or an unknown one is
    // refused. MARIA has only the digest, CAIXA only the older codes.
    const struct {
        const char* usuario;
        const char* senha;
        bool aceito;
    } casos[] = {
        {"CAIXA", "Troco93", true},  {"caixa", " Troco93 ", true},  {"3", "Troco93", true},
        {"CAIXA", "troco93", false}, {"CAIXA", "", false},          {"ANTIGO", "Velho71", false},
        {"4", "Velho71", false},     {"MARIA", " Maria2x ", true},  {"10", "Maria2x", true},
        {"MARIA", "Maria2", false},  {"NINGUEM", "Troco93", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConfereSenhaUsuario(conn, c.usuario, c.senha), c.aceito) << c.usuario << "/" << c.senha;

    const TValidacaoUsuario maria = ValidaSenhaUsuario(conn, "maria", "Maria2x");
    EXPECT_TRUE(maria.Aceito);
    // Joins branch and code to check both at once: 001 followed by 000010.
    EXPECT_EQ(maria.Filial + maria.Codigo, "001000010");
    EXPECT_EQ(maria.Permissoes, "SNS");
    const TValidacaoUsuario recusado = ValidaSenhaUsuario(conn, "MARIA", "errada");
    EXPECT_FALSE(recusado.Aceito);
    // A refusal returns neither code nor permissions, although the user exists, so a caller cannot
    // go on with half-filled data.
    EXPECT_EQ(recusado.Codigo, "");
    EXPECT_EQ(recusado.Permissoes, "");
}

TEST_F(UsuariosBanco, PasswordRulesInTheirSequence) {
    // The client code is stored padded with blanks to six characters, and the user row below must
    // carry it in the same form to be linked.
    Exec("INSERT INTO KV_CLI (FILCLI, CODCLI, NOMCLI, NUMDOC, DATNAS) VALUES ('001', '    77', 'Rosa', '12345678909', "
         "TO_DATE('17/08/1980','DD/MM/YYYY'))");
    Exec("INSERT INTO KV_CON (FILCLI, CODCLI, NUMCON, CONTAT, TELCON, DATNAS) VALUES ('001', '    77', 1, 'Beto', "
         "'33445566', TO_DATE('05/11/1975','DD/MM/YYYY'))");
    // Only this link brings the client and contact data into the check; the names, dates and phone
    // number below belong to that client.
    Exec("UPDATE KV_USU SET FILCLI = '001', CODCLI = '    77' WHERE APEUSU = 'CAIXA'");
    // The rules run in a fixed order and the first one broken gives the message, so most cases
    // satisfy every earlier rule and break just one. Runs count upwards and downwards, as in abc
    // and ZYX, but only between neighbours: a1b2c3d4 passes because letters and digits alternate.
    const struct {
        const char* senha;
        const char* confirmacao;
        const char* mensagem;
    } casos[] = {
        {"", "", "A Senha é obrigatória!"},
        {"a1b2c", "a1b2c", "A Senha deve ter no mínimo 6 caracteres!"},
        {"a1b2c3!", "a1b2c3!", "A Senha pode apenas conter caracteres numéricos e alfanuméricos!"},
        {"a1b2çc3", "a1b2çc3", "A Senha pode apenas conter caracteres numéricos e alfanuméricos!"},
        {"a1b2c3", "A1b2c3", "A senha não confere com sua confirmação!"},
        {"x1Caixa9", "x1Caixa9", "A senha não pode conter o apelido do usuário!"},
        {"Rosa7x", "Rosa7x", "A senha não pode conter nomes relacionados ao cliente!"},
        {"m1708q", "m1708q", "A senha não pode conter nomes relacionados ao cliente!"}, // birth day and month
        {"q0511w", "q0511w", "A senha não pode conter nomes relacionados ao cliente!"}, // contact's birthday
        {"k33445566", "k33445566", "A senha não pode conter nomes relacionados ao cliente!"},
        {"p77x9k", "p77x9k", "A senha não pode conter nomes relacionados ao cliente!"}, // CODCLI trimmed
        {"x1abc9", "x1abc9", "A senha não pode ser uma sequência de caracteres!"},
        {"aaa1x2y468", "aaa1x2y468", "A senha não pode ter uma sequência de números iguais!"},
        {"aaa1x2y456", "aaa1x2y456", "A senha não pode ser uma sequência de caracteres!"}, // runs before repeats
        {"x1ZYX9", "x1ZYX9", "A senha não pode ser uma sequência de caracteres!"},
        {"x1aBc9", "x1aBc9", ""}, // mixed case is no run
        {"a1b2c3d4", "a1b2c3d4", ""},
        {"x9y7w5", "x9y7w5", ""},
    };
    // An empty message means that the password was accepted.
    for (const auto& c : casos)
        EXPECT_EQ(ValidaSenha(conn, "caixa", c.senha, c.confirmacao), c.mensagem) << c.senha;
}

TEST_F(UsuariosBanco, PasswordExpiresAtItsValidityDate) {
    Exec("UPDATE KV_USU SET VALSEN = AGORA() + 1 WHERE APEUSU = 'CAIXA'");
    // ANTIGO gets a date in the past, so from here on only the configuration decides whether that
    // date matters.
    Exec("UPDATE KV_USU SET VALSEN = AGORA() - 1 WHERE APEUSU = 'ANTIGO'");
    EXPECT_FALSE(SenhaExpirada(conn, "ANTIGO")); // no expiry configured
    // Zero days switches expiry off, just like the value that was never set.
    Exec("UPDATE KV_CFG SET EXPIRAR_SENHA = 0");
    EXPECT_FALSE(SenhaExpirada(conn, "ANTIGO"));
    Exec("UPDATE KV_CFG SET EXPIRAR_SENHA = 30");
    EXPECT_FALSE(SenhaExpirada(conn, "caixa"));
    EXPECT_TRUE(SenhaExpirada(conn, "ANTIGO"));
    // With expiry active, a user without a validity date counts as expired.
    Exec("UPDATE KV_USU SET VALSEN = NULL WHERE APEUSU = 'CAIXA'");
    EXPECT_TRUE(SenhaExpirada(conn, "CAIXA"));
}

TEST_F(UsuariosBanco, ChangedPasswordMovesItsValidity) {
    Exec("UPDATE KV_CFG SET EXPIRAR_SENHA = 30");
    EXPECT_EQ(AlteraSenha(conn, "caixa", "Nova2024"), "");
    // The two older codes must be cleared, giving one '-' each, and the digest comparison joins
    // the text as 'true'; together they read "--true".
    EXPECT_EQ(Valor("SELECT COALESCE(SENHA1, '-') || COALESCE(SENHA2, '-') || (CSENHA = UPPER(MD5('Nova2024'))) "
                    "FROM KV_USU WHERE APEUSU = 'CAIXA'"),
              "--true");
    EXPECT_EQ(Valor(EmTrintaDias), "sim");
    EXPECT_TRUE(ConfereSenhaUsuario(conn, "CAIXA", "Nova2024"));
    // The old password fails because its codes are gone; had they stayed, both passwords might be
    // accepted.
    EXPECT_FALSE(ConfereSenhaUsuario(conn, "CAIXA", "Troco93"));

    // The same password again keeps the validity; another one moves it.
    Exec("UPDATE KV_USU SET VALSEN = TO_DATE('01/01/2030','DD/MM/YYYY') WHERE APEUSU = 'CAIXA'");
    // The far date set above makes a move visible: saving the same password must leave it alone,
    // since otherwise a user could extend the validity without changing anything.
    EXPECT_EQ(AlteraSenha(conn, "CAIXA", "Nova2024"), "");
    EXPECT_EQ(Valor("SELECT TO_CHAR(VALSEN, 'DD/MM/YYYY') FROM KV_USU WHERE APEUSU = 'CAIXA'"), "01/01/2030");
    EXPECT_EQ(AlteraSenha(conn, "CAIXA", "Outra57"), "");
    EXPECT_EQ(Valor(EmTrintaDias), "sim");

    // Without expiry the validity is cleared.
    Exec("UPDATE KV_CFG SET EXPIRAR_SENHA = NULL");
    EXPECT_EQ(AlteraSenha(conn, "CAIXA", "Mais68"), "");
    EXPECT_EQ(Valor("SELECT VALSEN FROM KV_USU WHERE APEUSU = 'CAIXA'"), "<null>");
    // Each change above has closed its own transaction.
    EXPECT_FALSE(conn.InTransaction());
}

TEST_F(UsuariosBanco, DatabaseUserOfTheNicknameGetsTheNewPassword) {
    // Roles belong to the whole server, not to one database, so the name includes the process id
    // to keep parallel runs apart. The DROP clears a role left by an interrupted run.
    const std::string nome = "TS" + std::to_string(getpid() % 100000);
    Exec("DROP ROLE IF EXISTS \"" + nome + "\"");
    // The quotes keep the role name in upper case, so it equals the nickname and AlteraSenha finds
    // it as a database user.
    Exec("CREATE ROLE \"" + nome + "\" LOGIN PASSWORD 'Antes12'");
    Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, SIGNAT) VALUES ('001', '000020', '" + nome +
         "', '0000000020', 2)");
    const std::string antes = Valor("SELECT ROLPASSWORD FROM PG_AUTHID WHERE ROLNAME = '" + nome + "'");
    EXPECT_TRUE(ExisteUsuarioBanco(conn, nome));
    EXPECT_FALSE(ExisteUsuarioBanco(conn, "NINGUEM"));
    // A quote in the password stays inside its literal.
    EXPECT_EQ(AlteraSenha(conn, nome, "Dep'ois34"), "");
    const std::string depois = Valor("SELECT ROLPASSWORD FROM PG_AUTHID WHERE ROLNAME = '" + nome + "'");
    // Comparing the stored verifier before and after shows that the role itself was changed, not
    // only the row in KV_USU.
    EXPECT_NE(depois, antes);
    EXPECT_EQ(depois.rfind("SCRAM-SHA-256$", 0), 0u) << depois;
    Exec("DROP ROLE \"" + nome + "\"");
}

// True when a stored SCRAM-SHA-256 verifier ("SCRAM-SHA-256$iter:salt$StoredKey:ServerKey") is that of the password.
bool VerificadorScramDe(const std::string& verificador, const std::string& senha) {
    // Finds the four separators. In "SCRAM-SHA-256$4096:salt$stored:server" they are at 13, 18, 23
    // and 30, so the pieces cut below are "4096", "salt" and "stored". Base64 uses neither '$' nor
    // ':', so the pieces cannot hide a separator.
    const size_t a = verificador.find('$'), b = verificador.find(':'), c = verificador.find('$', a + 1),
                 d = verificador.find(':', c + 1);
    // Covers a role without a password as well, whose value arrives as "<null>". It must precede
    // the substr calls, which would otherwise work on wrapped positions.
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos || d == std::string::npos)
        return false;
    const int iteracoes = std::stoi(verificador.substr(a + 1, b - a - 1));
    const std::string sal = DecodeBase64(verificador.substr(b + 1, c - b - 1));
    unsigned char salgada[32], chaveCliente[32], guardada[32];
    unsigned int n = 0;
    // Repeats the server's derivation with the salt and iteration count from the verifier:
    // password to salted key, to client key, to its SHA-256 hash. The password is used byte for
    // byte, which is enough for the letters and digits passed here.
    PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()), reinterpret_cast<const unsigned char*>(sal.data()),
                      static_cast<int>(sal.size()), iteracoes, EVP_sha256(), 32, salgada);
    // 10 is the length of the text "Client Key", without its terminating zero.
    HMAC(EVP_sha256(), salgada, 32, reinterpret_cast<const unsigned char*>("Client Key"), 10, chaveCliente, &n);
    SHA256(chaveCliente, 32, guardada);
    // Compares only the stored key; the server key after the last ':' is not looked at.
    return EncodeBase64(std::string(reinterpret_cast<char*>(guardada), 32)) == verificador.substr(c + 1, d - c - 1);
}

TEST_F(UsuariosBanco, DatabasePasswordTravelsEncryptedAndIsTheNewOne) {
    const std::string nome = "TL" + std::to_string(getpid() % 100000);
    // The process id makes the password unique, so finding it in the log could only come from this
    // run.
    const std::string senha = "Clara" + std::to_string(getpid()) + "x";
    Exec("DROP ROLE IF EXISTS \"" + nome + "\"");
    // The role starts without a password, so any verifier read later was written by AlteraSenha.
    Exec("CREATE ROLE \"" + nome + "\" LOGIN");
    Exec("INSERT INTO KV_USU (FILUSU, CODUSU, APEUSU, CODEXT, SIGNAT) VALUES ('001', '000021', '" + nome +
         "', '0000000021', 2)");
    // From here the server logs each statement of this session, the one connection that
    // AlteraSenha uses, so whatever it sends can be searched afterwards.
    Exec("SET log_statement = 'all'");
    EXPECT_EQ(AlteraSenha(conn, nome, senha), "");
    Exec("RESET log_statement");
    const std::string verificador = Valor("SELECT ROLPASSWORD FROM PG_AUTHID WHERE ROLNAME = '" + nome + "'");
    EXPECT_TRUE(VerificadorScramDe(verificador, senha)) << verificador;
    // The counter-check: one extra character must fail, otherwise the match above would prove
    // nothing.
    EXPECT_FALSE(VerificadorScramDe(verificador, senha + "!"));
    const std::string log = ReadFileBytes(korvel::test::PgCluster::Get().serverLog);
    // Finding the ALTER USER first shows that logging was really on; without it the next
    // expectation would also pass on an empty log.
    EXPECT_NE(log.find("ALTER USER \"" + nome + "\" WITH PASSWORD 'SCRAM-SHA-256$"), std::string::npos);
    // Applies to every logged statement, including the update of the digest in KV_USU.
    EXPECT_EQ(log.find(senha), std::string::npos);
    Exec("DROP ROLE \"" + nome + "\"");
}

TEST_F(UsuariosBanco, UnknownNicknameIsAFailureAndChangesNothing) {
    // One string over all users, so a change to a wrong row would be noticed too.
    const std::string antes = Valor("SELECT string_agg(APEUSU || CSENHA, ',' ORDER BY APEUSU) FROM KV_USU");
    const std::string erro = AlteraSenha(conn, "ninguem", "Nova2024");
    // The nickname appears in upper case, the form in which it is searched.
    EXPECT_EQ(erro, "Não foi possível alterar a senha do sistema!\r\nUsuário NINGUEM não encontrado.");
    EXPECT_EQ(Valor("SELECT string_agg(APEUSU || CSENHA, ',' ORDER BY APEUSU) FROM KV_USU"), antes);
    EXPECT_FALSE(conn.InTransaction());
}

TEST_F(UsuariosBanco, FailedChangeReportsAndRollsBack) {
    // Makes the database itself refuse this one password, so the failure happens in the middle of
    // the change and not in an earlier check.
    Exec("ALTER TABLE KV_USU ADD CONSTRAINT CK_USU_CSENHA CHECK (CSENHA <> UPPER(MD5('Proibida1')))");
    const std::string erro = AlteraSenha(conn, "CAIXA", "Proibida1");
    EXPECT_EQ(erro.rfind("Não foi possível alterar a senha do sistema!\r\n", 0), 0u) << erro;
    // PostgreSQL folds unquoted names to lower case, hence the spelling here. The user's message
    // must contain the server's own error text.
    EXPECT_NE(erro.find("ck_usu_csenha"), std::string::npos) << erro;
    EXPECT_FALSE(conn.InTransaction());
    // The old password still works, so the clearing of the older codes was rolled back together
    // with the digest.
    EXPECT_TRUE(ConfereSenhaUsuario(conn, "CAIXA", "Troco93"));
}

TEST_F(UsuariosBanco, MaintenanceGate) {
    // True means that the user must be kept out. An open gate stays silent.
    EXPECT_FALSE(VerificaManutencao(conn));
    EXPECT_TRUE(mensagens.empty());
    Exec("UPDATE KV_IDF SET MANUT = 'T'");
    EXPECT_TRUE(VerificaManutencao(conn));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Text, "O sistema está em manutenção. Tente novamente mais tarde.");
    EXPECT_EQ(mensagens[0].Icon, miWarning);
    Exec("DELETE FROM KV_IDF");
    // Without a row in KV_IDF the state is unknown and the gate stays closed, this time with an
    // error instead of a warning. The messages accumulate, so the new one is at index 1.
    EXPECT_TRUE(VerificaManutencao(conn));
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[1].Text, "Erro na verificação de manutenção!");
    EXPECT_EQ(mensagens[1].Icon, miError);
}

} // namespace
