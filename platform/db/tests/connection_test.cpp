#include "platform/db/CommitAndChain.h"
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TDbScript.h"
#include "platform/db/TDbStoredProc.h"
#include "platform/testsupport/PgHandle.h"
#include "platform/testsupport/PgPrivateCluster.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/StoppedProcess.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using korvel::test::PgTestDatabase;
using korvel::test::ScalarInt;

int BackendPid(TDbConnection& c) {
    return ScalarInt(c, "SELECT pg_backend_pid() AS PID");
}

class PlatformDb : public ::testing::Test {
protected:
    void SetUp() override {
        Configure(conn, db.Name());
        conn.Open();
    }
    void Configure(TDbConnection& c, const std::string& database) {
        c.SetServer(db.Host());
        c.SetPort(std::stoi(db.Port()));
        c.SetUsername(db.User());
        c.SetDatabase(database);
        korvel::test::ApplyTestTransport(c);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    // Ends that backend from another session and waits until it is gone.
    void Terminate(int pid) {
        TDbConnection other;
        Configure(other, db.Name());
        other.Open();
        ASSERT_EQ(ScalarInt(other, "SELECT CASE WHEN pg_terminate_backend(" + std::to_string(pid) +
                                       ", 10000) THEN 1 ELSE 0 END"),
                  1);
    }
    PgTestDatabase db;
    TDbConnection conn;
};

TEST_F(PlatformDb, ConnectFailuresAreClassified) {
    TDbConnection missing;
    Configure(missing, "sem_base_nenhuma");
    try {
        missing.Open();
        FAIL() << "opened a missing database";
    } catch (const EDbConnectionError& e) {
        EXPECT_EQ(e.Kind(), TDbConnectFailure::DatabaseMissing) << e.Message();
    }
    EXPECT_FALSE(missing.Connected());

    // A missing role also "does not exist", but it is not a missing database.
    TDbConnection role;
    Configure(role, db.Name());
    role.SetUsername("ninguem_aqui");
    try {
        role.Open();
        FAIL() << "opened with an unknown role";
    } catch (const EDbConnectionError& e) {
        EXPECT_EQ(e.Kind(), TDbConnectFailure::Other) << e.Message();
    }

    TDbConnection nobody;
    nobody.SetServer("127.0.0.1");
    nobody.SetPort(1); // nothing listens there
    nobody.SetDatabase(db.Name());
    try {
        nobody.Open();
        FAIL() << "opened a closed port";
    } catch (const EDbConnectionError& e) {
        EXPECT_EQ(e.Kind(), TDbConnectFailure::ServerUnreachable) << e.Message();
    }
}

TEST_F(PlatformDb, ProfilesThatNameNoUsableOdbcDriverAreRefusedWithTheKeyToFix) {
    struct TCaso {
        const char* provider;
        std::vector<std::pair<const char*, const char*>> options;
        std::vector<const char*> mentions;
    };
    const TCaso casos[] = {
        {"Oracle", {}, {"odbc_driver", "dsn"}},
        {"Oracle", {{"odbc_driver", "Driver Oracle Que Nao Ha"}}, {"\"Driver Oracle Que Nao Ha\"", "odbc_driver"}},
        {"Oracle", {{"dsn", "BASE_QUE_NAO_HA"}}, {"\"BASE_QUE_NAO_HA\"", "dsn"}},
        {"PostgreSQL", {{"transport", "odbc"}}, {"odbc_driver", "dsn"}},
        {"PostgreSQL", {{"transport", "pombo"}}, {"\"pombo\"", "transport"}},
    };
    for (const TCaso& caso : casos) {
        TDbConnection c;
        c.SetProviderName(caso.provider);
        c.SetServer("127.0.0.1:1:XE");
        c.SetUsername("kv");
        c.SetPassword("segredo-que-nao-se-mostra");
        for (const auto& [k, v] : caso.options)
            c.SpecificOptions().SetValue(k, v);
        try {
            c.Open();
            ADD_FAILURE() << caso.provider << " opened";
        } catch (const EDbConnectionError& e) {
            for (const char* m : caso.mentions)
                EXPECT_NE(e.Message().find(m), std::string::npos) << m << " in: " << e.Message();
            EXPECT_EQ(e.Message().find("segredo"), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(c.Connected());
    }
}

TEST_F(PlatformDb, ASilentServerTimesOut) {
    // A socket that takes connections but never answers.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    TDbConnection c;
    c.SetServer("127.0.0.1");
    c.SetPort(ntohs(addr.sin_port));
    c.SetDatabase("x");
    c.SetConnectTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    try {
        c.Open();
        ADD_FAILURE() << "opened";
    } catch (const EDbConnectionError& e) {
        EXPECT_EQ(e.Kind(), TDbConnectFailure::ServerUnreachable) << e.Message();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    close(fd);
}

TEST_F(PlatformDb, NewConnectionsTakeTheProcessWaits) {
    // Without settings a connection waits at most 10 s for a server that never answers.
    TDbConnection semAjuste;
    EXPECT_EQ(semAjuste.ConnectTimeout(), 10);
    EXPECT_TRUE(semAjuste.Waits().KeepAlives);
    EXPECT_EQ(semAjuste.Waits().StatementTimeout, 0);

    const TDbWaits antes = DefaultDbWaits();
    TDbWaits w;
    w.ConnectTimeout = 4;
    w.KeepAliveIdle = 31;
    w.KeepAliveInterval = 11;
    w.KeepAliveCount = 4;
    w.StatementTimeout = 1;
    SetDefaultDbWaits(w);
    TDbConnection c;
    SetDefaultDbWaits(antes);
    Configure(c, db.Name());
    c.Open();
    // what libpq was given, and what the server took
    std::map<std::string, std::string> dados;
    PQconninfoOption* opcoes = PQconninfo(korvel::test::PgHandle(c));
    for (PQconninfoOption* o = opcoes; o && o->keyword; ++o)
        if (o->val)
            dados[o->keyword] = o->val;
    PQconninfoFree(opcoes);
    EXPECT_EQ(dados["connect_timeout"], "4");
    EXPECT_EQ(dados["keepalives"], "1");
    EXPECT_EQ(dados["keepalives_idle"], "31");
    EXPECT_EQ(dados["keepalives_interval"], "11");
    EXPECT_EQ(dados["keepalives_count"], "4");
    TDbQuery q(&c);
    q.SQL().Add("SELECT current_setting('statement_timeout') AS T");
    q.Open();
    EXPECT_EQ(q.FieldByName("T").AsString(), "1s");
    q.Close();
    try {
        c.ExecSQL("SELECT pg_sleep(3)");
        ADD_FAILURE() << "the statement outlived its time-out";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlState(), "57014") << e.what(); // query_canceled
    }
    // the session is still usable afterwards
    q.Open();
    EXPECT_EQ(q.FieldByName("T").AsString(), "1s");
}

TEST_F(PlatformDb, AfterConnectRunsInsideOpenAndItsFailureClosesTheSession) {
    TDbConnection c;
    Configure(c, db.Name());
    int calls = 0;
    c.SetAfterConnect([&](TDbConnection& self) {
        ++calls;
        TDbQuery q(&self);
        q.SQL().Add("SELECT 1 AS X");
        q.Open();
        EXPECT_EQ(q.FieldByName("x").AsInteger(), 1);
    });
    c.Open();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(c.Connected());
    c.Close();

    c.SetAfterConnect([](TDbConnection& self) { self.ExecSQL("SELECT * FROM TABELA_QUE_NAO_HA"); });
    try {
        c.Open();
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlState(), "42P01");
    }
    EXPECT_FALSE(c.Connected());
}

TEST_F(PlatformDb, TextsAreUtf8WhateverTheDatabaseEncoding) {
    const std::string latin1 = db.Name() + "_latin1";
    korvel::test::PgAdminExec("CREATE DATABASE " + latin1 +
                              " TEMPLATE template0 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C'");
    {
        TDbConnection c;
        Configure(c, latin1);
        c.Open();
        c.ExecSQL("CREATE TABLE T_ENC (NOME VARCHAR(10))");
        TDbQuery ins(&c);
        ins.SQL().Add("INSERT INTO T_ENC VALUES (:NOME)");
        ins.ParamByName("NOME").SetAsString("Ação ç");
        ins.ExecSQL();
        TDbQuery q(&c);
        q.SQL().Add("SELECT NOME, LENGTH(NOME) AS N, OCTET_LENGTH(NOME) AS B FROM T_ENC");
        q.Open();
        EXPECT_EQ(q.FieldByName("NOME").AsString(), "Ação ç");
        EXPECT_EQ(q.FieldByName("N").AsInteger(), 6);
        EXPECT_EQ(q.FieldByName("B").AsInteger(), 6); // one byte a character in the database
    }
    korvel::test::PgAdminExec("DROP DATABASE " + latin1);
}

TEST_F(PlatformDb, ParametersAreTypedAndEmptyTextIsNull) {
    TDbQuery q(&conn);
    q.SQL().Add("SELECT :T AS T, :I AS I, :B AS B, :C AS C, :F AS F, :D AS D, :DT AS DT, :L AS L,");
    q.SQL().Add("       ':T' AS QUOTED, :T IS NULL AS TNULL -- :NOTAPARAM");
    ASSERT_EQ(q.Params().Count(), 8);
    q.ParamByName("t").SetAsString("");
    q.ParamByName("I").SetAsLargeInt(3000000000LL);
    q.ParamByName("B").SetAsBoolean(true);
    q.ParamByName("C").SetAsCurrency(Currency::FromRaw(-1234567));
    q.ParamByName("F").SetAsFloat(0.1);
    q.ParamByName("D").SetAsDate(EncodeDate(2024, 2, 29));
    q.ParamByName("DT").SetAsDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 500));
    q.ParamByName("L").SetAsBlob(std::string("a\0b", 3));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_TRUE(q.FieldByName("T").IsNull());
    EXPECT_TRUE(q.FieldByName("TNULL").AsBoolean());
    EXPECT_EQ(q.FieldByName("I").AsInt64(), 3000000000LL);
    EXPECT_EQ(q.FieldByName("I").DataType(), ftLargeint);
    EXPECT_TRUE(q.FieldByName("B").AsBoolean());
    EXPECT_EQ(q.FieldByName("C").AsCurrency(), Currency::FromRaw(-1234567));
    EXPECT_EQ(q.FieldByName("C").AsString(), "-123,4567");
    EXPECT_DOUBLE_EQ(q.FieldByName("F").AsFloat(), 0.1);
    EXPECT_EQ(q.FieldByName("D").DataType(), ftDate);
    EXPECT_EQ(q.FieldByName("D").AsString(), "29/02/2024");
    EXPECT_EQ(q.FieldByName("DT").DataType(), ftDateTime);
    EXPECT_DOUBLE_EQ(q.FieldByName("DT").AsDateTime().Val, EncodeDateTime(2024, 2, 29, 23, 59, 58, 500).Val);
    EXPECT_EQ(q.FieldByName("L").AsBytes(), std::string("a\0b", 3));
    EXPECT_EQ(q.FieldByName("quoted").AsString(), ":T");
}

TEST_F(PlatformDb, ParameterValuesSurviveTextChanges) {
    TDbQuery q(&conn);
    q.SQL().Add("SELECT 1 AS N WHERE '5' = :V");
    q.ParamByName("V").SetAsString("5");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    // Same name in a new text keeps its value; a name that left is dropped.
    q.SQL().Clear();
    q.SQL().Add("SELECT :V || :W AS R");
    EXPECT_EQ(q.Params().Count(), 2);
    q.ParamByName("W").SetAsString("x");
    q.Open();
    EXPECT_EQ(q.FieldByName("R").AsString(), "5x");
    EXPECT_EQ(q.FindParam("NADA"), nullptr);
    EXPECT_THROW(q.ParamByName("NADA"), EDbError);
}

TEST_F(PlatformDb, CursorWalksRowsAndMetadataIsReported) {
    Exec("CREATE TABLE T_CUR (CODIGO NUMERIC(6) NOT NULL, NOME VARCHAR(30), VALOR NUMERIC(15,2), "
         "QTD NUMERIC(12,4), TAXA NUMERIC, CONSTRAINT PK_T_CUR PRIMARY KEY (CODIGO))");
    Exec("INSERT INTO T_CUR SELECT g, 'N' || g, g * 1.5, g, g / 3.0 FROM generate_series(1, 5) g");
    TDbQuery q(&conn);
    q.SQL().Add("SELECT CODIGO, NOME, VALOR, QTD, TAXA, NOME FROM T_CUR ORDER BY CODIGO");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 5);
    EXPECT_EQ(q.FieldCount(), 6);
    const TDbField& nome = q.FieldByName("Nome");
    EXPECT_EQ(nome.DataType(), ftString);
    EXPECT_EQ(nome.Size(), 30);
    EXPECT_EQ(q.FieldByName("CODIGO").DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName("VALOR").DataType(), ftBCD);
    EXPECT_EQ(q.FieldByName("VALOR").Precision(), 15);
    EXPECT_EQ(q.FieldByName("VALOR").Scale(), 2);
    EXPECT_EQ(q.FieldByName("TAXA").DataType(), ftFloat);
    EXPECT_EQ(q.Fields(5).FieldName(), "nome_1");
    int sum = 0, rows = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        sum += q.FieldByName("codigo").AsInteger();
        ++rows;
    }
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(sum, 15);
    // Next on the last row leaves it current, as the original datasets do.
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "N5");
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "7,5");
    q.First();
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_THROW(q.FieldByName("NAO_HA"), EDbError);

    // A closed query has no fields; opened again on the same columns, a field taken before still reads.
    TDbField& codigo = q.FieldByName("CODIGO");
    q.Close();
    EXPECT_EQ(q.FieldCount(), 0);
    EXPECT_EQ(q.FindField("CODIGO"), nullptr);
    EXPECT_THROW(q.Fields(0), EDbError);
    q.Open();
    q.Last();
    EXPECT_EQ(codigo.AsInteger(), 5);
    EXPECT_EQ(&codigo, &q.FieldByName("codigo"));

    TDbQuery none(&conn);
    none.SQL().Add("SELECT NOME FROM T_CUR WHERE CODIGO < 0");
    none.Open();
    EXPECT_TRUE(none.Eof());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.FieldByName("NOME").IsNull());
    EXPECT_EQ(none.FieldByName("NOME").AsString(), "");

    TDbQuery upd(&conn);
    upd.SQL().Add("UPDATE T_CUR SET NOME = :NOME WHERE CODIGO > :C");
    upd.ParamByName("NOME").SetAsString("X");
    upd.ParamByName("C").SetAsInteger(2);
    upd.ExecSQL();
    EXPECT_EQ(upd.RowsAffected(), 3);
    // The count stays through Close and a run the server refuses.
    upd.Close();
    EXPECT_EQ(upd.RowsAffected(), 3);
    upd.ParamByName("C").SetAsString("x");
    EXPECT_THROW(upd.ExecSQL(), EDbError);
    EXPECT_EQ(upd.RowsAffected(), 3);
    upd.ParamByName("C").SetAsInteger(100);
    upd.ExecSQL();
    EXPECT_EQ(upd.RowsAffected(), 0);
}

// Statements of other shapes one after the other on one session: each run has only its own parameters and columns,
// a long column where a short one stood before included, and results longer than a block of rows come whole.
TEST_F(PlatformDb, EachStatementReadsOnlyItsOwnParametersAndColumns) {
    auto largo = [&](int a, const std::string& b) {
        TDbQuery q(&conn);
        q.SQL().Add("SELECT :A::int4 AS A, :B::varchar AS B, :A::int4 + 1 AS C, :D::varchar AS D");
        q.ParamByName("A").SetAsInteger(a);
        q.ParamByName("B").SetAsString(b);
        q.ParamByName("D").SetAsString(b + b);
        q.Open();
        EXPECT_EQ(q.FieldCount(), 4);
        EXPECT_EQ(q.FieldByName("A").AsInteger(), a);
        EXPECT_EQ(q.FieldByName("B").AsString(), b);
        EXPECT_EQ(q.FieldByName("C").AsInteger(), a + 1);
        EXPECT_EQ(q.FieldByName("D").AsString(), b + b);
    };
    largo(7, "sete");
    TDbQuery curto(&conn);
    curto.SQL().Add("SELECT :A::int4 * 2 AS A");
    curto.ParamByName("A").SetAsInteger(21);
    curto.Open();
    EXPECT_EQ(curto.FieldCount(), 1);
    EXPECT_EQ(curto.FieldByName("A").AsInteger(), 42);
    TDbQuery longo(&conn);
    longo.SQL().Add("SELECT repeat('ç', 5000)::text AS T, 3 AS N");
    longo.Open();
    EXPECT_EQ(longo.FieldByName("T").AsString().size(), 10000u);
    EXPECT_EQ(longo.FieldByName("N").AsInteger(), 3);
    largo(8, "oito");
    TDbQuery varias(&conn);
    varias.SQL().Add("SELECT g, 'L' || g AS NOME FROM generate_series(1, :N) g");
    for (const int n : {300, 1, 0, 256}) {
        varias.ParamByName("N").SetAsInteger(n);
        varias.Open();
        ASSERT_EQ(varias.RecordCount(), n);
        int visto = 0;
        for (; !varias.Eof(); varias.Next())
            EXPECT_EQ(varias.FieldByName("NOME").AsString(), "L" + std::to_string(++visto));
        EXPECT_EQ(visto, n);
    }
}

TEST_F(PlatformDb, ErrorsKeepTheServersReport) {
    Exec("CREATE TABLE T_DUP (CODIGO INT, CONSTRAINT PK_T_DUP PRIMARY KEY (CODIGO))");
    TDbQuery q(&conn);
    q.SQL().Add("INSERT INTO T_DUP (CODIGO) VALUES (:C)");
    q.ParamByName("C").SetAsInteger(1);
    q.ExecSQL();
    try {
        q.ExecSQL();
        FAIL() << "duplicate accepted";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlState(), "23505");
        EXPECT_EQ(e.ConstraintName(), "pk_t_dup");
        // ODBC reports no table of its own
        if (!korvel::test::TestOverOdbc()) {
            EXPECT_EQ(e.TableName(), "t_dup");
        }
        EXPECT_NE(e.Message().find("pk_t_dup"), std::string::npos);
        EXPECT_NE(e.Detail().find("(codigo)=(1)"), std::string::npos);
    }
}

TEST_F(PlatformDb, AutoPreparedStatementsAreReusedPerTextAndTypesAndSurviveRollbackAndReopen) {
    auto prepared = [&] {
        TDbQuery q(&conn);
        q.SQL().Add("SELECT COUNT(*) AS N FROM pg_prepared_statements");
        q.Open();
        return q.FieldByName("N").AsInteger();
    };
    TDbQuery q(&conn);
    q.SetAutoPrepare(true);
    q.SQL().Add("SELECT :V::text || '!' AS R");
    for (const char* v : {"a", "b"}) {
        q.ParamByName("V").SetAsString(v);
        q.Open();
        EXPECT_EQ(q.FieldByName("R").AsString(), std::string(v) + "!");
    }
    EXPECT_EQ(prepared(), 1);
    // Another parameter type is another statement; the same text again reuses the first.
    q.ParamByName("V").SetAsInteger(7);
    q.Open();
    EXPECT_EQ(q.FieldByName("R").AsString(), "7!");
    EXPECT_EQ(prepared(), 2);
    // A statement prepared inside a rolled back transaction stays usable.
    conn.StartTransaction();
    q.SQL().Clear();
    q.SQL().Add("SELECT :V + 1 AS R");
    q.ParamByName("V").SetAsInteger(1);
    q.Open();
    conn.Rollback();
    q.Open();
    EXPECT_EQ(q.FieldByName("R").AsInteger(), 2);
    EXPECT_EQ(prepared(), 3);
    // A refused text is not kept; a new session prepares again.
    q.SQL().Clear();
    q.SQL().Add("SELEC :V");
    EXPECT_THROW(q.Open(), EDbError);
    EXPECT_EQ(prepared(), 3);
    conn.Close();
    conn.Open();
    q.SQL().Clear();
    q.SQL().Add("SELECT :V + 1 AS R");
    q.Open();
    EXPECT_EQ(q.FieldByName("R").AsInteger(), 2);
    EXPECT_EQ(prepared(), 1);
}

TEST_F(PlatformDb, TransactionsCommitRollBackAndReportAFailedOne) {
    Exec("CREATE TABLE T_TRN (CODIGO INT PRIMARY KEY)");
    auto count = [&] {
        TDbQuery q(&conn);
        q.SQL().Add("SELECT COUNT(*) AS N FROM T_TRN");
        q.Open();
        return q.FieldByName("N").AsInteger();
    };
    conn.StartTransaction();
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_THROW(conn.StartTransaction(), EDbError);
    Exec("INSERT INTO T_TRN VALUES (1)");
    conn.Rollback();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(), 0);

    conn.StartTransaction();
    Exec("INSERT INTO T_TRN VALUES (2)");
    conn.Commit();
    EXPECT_EQ(count(), 1);

    // After a failed statement the server rolls back on COMMIT: that is no success.
    conn.StartTransaction();
    Exec("INSERT INTO T_TRN VALUES (3)");
    EXPECT_THROW(Exec("INSERT INTO T_TRN VALUES (2)"), EDbError);
    try {
        conn.Commit();
        FAIL() << "a rolled back transaction was reported as committed";
    } catch (const EDbCommitInDoubt&) {
        FAIL() << "not in doubt";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlState(), "25P02");
    }
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(), 1);
}

TEST_F(PlatformDb, CommitAndChainKeepsATransactionOpen) {
    Exec("CREATE TABLE T_CHAIN (CODIGO INT PRIMARY KEY)");
    auto count = [&](TDbConnection& c) {
        TDbQuery q(&c);
        q.SQL().Add("SELECT COUNT(*) AS N FROM T_CHAIN");
        q.Open();
        return q.FieldByName("N").AsInteger();
    };
    TDbConnection other;
    Configure(other, db.Name());
    other.Open();

    CommitAndChain(conn); // none open: it only starts one
    EXPECT_TRUE(conn.InTransaction());
    Exec("INSERT INTO T_CHAIN VALUES (1)");
    CommitAndChain(conn);
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_EQ(count(other), 1);
    Exec("INSERT INTO T_CHAIN VALUES (2)");
    conn.Rollback();
    EXPECT_EQ(count(other), 1);

    // A failed transaction is rolled back, reported, and the next one is open all the same.
    conn.StartTransaction();
    Exec("INSERT INTO T_CHAIN VALUES (3)");
    EXPECT_THROW(Exec("INSERT INTO T_CHAIN VALUES (1)"), EDbError);
    try {
        CommitAndChain(conn);
        FAIL() << "a rolled back transaction was reported as committed";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.SqlState(), "25P02");
    }
    EXPECT_TRUE(conn.InTransaction());
    Exec("INSERT INTO T_CHAIN VALUES (4)");
    conn.Commit();
    EXPECT_EQ(count(other), 2);
}

TEST_F(PlatformDb, CommitOnALostConnectionIsInDoubt) {
    Exec("CREATE TABLE T_LOST (CODIGO INT)");
    conn.StartTransaction();
    Exec("INSERT INTO T_LOST VALUES (1)");
    TDbQuery backend(&conn);
    backend.SQL().Add("SELECT pg_backend_pid() AS PID");
    backend.Open();
    const int pid = backend.FieldByName("PID").AsInteger();
    backend.Close();
    TDbConnection other;
    Configure(other, db.Name());
    other.Open();
    other.ExecSQL("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    EXPECT_THROW(conn.Commit(), EDbCommitInDoubt);
    EXPECT_FALSE(conn.Connected());
}

// A session the server ended, idle or inside a transaction, is noticed and replaced by the next Open; a statement of
// a lost transaction says it was lost, and nothing of it stays.
TEST_F(PlatformDb, ASessionTheServerEndedIsReopenedByOpen) {
    Exec("CREATE TABLE T_VOLTA (CODIGO INT)");
    for (const bool transacao : {false, true}) {
        SCOPED_TRACE(transacao ? "inside a transaction" : "idle");
        if (transacao) {
            conn.StartTransaction();
            Exec("INSERT INTO T_VOLTA VALUES (1)");
        }
        Terminate(BackendPid(conn));
        try {
            Exec("INSERT INTO T_VOLTA VALUES (2)");
            ADD_FAILURE() << "a statement ran on an ended session";
        } catch (const EDbError& e) {
            EXPECT_EQ(e.Message().find("transação foi perdida") != std::string::npos, transacao) << e.Message();
        }
        EXPECT_FALSE(conn.Connected());
        EXPECT_FALSE(conn.InTransaction());
        conn.Open();
        EXPECT_TRUE(conn.Connected());
        Exec("INSERT INTO T_VOLTA VALUES (3)");
    }
    EXPECT_EQ(korvel::test::Scalar(conn, "SELECT STRING_AGG(CAST(CODIGO AS TEXT), ',') FROM T_VOLTA"), "3,3");

    // ended while idle, with no statement to notice it: Connected says so and Open replaces it (libpq watches its
    // socket; an ODBC driver only learns it from the next statement, as above)
    if (korvel::test::TestOverOdbc())
        return;
    const int antes = BackendPid(conn);
    Terminate(antes);
    EXPECT_FALSE(conn.Connected());
    conn.Open();
    EXPECT_NE(BackendPid(conn), antes);
}

// A server restarted under long-lived connections: the next Open works, whether a statement met the restart first.
TEST_F(PlatformDb, AServerRestartIsSurvivedByTheNextOpen) {
    korvel::test::PgPrivateCluster cluster;
    const auto aponta = [&](TDbConnection& c) {
        c.SetServer(cluster.Host());
        c.SetPort(cluster.Port());
        c.SetUsername(cluster.User());
        c.SetDatabase(cluster.Database());
        korvel::test::ApplyTestTransport(c);
        c.Open();
    };
    TDbConnection ociosa, ativa;
    aponta(ociosa);
    aponta(ativa);
    korvel::test::Exec(ativa, "CREATE TABLE T_REINICIO (CODIGO INT)");
    cluster.Restart();
    EXPECT_THROW(korvel::test::Exec(ativa, "INSERT INTO T_REINICIO VALUES (1)"), EDbError);
    // an ODBC driver learns of the restart from a statement only
    if (korvel::test::TestOverOdbc()) {
        EXPECT_THROW(korvel::test::Exec(ociosa, "SELECT 1"), EDbError);
    }
    for (TDbConnection* c : {&ociosa, &ativa}) {
        EXPECT_FALSE(c->Connected()) << (c == &ociosa ? "idle" : "after a failed statement");
        c->Open();
        korvel::test::Exec(*c, "INSERT INTO T_REINICIO VALUES (2)");
    }
    EXPECT_EQ(ScalarInt(ociosa, "SELECT COUNT(*) FROM T_REINICIO WHERE CODIGO = 2"), 2);
}

// A backend that takes the statement and never answers (stopped): with a statement time-out the client gives up at
// the time-out plus its margin, cancels, closes the link and reports the transaction lost or the commit in doubt;
// nothing of a lost transaction stays and the next Open works.
TEST_F(PlatformDb, ASilentBackendIsCutOffAtTheStatementBound) {
    Exec("CREATE TABLE T_MUDO (CODIGO INT)");
    TDbWaits w;
    w.StatementTimeout = 1;
    w.StatementMargin = 1;
    TDbConnection c;
    Configure(c, db.Name());
    c.SetWaits(w);
    c.Open();
    // a statement inside the server's time-out is not cut
    korvel::test::Exec(c, "SELECT pg_sleep(0.5)");
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "statement");
        c.StartTransaction();
        korvel::test::Exec(c, "INSERT INTO T_MUDO VALUES (1)");
        const int pid = BackendPid(c);
        {
            korvel::test::StoppedProcess parado(pid);
            const auto inicio = std::chrono::steady_clock::now();
            try {
                if (commit)
                    c.Commit();
                else
                    korvel::test::Exec(c, "INSERT INTO T_MUDO VALUES (2)");
                ADD_FAILURE() << "a stopped backend answered";
            } catch (const EDbCommitInDoubt& e) {
                EXPECT_TRUE(commit) << e.Message();
                EXPECT_NE(e.Message().find("não respondeu em 2 s"), std::string::npos) << e.Message();
            } catch (const EDbError& e) {
                EXPECT_FALSE(commit) << e.Message();
                EXPECT_NE(e.Message().find("não respondeu em 2 s"), std::string::npos) << e.Message();
                EXPECT_NE(e.Message().find("transação foi perdida"), std::string::npos) << e.Message();
                EXPECT_EQ(e.SqlState(), "08006");
            }
            const auto passou = std::chrono::steady_clock::now() - inicio;
            EXPECT_GE(passou, std::chrono::milliseconds(1900));
            EXPECT_LT(passou, std::chrono::seconds(4));
            EXPECT_FALSE(c.Connected());
            EXPECT_FALSE(c.InTransaction());
        }
        korvel::test::AwaitBackendEnd(pid);
        if (!commit) {
            EXPECT_EQ(ScalarInt(conn, "SELECT COUNT(*) FROM T_MUDO"), 0);
        }
        c.Open();
        EXPECT_EQ(ScalarInt(c, "SELECT 7"), 7);
    }
}

// A role's password changed to the stored form EncryptPassword builds (no clear password in the statement): the new
// password logs in, the old one no longer does, on either transport.
TEST_F(PlatformDb, APasswordChangedThroughItsStoredFormLogsInWithTheNewPasswordOnly) {
    korvel::test::PgPrivateCluster cluster;
    cluster.RequirePasswords();
    const auto entra = [&](const std::string& usuario, const std::string& senha) {
        auto c = std::make_unique<TDbConnection>();
        c->SetServer(cluster.Host());
        c->SetPort(cluster.Port());
        c->SetUsername(usuario);
        c->SetPassword(senha);
        c->SetDatabase(cluster.Database());
        korvel::test::ApplyTestTransport(*c);
        c->Open();
        return c;
    };
    auto admin = entra(cluster.User(), "");
    korvel::test::Exec(*admin, "CREATE ROLE kv_troca LOGIN PASSWORD 'Antiga#1'");
    auto usuario = entra("kv_troca", "Antiga#1");
    const std::string guardada = usuario->EncryptPassword("kv_troca", "Nov'a#2");
    EXPECT_EQ(guardada.rfind("SCRAM-SHA-256$", 0), 0u);
    EXPECT_EQ(guardada.find("Nov"), std::string::npos);
    korvel::test::Exec(*usuario, "ALTER ROLE kv_troca PASSWORD '" + guardada + "'");
    EXPECT_NO_THROW(entra("kv_troca", "Nov'a#2"));
    EXPECT_THROW(entra("kv_troca", "Antiga#1"), EDbConnectionError);
}

TEST_F(PlatformDb, StoredProcPassesInputsAndReadsOutputs) {
    Exec("CREATE FUNCTION F_SOMA(A INT, B NUMERIC, OUT TOTAL NUMERIC, OUT TEXTO VARCHAR) AS $$ "
         "BEGIN TOTAL := A + B; TEXTO := 'T' || (A + B); END; $$ LANGUAGE plpgsql");
    Exec("CREATE FUNCTION F_DOBRO(A BIGINT) RETURNS BIGINT AS $$ SELECT A * 2 $$ LANGUAGE sql");
    TDbStoredProc sp(&conn);
    sp.SetStoredProcName("F_SOMA");
    sp.Params().CreateParam(ftInteger, "A", ptInput).SetAsInteger(2);
    sp.Params().CreateParam(ftCurrency, "B", ptInput).SetAsCurrency(Currency::FromRaw(15000));
    sp.Params().CreateParam(ftString, "TEXTO", ptOutput);
    sp.Params().CreateParam(ftCurrency, "TOTAL", ptOutput);
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName("TOTAL").AsCurrency(), Currency::FromRaw(35000));
    EXPECT_EQ(sp.ParamByName("TEXTO").AsString(), "T3.5000");

    TDbStoredProc dobro(&conn);
    dobro.SetStoredProcName("F_DOBRO");
    dobro.Params().CreateParam(ftLargeint, "A", ptInput).SetAsLargeInt(3000000000LL);
    dobro.Params().CreateParam(ftLargeint, "RESULT", ptResult);
    dobro.ExecProc();
    EXPECT_EQ(dobro.ParamByName("RESULT").AsLargeInt(), 6000000000LL);

    dobro.SetStoredProcName("F_DOBRO(1); DROP TABLE X; --");
    EXPECT_THROW(dobro.ExecProc(), EDbError);
}

// Out values of each type the callers read (number, text, date, moment), an in-out one and a function's result,
// alike in PostgreSQL's form and in the call escape; NULL stays NULL.
TEST_F(PlatformDb, StoredProcOutValuesOfEachTypeComeBackInEitherForm) {
    Exec("CREATE FUNCTION F_TIPOS(A INT, OUT N NUMERIC, OUT T VARCHAR, OUT D DATE, OUT M TIMESTAMP, INOUT X INT) AS $$ "
         "BEGIN N := A + 0.25; T := 'ação ' || A; D := DATE '2026-03-31' + A; "
         "M := TIMESTAMP '2026-03-31 23:59:58' + A * INTERVAL '1 second'; X := X + A; END $$ LANGUAGE plpgsql");
    TDbStoredProc sp(&conn);
    sp.SetStoredProcName("F_TIPOS");
    TDbParam& a = sp.Params().CreateParam(ftInteger, "A", ptInput);
    sp.Params().CreateParam(ftBCD, "N", ptOutput);
    sp.Params().CreateParam(ftString, "T", ptOutput);
    sp.Params().CreateParam(ftDate, "D", ptOutput);
    sp.Params().CreateParam(ftDateTime, "M", ptOutput);
    TDbParam& x = sp.Params().CreateParam(ftInteger, "X", ptInputOutput);
    a.SetAsInteger(1);
    x.SetAsInteger(20);
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName("N").AsCurrency(), Currency::FromRaw(12500));
    EXPECT_EQ(sp.ParamByName("T").AsString(), "ação 1");
    EXPECT_EQ(sp.ParamByName("D").AsDateTime(), EncodeDate(2026, 4, 1));
    EXPECT_EQ(sp.ParamByName("M").AsDateTime(), EncodeDateTime(2026, 3, 31, 23, 59, 59, 0));
    EXPECT_EQ(x.AsInteger(), 21);
    a.Clear();
    sp.ExecProc();
    for (const char* nome : {"N", "T", "D", "M", "X"})
        EXPECT_TRUE(sp.ParamByName(nome).IsNull()) << nome;

    // A function's result: through ODBC it comes back in the escape's result marker, with no row.
    Exec("CREATE FUNCTION F_DIA(A DATE) RETURNS DATE AS $$ SELECT A + 1 $$ LANGUAGE sql; "
         "CREATE FUNCTION F_NOME(A VARCHAR) RETURNS VARCHAR AS $$ SELECT 'ó' || A $$ LANGUAGE sql; "
         "CREATE FUNCTION F_METADE(A NUMERIC) RETURNS NUMERIC AS $$ SELECT A / 2 $$ LANGUAGE sql");
    struct TCaso {
        const char* nome;
        TFieldType tipo;
        const char* entrada;
        const char* saida;
    };
    for (const TCaso& c : {TCaso{"F_DIA", ftDate, "2026-02-28", "2026-03-01"}, TCaso{"F_NOME", ftString, "lá", "ólá"},
                           TCaso{"F_METADE", ftBCD, "7.5", "3.75"}}) {
        TDbStoredProc f(&conn);
        f.SetStoredProcName(c.nome);
        f.Params().CreateParam(c.tipo, "Result", ptResult);
        TDbParam& entrada = f.Params().CreateParam(c.tipo, "A", ptInput);
        entrada.SetAsString(c.entrada);
        entrada.SetDataType(c.tipo);
        f.ExecProc();
        EXPECT_EQ(f.ParamByName("Result").AsString().substr(0, std::strlen(c.saida)), c.saida) << c.nome;
    }

    if (!korvel::test::TestOverOdbc())
        return;
    // The driver's own out values of the escape, as an Oracle server answers a call: the same texts as the row.
    const std::string um = "1", vinte = "20";
    std::vector<TDbBind> binds(6);
    binds[0] = {ftInteger, um.c_str(), 1, ptInput};
    binds[1] = {ftBCD, nullptr, 0, ptOutput};
    binds[2] = {ftString, nullptr, 0, ptOutput};
    binds[3] = {ftDate, nullptr, 0, ptOutput};
    binds[4] = {ftDateTime, nullptr, 0, ptOutput};
    binds[5] = {ftInteger, vinte.c_str(), 2, ptInputOutput};
    const std::unique_ptr<TDbRows> r = conn.Execute("{call F_TIPOS($1, $2, $3, $4, $5, $6)}", binds, false);
    ASSERT_TRUE(r->HasOutValues());
    ASSERT_EQ(r->Rows(), 1);
    EXPECT_TRUE(r->OutIsNull(0));
    for (int i = 1; i < 6; ++i) {
        EXPECT_FALSE(r->OutIsNull(i)) << i;
        EXPECT_EQ(r->OutValue(i), r->Value(0, i - 1)) << i;
    }
    EXPECT_EQ(r->OutValue(2), "ação 1");
    EXPECT_EQ(r->OutValue(3).substr(0, 10), "2026-04-01");
    EXPECT_EQ(r->OutValue(4), "2026-03-31 23:59:59");
}

TEST_F(PlatformDb, QueryOutputParametersTakeReturnedColumns) {
    conn.ExecSQL("CREATE TABLE T_RET (ID SERIAL PRIMARY KEY, NOME VARCHAR(10)); INSERT INTO T_RET (NOME) VALUES ('a')");
    TDbQuery q(&conn);
    q.SQL().Add("INSERT INTO T_RET (NOME) VALUES (:NOME) RETURNING ID");
    q.ParamByName("NOME").SetAsString("b");
    TDbParam& id = q.Params().CreateParam(ftInteger, "id", ptOutput);
    q.ExecSQL();
    EXPECT_EQ(id.AsInteger(), 2);
    EXPECT_EQ(q.RowsAffected(), 1);
}

TEST_F(PlatformDb, LongValuesRepeatedParametersAndSavepoints) {
    Exec("CREATE TABLE T_LONGO (ID INT PRIMARY KEY, TEXTO TEXT, BYTES BYTEA, CURTO VARCHAR(5))");
    std::string texto;
    int caracteres = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        texto += "ação-" + n + ";";
        caracteres += 6 + static_cast<int>(n.size());
    }
    // characters outside the first UTF-16 plane, where the pieces of a long text may split them
    for (int i = 0; i < 9000; ++i) {
        texto += "\U0001F600";
        ++caracteres;
    }
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    TDbQuery ins(&conn);
    ins.SQL().Add("INSERT INTO T_LONGO (ID, TEXTO, BYTES, CURTO) VALUES (:ID, :TEXTO, :BYTES, :CURTO)");
    ins.ParamByName("ID").SetAsInteger(1);
    ins.ParamByName("TEXTO").SetAsMemo(texto);
    ins.ParamByName("BYTES").SetAsBlob(bytes);
    ins.ParamByName("CURTO").SetAsString("");
    ins.ExecSQL();

    // The same name twice is one value; the long columns come whole, after the short ones or before them.
    TDbQuery q(&conn);
    q.SQL().Add("SELECT TEXTO, ID, BYTES, CURTO, LENGTH(TEXTO) AS N FROM T_LONGO WHERE ID = :ID AND :ID > 0");
    q.ParamByName("ID").SetAsInteger(1);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("TEXTO").AsString(), texto);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), caracteres);
    EXPECT_EQ(q.FieldByName("BYTES").AsBytes(), bytes);
    EXPECT_EQ(q.FieldByName("BYTES").DataType(), ftBlob);
    EXPECT_TRUE(q.FieldByName("CURTO").IsNull());
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    // Prepared once, the same statement runs again with other values.
    q.SetAutoPrepare(true);
    for (const int id : {1, 9, 1}) {
        q.ParamByName("ID").SetAsInteger(id);
        q.Open();
        EXPECT_EQ(q.RecordCount(), id == 1 ? 1 : 0) << id;
        EXPECT_EQ(q.FieldByName("TEXTO").AsString(), id == 1 ? texto : "") << id;
    }

    // A savepoint undoes a failed statement and the transaction goes on; the rest is kept on commit.
    conn.StartTransaction();
    Exec("INSERT INTO T_LONGO (ID) VALUES (2)");
    conn.Savepoint("antes");
    EXPECT_THROW(Exec("INSERT INTO T_LONGO (ID) VALUES (1)"), EDbError);
    EXPECT_TRUE(conn.TransactionFailed());
    conn.RollbackToSavepoint("antes");
    EXPECT_FALSE(conn.TransactionFailed());
    Exec("INSERT INTO T_LONGO (ID) VALUES (3)");
    conn.ReleaseSavepoint("antes");
    conn.Commit();
    TDbQuery n(&conn);
    n.SQL().Add("SELECT COUNT(*) AS N, SUM(ID) AS S FROM T_LONGO");
    n.Open();
    EXPECT_EQ(n.FieldByName("N").AsInteger(), 3);
    EXPECT_EQ(n.FieldByName("S").AsInteger(), 6);
}

TEST_F(PlatformDb, ScriptRunsEachStatementAndStopsAtTheFirstError) {
    TDbScript s(&conn);
    s.SQL().Add("CREATE TABLE T_SCR (X INT);");
    s.SQL().Add("INSERT INTO T_SCR VALUES (1); -- one; two");
    s.SQL().Add("CREATE FUNCTION F_SCR() RETURNS INT AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;");
    s.SQL().Add("INSERT INTO T_SCR VALUES ('x');");
    s.SQL().Add("INSERT INTO T_SCR VALUES (3);");
    EXPECT_THROW(s.Execute(), EDbError);
    TDbQuery q(&conn);
    q.SQL().Add("SELECT SUM(X) AS S, F_SCR() AS F FROM T_SCR");
    q.Open();
    EXPECT_EQ(q.FieldByName("S").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("F").AsInteger(), 1);
}

TEST_F(PlatformDb, ScriptErrorEventContinuesOrAbortsAndKeepsTheConnectionUsable) {
    Exec("CREATE TABLE T_EVT (X INT)");
    std::vector<std::string> failed;
    auto run = [&](const std::string& text, int abortAt) {
        failed.clear();
        TDbScript s(&conn);
        s.SQL().SetText(text);
        s.SetOnError([&](const EDbError& e, const std::string& stmt) {
            EXPECT_FALSE(e.Message().empty());
            failed.push_back(stmt);
            return static_cast<int>(failed.size()) == abortAt ? TScriptErrorAction::Abort
                                                              : TScriptErrorAction::Continue;
        });
        EXPECT_NO_THROW(s.Execute());
    };
    auto sum = [&] {
        TDbQuery q(&conn);
        q.SQL().Add("SELECT COALESCE(SUM(X), 0) AS S FROM T_EVT");
        q.Open();
        return q.FieldByName("S").AsInteger();
    };

    // Outside a block: a continued failure is skipped, the abort stops the rest.
    run("INSERT INTO T_EVT VALUES (1);\n-- first\nSELECT 1/0; INSERT INTO T_EVT VALUES (2); SELECT 1/0; "
        "INSERT INTO T_EVT VALUES (4);",
        2);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0], "-- first\r\nSELECT 1/0"); // the list joins its lines with CR LF
    EXPECT_EQ(sum(), 3);

    // Inside the script's own block: a continued failure does not void the block ...
    run("begin; INSERT INTO T_EVT VALUES (10); SELECT 1/0; INSERT INTO T_EVT VALUES (20); end;", 0);
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(sum(), 33);
    // ... and an abort rolls the block back and leaves the connection usable.
    run("begin; INSERT INTO T_EVT VALUES (100); SELECT 1/0; INSERT INTO T_EVT VALUES (200); end;", 1);
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(sum(), 33);

    // In the caller's transaction the script neither commits nor rolls back.
    conn.StartTransaction();
    run("INSERT INTO T_EVT VALUES (1000); SELECT 1/0; INSERT INTO T_EVT VALUES (2000);", 1);
    EXPECT_TRUE(conn.InTransaction());
    EXPECT_EQ(sum(), 1033);
    conn.Rollback();
    EXPECT_EQ(sum(), 33);

    EXPECT_THROW(conn.Savepoint("x; DROP TABLE T_EVT"), EDbError);
}

} // namespace
