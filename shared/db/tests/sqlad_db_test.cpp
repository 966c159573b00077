/*
 * Runs the statement builder, the row-number sequences and the connection helper against a real
 * PostgreSQL server. The fixture selects the PostgreSQL dialect and opens a connection before each
 * test; the tests then build text, move it to a query, set parameters and read back what the
 * server returned. The order matters: parameters are found in the statement, so MoveToQuery comes
 * before SetParam. Other tests provoke failures and check the message as well as the state the
 * connection is left in.
 */
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/db/KVUFabricaConexaoUni.h"
#include "shared/db/KVUFuncoesUniDAC.h"
#include "shared/db/KVUHelperConexaoUni.h"
#include "shared/db/KVUSQLAD.h"

#include <gtest/gtest.h>

namespace {

using korvel::test::PgTestDatabase;

class SqlAdDb : public ::testing::Test {
protected:
    void SetUp() override {
        // CriaSequenciaRownum(conn) and SqlRownum(n) read the process-wide kind; left at 0 they
        // would produce Oracle fragments and no sequence.
        SetTipoBancoSQL(1);
        THelperConexaoUni::ConectaPassandoDados(conn, 1, Server(), db.Name(), db.User(), "");
    }
    // The kind outlives the fixture, so it goes back to its load value for whichever test runs
    // next.
    void TearDown() override { SetTipoBancoSQL(0); }
    std::string Server() const { return db.Host() + ":" + db.Port(); }
    int Scalar(const std::string& sql) { return korvel::test::ScalarInt(conn, sql); }

    // Members are destroyed in reverse order, so the connection goes before the database object it
    // was opened on. Keep db declared first.
    PgTestDatabase db;
    TDbConnection conn;
};

TEST_F(SqlAdDb, ListModeStatementWithRowNumberAndNullRules) {
    const int n = CriaSequenciaRownum(conn);
    auto q = TFabricaConexaoUni::GetNewQuery(&conn);
    {
        // The builder lives in this block alone. Text and values end up in the query, which can
        // therefore be opened after the builder is gone.
        auto sql = TSqlAdd::CriaSqlAdd(q.get(), true);
        // PostgreSQL has neither DUAL nor Agora() built in, so the test database must supply both.
        sql->Add("SELECT " + SqlRownum(n) + " AS N, Agora() AS DATHOR, :T AS T, :I AS I FROM DUAL");
        sql->MoveToQuery();
        sql->SetParam("T", "");
        // 3000000000 is above the 32-bit limit of 2147483647, so the value must travel as a 64-bit
        // parameter.
        sql->SetParam("I", int64_t{3000000000});
        sql->SetParam("X", 1);
    }
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("N").AsInteger(), 1);
    EXPECT_TRUE(q->FieldByName("T").IsNull());
    EXPECT_EQ(q->FieldByName("I").AsInt64(), 3000000000LL);
    EXPECT_GT(q->FieldByName("DATHOR").AsDateTime().Val, EncodeDate(2020, 1, 1).Val);
}

TEST_F(SqlAdDb, TypedOverloadsReachTheServer) {
    TDbQuery q(&conn);
    TSqlAdd sql(&q, true);
    sql.Add("SELECT :BLOB AS BLOB, :DATA AS DATA, :VALOR AS VALOR, :FLAG AS FLAG, :TAXA AS TAXA, :ZERO AS ZERO");
    sql.MoveToQuery();
    // The explicit length is needed because the content starts with a zero byte; without it the
    // string would be empty.
    TMemoryStream stream(std::string("\0\x01\xff", 3));
    sql.SetParam("BLOB", stream);
    sql.SetParam("DATA", TDate(EncodeDate(2024, 12, 31)));
    sql.SetParam("VALOR", Currency::FromRaw(-15));
    sql.SetParam("FLAG", true);
    // Rounding to 4 decimals serves the zero test alone: 0.00005 becomes 0.0001, which is not
    // zero, so the unrounded 0.00005 is sent and comes back.
    sql.SetParam("TAXA", 0.00005, true);
    sql.SetParam("ZERO", Currency(), true);
    q.Open();
    EXPECT_EQ(q.FieldByName("BLOB").AsBytes(), std::string("\0\x01\xff", 3));
    EXPECT_EQ(q.FieldByName("DATA").DataType(), ftDate);
    EXPECT_DOUBLE_EQ(q.FieldByName("DATA").AsDateTime().Val, EncodeDate(2024, 12, 31).Val);
    EXPECT_EQ(q.FieldByName("VALOR").AsCurrency(), Currency::FromRaw(-15));
    EXPECT_TRUE(q.FieldByName("FLAG").AsBoolean());
    EXPECT_DOUBLE_EQ(q.FieldByName("TAXA").AsFloat(), 0.00005);
    EXPECT_TRUE(q.FieldByName("ZERO").IsNull());
}

TEST_F(SqlAdDb, EachRowNumberSequenceIsNewAndCountsFromOne) {
    const int a = CriaSequenciaRownum(conn);
    const int b = CriaSequenciaRownum(conn);
    EXPECT_NE(a, b);
    // In pg_class, 't' marks a temporary relation and 'S' a sequence. PostgreSQL folds unquoted
    // names to lower case, hence the lower-case names here.
    EXPECT_EQ(
        Scalar(
            "SELECT COUNT(*) FROM pg_class WHERE relpersistence = 't' AND relkind = 'S' AND relname IN ('sqrownumtemp" +
            std::to_string(a) + "', 'sqrownumtemp" + std::to_string(b) + "')"),
        2);
    TDbQuery q(&conn);
    q.SQL().Add("SELECT " + SqlRownum(b) + " AS N FROM generate_series(1, 3)");
    q.Open();
    std::vector<int> got;
    for (; !q.Eof(); q.Next())
        got.push_back(q.FieldByName("N").AsInteger());
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));

    // A sequence of the next number left in the session is dropped and made again.
    const int next = Scalar("SELECT last_value + 1 FROM sqrownum");
    // SQROWNUM hands out the numbers. Since it was drawn from above, last_value + 1 is the number
    // due next. The leftover starts at 50, so if it were reused the first row number would be 50
    // instead of 1.
    conn.ExecSQL("CREATE TEMPORARY SEQUENCE SQROWNUMTEMP" + std::to_string(next) + " START 50");
    EXPECT_EQ(CriaSequenciaRownum(conn), next);
    EXPECT_EQ(Scalar("SELECT " + SqlRownum(next)), 1);
    RemoveSequenciaRownum(next, conn);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pg_class WHERE relname = 'sqrownumtemp" + std::to_string(next) + "'"), 0);
}

TEST_F(SqlAdDb, ConnectionFailuresGiveThePartsMessages) {
    TDbConnection other;
    const struct {
        std::string server, database, start;
    } cases[] = {
        {Server(), "base_que_nao_ha", "Base de dados base_que_nao_ha não existe!\r\nTipo: EDbConnectionError"},
        {"127.0.0.1:1", db.Name(), "Não foi possível conectar-se ao servidor!\r\nTipo: EDbConnectionError"},
    };
    // The same connection object serves both cases, so a failed attempt must leave it fit for
    // another one.
    for (const auto& c : cases) {
        try {
            THelperConexaoUni::ConectaPassandoDados(other, 1, c.server, c.database, db.User(), "");
            ADD_FAILURE() << c.database;
        } catch (const TKorvelException& e) {
            EXPECT_EQ(e.Message().rfind(c.start, 0), 0u) << e.Message();
        }
        EXPECT_FALSE(THelperConexaoUni::VerificaConexao(&other));
    }
    // An unknown role "does not exist" too, yet the database is there.
    try {
        THelperConexaoUni::ConectaPassandoDados(other, 1, Server(), db.Name(), "papel_que_nao_ha", "");
        FAIL();
    } catch (const TKorvelException& e) {
        // A message that mentions a missing role must not be taken for a missing database, so the
        // general prefix is expected here.
        EXPECT_EQ(e.Message().rfind("Erro de conexão com o banco de dados!", 0), 0u) << e.Message();
    }

    // A failing access-register step is a failure of opening.
    auto pg = TFabricaConexaoUni::GetNewConexao(Server(), db.Name(), "PG", db.User(), "");
    // The hook runs once the server has accepted the connection, and its INSERT fails on the
    // missing table. The check below expects the server's own text, beginning with "relation",
    // right after the prefix.
    pg->SetAfterConnect([](TDbConnection& c) { c.ExecSQL("INSERT INTO TABELA_QUE_NAO_HA VALUES (1)"); });
    try {
        THelperConexaoUni::Conecta(*pg);
        FAIL();
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message().rfind("Erro de conexão com o banco de dados!relation", 0), 0u) << e.Message();
    }
    // The server had already accepted the login, so Conecta must close the connection again when
    // the hook fails.
    EXPECT_FALSE(pg->Connected());
    // The hook stays with the connection; unless it is removed, the next Conecta would fail in the
    // same way.
    pg->SetAfterConnect(nullptr);
    THelperConexaoUni::Conecta(*pg);
    EXPECT_TRUE(THelperConexaoUni::VerificaConexao(pg.get()));
    THelperConexaoUni::Desconecta(pg.get());
    EXPECT_FALSE(pg->Connected());
}

TEST_F(SqlAdDb, InvalidKindClosesTheOpenConnectionFirst) {
    ASSERT_TRUE(conn.Connected());
    try {
        // Kind 2 is bdInterBase, a member of the enumeration that still cannot be connected.
        THelperConexaoUni::ConectaPassandoDados(conn, 2, Server(), db.Name(), db.User(), "");
        FAIL();
    } catch (const TKorvelException& e) {
        EXPECT_EQ(e.Message(), "Tipo de banco de dados inválido!");
    }
    EXPECT_FALSE(conn.Connected());
    EXPECT_THROW(THelperConexaoUni::ConectaPassandoDados(conn, bdMySQL, Server(), db.Name(), db.User(), ""),
                 TKorvelException);
    // Being refused twice does no lasting harm: the same object opens again with a valid kind.
    THelperConexaoUni::ConectaPassandoDados(conn, bdPostGreSQL, Server(), db.Name(), db.User(), "");
    EXPECT_TRUE(conn.Connected());
}

TEST_F(SqlAdDb, DuplicateInsertNamesItsConstraint) {
    conn.ExecSQL(
        "CREATE TABLE TP_DUP (CODFIL VARCHAR(3), NUMERO INT, CONSTRAINT PK_TP_DUP PRIMARY KEY (CODFIL, NUMERO))");
    auto q = TFuncoesUniDAC::CriaQuery(&conn);
    TSqlAdd sql(q.get(), true);
    // Names inside comments are not parameters. The text holds :COMENTARIO after "--" and a second
    // :NUMERO in a block comment, yet the count stays at 2.
    sql.Add("INSERT INTO TP_DUP (CODFIL, NUMERO) VALUES (:CODFIL, :NUMERO) -- :COMENTARIO");
    sql.Add("  /* ':NUMERO' */");
    sql.MoveToQuery();
    EXPECT_EQ(q->Params().Count(), 2);
    sql.SetParam("CODFIL", "001");
    sql.SetParam("NUMERO", 7);
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 1);
    try {
        // The values are still set, so this repeats the key ("001", 7) and breaks the primary key.
        q->ExecSQL();
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_EQ(e.ConstraintName(), "pk_tp_dup");
        // 23505 is PostgreSQL's code for a unique violation.
        EXPECT_EQ(e.SqlState(), "23505");
    }
}

} // namespace
