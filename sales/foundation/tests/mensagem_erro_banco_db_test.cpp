// Database errors as a salesperson reads them: the real server's errors become one Portuguese sentence naming the
// operation, the server's own text going to the error log only.
#include "sales/foundation/MensagemErroBanco.h"

#include "platform/db/DbError.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "shared/log/KVULogErro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// TMPDIR points to a new folder before the connection is opened, and TearDown restores it before
// removing the folder. Mensagem provokes a server error and returns the user's sentence; Log then
// reads what was logged, so it must be called after Mensagem.
class MensagemErroBanco : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so this must be a writable array and not
        // a pointer to a literal.
        char modelo[] = "/tmp/mensagemerroXXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta_ = modelo;
        const char* antes = std::getenv("TMPDIR");
        // Copied at once, because the setenv below may invalidate the pointer from getenv. An
        // unset variable is kept as an empty string, which TearDown turns back into unset.
        tmpdir_ = antes ? antes : "";
        setenv("TMPDIR", pasta_.c_str(), 1);
        korvel::test::OpenTestConnection(conn, db);
        // These rows make the errors possible: t_ite refers to key 1 of t_cab, so deleting that
        // row breaks the foreign key, and inserting 1 again breaks the primary key.
        korvel::test::Exec(conn, "CREATE TABLE t_cab (codigo INTEGER PRIMARY KEY)");
        korvel::test::Exec(conn, "CREATE TABLE t_ite (codigo INTEGER REFERENCES t_cab (codigo), valor NUMERIC)");
        korvel::test::Exec(conn, "INSERT INTO t_cab VALUES (1)");
        korvel::test::Exec(conn, "INSERT INTO t_ite VALUES (1, 2)");
    }
    void TearDown() override {
        if (tmpdir_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", tmpdir_.c_str(), 1);
        std::filesystem::remove_all(pasta_);
    }
    // The message for the error the statement raises.
    std::string Mensagem(const std::string& pSql, const std::string& pOperacao) {
        TDbQuery q(&conn);
        q.SQL().SetText(pSql);
        try {
            q.ExecSQL();
        } catch (const EDbError& e) {
            return MensagemErro(e, pOperacao);
        }
        // A statement that raises nothing fails the test here, with its text to identify it.
        ADD_FAILURE() << "no error: " << pSql;
        return {};
    }
    std::string Log() const {
        // A file that cannot be opened gives an empty string, so a search in it finds nothing.
        std::ifstream in(ArquivoLogErro(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    std::string pasta_, tmpdir_;
};

TEST_F(MensagemErroBanco, TheServersErrorsBecomeASentenceNamingTheOperation) {
    struct TCaso {
        const char* Sql;
        const char* Esperada;
        const char* NoLog;
    } casos[] = {
        {"DELETE FROM t_cab", "Não foi possível gravar o DAV: o registro está ligado a outros registros.",
         "violates foreign key constraint"},
        {"INSERT INTO t_cab VALUES (1)", "Não foi possível gravar o DAV: já existe um registro com a mesma chave.",
         "duplicate key"},
        {"INSERT INTO t_ite VALUES (1, CAST('SE000001' AS NUMERIC))",
         "Não foi possível gravar o DAV: um dado não está no formato esperado.", "invalid input syntax"},
        {"INSERT INTO t_cab VALUES (NULL)", "Não foi possível gravar o DAV: falta um dado obrigatório.",
         "null value in column"},
        {"SELECT * FROM t_nada",
         "Não foi possível gravar o DAV: o banco de dados não reconheceu a instrução do programa.", "does not exist"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.Sql);
        EXPECT_EQ(Mensagem(c.Sql, "gravar o DAV"), c.Esperada);
        // The log is not emptied between cases, so each NoLog must be a text that the earlier
        // cases' errors do not contain.
        EXPECT_NE(Log().find(c.NoLog), std::string::npos) << Log();
    }
    // without an operation the sentence still says what failed
    EXPECT_EQ(Mensagem("DELETE FROM t_cab", ""),
              "Não foi possível concluir a operação: o registro está ligado a outros registros.");
}

// Three kinds of error keep their text although an operation is given: a plain Exception, an
// EDbError built from a text alone, and a server error with code P0001, which PostgreSQL uses for
// a RAISE EXCEPTION that names no other code.
TEST_F(MensagemErroBanco, TheSystemsOwnTextsPassUnchanged) {
    EXPECT_EQ(MensagemErro(Exception("O campo: Tipo, não foi informado."), "gravar o DAV"),
              "O campo: Tipo, não foi informado.");
    EXPECT_EQ(MensagemErro(EDbError("Falha na atualização"), "gravar o DAV"), "Falha na atualização");
    // a message the back office's own function raises for the user
    EXPECT_EQ(Mensagem("DO $$ BEGIN RAISE EXCEPTION 'Registro foi alterado por outro usuário.' USING ERRCODE = "
                       "'P0001'; END $$",
                       "gravar o DAV"),
              "Registro foi alterado por outro usuário.");
}

} // namespace
