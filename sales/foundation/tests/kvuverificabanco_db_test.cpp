// The login's database checks on the real server.
#include "sales/foundation/KVUVerificaBanco.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/MessageBox.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vendalo;

namespace {

// Each test works on its own conn, shared by the statements that prepare objects and the checks
// under test. Members are destroyed in reverse order, so conn goes before the db it was opened on.
class VerificaBanco : public ::testing::Test {
protected:
    void SetUp() override {
        SetTipoBancoSQL(tbPostgreSQL);
        korvel::test::OpenTestConnection(conn, db);
    }
    // The database type is set outside the fixture and outlives a test, so Oracle is put back for
    // whatever runs next.
    void TearDown() override { SetTipoBancoSQL(tbOracle); }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    std::string Valor(const std::string& sql) { return korvel::test::Scalar(conn, sql, "<nenhum>"); }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    int resposta = idYes;
    std::vector<TMessageRequest> mensagens;
    // Records the request before answering it. A box whose only button is OK gets idOK; a question
    // gets resposta, which a test sets beforehand to play the user's yes or no.
    TMessageAnswererScope respostas{[this](const TMessageRequest& r) {
        mensagens.push_back(r);
        return r.Buttons == mbOK ? idOK : resposta;
    }};
};

TEST_F(VerificaBanco, CurrentServerVersionIsAccepted) {
    EXPECT_TRUE(VerificaVersaoPostgreSQL(conn));
    EXPECT_TRUE(mensagens.empty());
    const std::string versao = ObtemVersaoPostgreSQL(conn);
    // "PostgreSQL " takes eleven characters, so the version starts at the twelfth: "PostgreSQL
    // 9.5.1" gives "9.5" and "PostgreSQL 15.4" gives "15.".
    EXPECT_EQ(versao, Valor("SELECT substr(version(),12,3)"));
    SetTipoBancoSQL(tbOracle);
    TDbConnection fechada;
    EXPECT_TRUE(VerificaVersaoPostgreSQL(fechada)); // not asked on Oracle
}

TEST_F(VerificaBanco, VersionQueryFailureFailsTheCheck) {
    TDbConnection fechada;
    EXPECT_FALSE(VerificaVersaoPostgreSQL(fechada));
    // The connection was never opened, so the query fails first, and the version left unread is
    // then refused with a message of its own.
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[0].Text, "Erro ao verificar versão do PostgreSQL.");
    EXPECT_EQ(mensagens[1].Text, "Versão de banco incompatível: \nEsperada versão: 9.5");
}

TEST_F(VerificaBanco, DisabledTriggersAreFoundAndEnabled) {
    Exec("CREATE TABLE \"tw_Teste x\" (id INTEGER)");
    Exec("CREATE FUNCTION tw_nada() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$");
    Exec("CREATE TRIGGER tg_teste BEFORE INSERT ON \"tw_Teste x\" FOR EACH ROW EXECUTE FUNCTION tw_nada()");
    EXPECT_TRUE(VerificaObjetosBanco(conn, false));
    Exec("ALTER TABLE \"tw_Teste x\" DISABLE TRIGGER tg_teste");

    EXPECT_FALSE(VerificaObjetosBanco(conn, false));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Text, "Há trigger desabilitadas na base.\nInforme o administrador do banco de dados.");

    // A refused repair must leave the trigger as it was: PostgreSQL keeps 'D' in tgenabled for a
    // disabled trigger and 'O' for one enabled in the ordinary way.
    resposta = idNo;
    EXPECT_FALSE(VerificaObjetosBanco(conn, true));
    EXPECT_EQ(Valor("SELECT tgenabled FROM pg_trigger WHERE tgname = 'tg_teste'"), "D");

    // The table's name is quoted in the repair statement.
    resposta = idYes;
    // Drops the messages of the earlier calls, so that the count below covers this call alone.
    mensagens.clear();
    EXPECT_TRUE(VerificaObjetosBanco(conn, true));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Text, "Há triggers desabilitadas no banco.\nDeseja que o sistema tente habilitá-las?");
    EXPECT_EQ(Valor("SELECT tgenabled FROM pg_trigger WHERE tgname = 'tg_teste'"), "O");
    EXPECT_TRUE(VerificaObjetosBanco(conn, false));
}

// The Oracle checks meet no Oracle catalogue here: each one gives its failure answer.
TEST_F(VerificaBanco, OracleChecksReportTheirFailures) {
    SetTipoBancoSQL(tbOracle);
    // With Oracle set, a failed count answers true and shows a message; with PostgreSQL set, the
    // same call below answers false and shows none.
    EXPECT_TRUE(VerificaAcessoSimultaneo(conn, "caixa"));
    EXPECT_FALSE(VerificaObjetosBanco(conn, true));
    EXPECT_FALSE(VerificaEstatisticas(conn, true));
    EXPECT_FALSE(VerificaEstatisticas(conn, false));
    ASSERT_EQ(mensagens.size(), 3u);
    EXPECT_EQ(mensagens[0].Text, "Erro na contagem de acessos!");
    // rfind from position 0 can match only at the start, so the text after the first line is left
    // open.
    EXPECT_EQ(mensagens[1].Text.rfind("Não foi possível fazer verificação de rotina na base.\n", 0), 0u);
    EXPECT_EQ(mensagens[2].Icon, miInformation);

    SetTipoBancoSQL(tbPostgreSQL);
    mensagens.clear();
    EXPECT_FALSE(VerificaAcessoSimultaneo(conn, "caixa"));
    EXPECT_TRUE(VerificaEstatisticas(conn, true));
    EXPECT_TRUE(mensagens.empty());
}

TEST_F(VerificaBanco, ServerAndDatabaseOfTheConnection) {
    const auto [servidor, banco] = GetConnDatabase(conn);
    EXPECT_EQ(banco, db.Name());
    EXPECT_FALSE(servidor.empty());
    SetTipoBancoSQL(tbMySQL);
    try {
        GetConnDatabase(conn);
        // Without this line the test would pass when no exception is thrown.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Função [GetConnDatabase] não implementada para o [MySQL].");
    }
}

} // namespace
