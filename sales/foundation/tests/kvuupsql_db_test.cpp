/*
 * Exercises cached dataset edits that are written back through a hand-written UPDATE. The fixture
 * opens one branch's rows in a dataset with cached updates and attaches the update object; Post
 * only stores a change in the cache, ApplyUpdates sends it through the statement and CommitUpdates
 * clears the cache. The tests read the whole table back with a separate query, so that rows which
 * should not change are checked too. The last test covers the data module that opens connections
 * for either kind of database.
 */
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUUpSQL.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/DbError.h"
#include "platform/testsupport/PgTestConnection.h"

#include <gtest/gtest.h>

namespace {

class UpdateSQL : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        Exec("CREATE TABLE T_ORC (CODFIL VARCHAR(3), TIPPED VARCHAR(1), NUMPED VARCHAR(8), OBSERV TEXT, VLRTOT "
             "NUMERIC(15,2))");
        // Number 00000001 exists in both branches, so an UPDATE that ignored the branch would also
        // change the row of 002.
        Exec("INSERT INTO T_ORC VALUES ('001','1','00000001','a',10), ('001','1','00000002',NULL,20), "
             "('002','1','00000001',NULL,30)");
        ds.SQL().Add("SELECT CODFIL, TIPPED, NUMPED, OBSERV, VLRTOT FROM T_ORC WHERE CODFIL = :CODFIL ORDER BY NUMPED");
        ds.ParamByName("CODFIL").SetAsString("001");
        ds.SetCachedUpdates(true);
        up.SetDataSet(&ds);
        // The OLD_ parameters take the values a row had when it was read, the plain ones its
        // edited values.
        up.ModifySQL().SetText("UPDATE T_ORC SET NUMPED = :NUMPED, OBSERV = :OBSERV, VLRTOT = :VLRTOT\r\n"
                               "WHERE CODFIL = :OLD_CODFIL AND TIPPED = :OLD_TIPPED AND NUMPED = :OLD_NUMPED");
        ds.Open();
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    // Gives the whole table as one string in a fixed order, with '-' for a NULL OBSERV, including
    // the branch that the dataset does not select.
    std::string Rows() {
        TDbQuery q(&conn);
        q.SQL().Add("SELECT STRING_AGG(CODFIL || NUMPED || ':' || COALESCE(OBSERV, '-') || ':' || VLRTOT, ' ' ORDER BY "
                    "CODFIL, NUMPED) AS R FROM T_ORC");
        q.Open();
        return q.FieldByName("R").AsString();
    }
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    TDbDataSet ds{&conn};
    TKORVELUpdateSQL up;
};

const char* const Original = "00100000001:a:10.00 00100000002:-:20.00 00200000001:-:30.00";

TEST_F(UpdateSQL, CancelledCacheLeavesTheDatabaseAlone) {
    ds.Edit();
    ds.FieldByName("VLRTOT").SetAsFloat(99);
    ds.Post();
    EXPECT_TRUE(ds.UpdatesPending());
    ds.CancelUpdates();
    EXPECT_EQ(Rows(), Original);
    // Cancelling also restores the row in the dataset, not only the table: the field is back at
    // 10.
    EXPECT_DOUBLE_EQ(ds.FieldByName("VLRTOT").AsFloat(), 10);
}

TEST_F(UpdateSQL, ApplyWritesExactlyTheChangedRowByItsOldKey) {
    ds.Next();
    ds.Edit();
    ds.FieldByName("NUMPED").SetAsString("00000009"); // the key itself changes: OLD_ finds the row
    ds.FieldByName("OBSERV").SetAsString("nova");
    ds.Post();
    // The cache is cleared only after the database commit. If the commit failed, the change would
    // still be pending in the dataset.
    conn.StartTransaction();
    ds.ApplyUpdates();
    conn.Commit();
    ds.CommitUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(Rows(), "00100000001:a:10.00 00100000009:nova:20.00 00200000001:-:30.00");
}

TEST_F(UpdateSQL, ReopenedWithOtherColumnsTheFieldsAreFoundAgain) {
    // An ASSERT leaves only this lambda, so after a failed Locate the test goes on to its next
    // step.
    auto aplica = [&](const char* numped, double valor) {
        ASSERT_TRUE(ds.Locate("NUMPED", Variant(std::string(numped))));
        ds.Edit();
        ds.FieldByName("VLRTOT").SetAsFloat(valor);
        ds.Post();
        ds.ApplyUpdates();
        ds.CommitUpdates();
    };
    aplica("00000001", 11);
    // the same statement after the dataset's fields were rebuilt in another order, with one more before them
    ds.Close();
    // With X in front and the other columns reversed, a field position remembered from the first
    // apply would now point to the wrong column.
    ds.SQL().SetText("SELECT 0 AS X, VLRTOT, OBSERV, NUMPED, TIPPED, CODFIL FROM T_ORC WHERE CODFIL = :CODFIL"
                     " ORDER BY NUMPED");
    ds.ParamByName("CODFIL").SetAsString("001");
    ds.Open();
    aplica("00000002", 22);
    EXPECT_EQ(Rows(), "00100000001:a:11.00 00100000002:-:22.00 00200000001:-:30.00");
    // a new statement of the same kind takes its own parameters
    up.ModifySQL().SetText("UPDATE T_ORC SET VLRTOT = :VLRTOT + 1 WHERE NUMPED = :OLD_NUMPED AND CODFIL = :CODFIL");
    // VLRTOT is bound as 40 and the statement adds 1, which gives 41. CODFIL is used here without
    // OLD_ and works because the branch was not edited.
    aplica("00000001", 40);
    EXPECT_EQ(Rows(), "00100000001:a:41.00 00100000002:-:22.00 00200000001:-:30.00");
}

TEST_F(UpdateSQL, NoRowMatchedIsAFailureAndTheRowStaysPending) {
    // Removes the row behind the dataset's back, so that the UPDATE runs without an SQL error but
    // matches nothing.
    Exec("DELETE FROM T_ORC WHERE NUMPED = '00000001' AND CODFIL = '001'");
    ds.Edit();
    ds.FieldByName("VLRTOT").SetAsFloat(1);
    ds.Post();
    try {
        ds.ApplyUpdates();
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_STREQ(e.what(), "Falha na atualização");
    }
    // The change survives the failure, so the caller can still retry or cancel it.
    EXPECT_TRUE(ds.UpdatesPending());
}

TEST_F(UpdateSQL, MemoIsBoundAsTextOnPostgreSqlOnly) {
    // A dataset in memory is enough here, since SetParams only fills the parameters and the INSERT
    // is never executed.
    TDataSet mem;
    mem.AddField("OBSERV", ftMemo);
    mem.Open();
    mem.Append();
    mem.FieldByName("OBSERV").SetAsString("texto longo");
    mem.Post();
    TKORVELUpdateSQL upd(&conn);
    upd.SetDataSet(&mem);
    upd.InsertSQL().Add("INSERT INTO T_ORC (OBSERV) VALUES (:OBSERV)");
    // The flag chooses the binding: true turns the memo into a plain string parameter, false keeps
    // it a memo. The same query is bound twice, so the second call must also undo the type set by
    // the first.
    upd.SetParams(ukInsert, true);
    EXPECT_EQ(upd.GetQuery(ukInsert).ParamByName("OBSERV").DataType(), ftString);
    upd.SetParams(ukInsert, false);
    EXPECT_EQ(upd.GetQuery(ukInsert).ParamByName("OBSERV").DataType(), ftMemo);
    EXPECT_EQ(upd.GetQuery(ukInsert).ParamByName("OBSERV").AsString(), "texto longo");
}

TEST_F(UpdateSQL, ConnectionDataModule) {
    TdmGeral dm;
    EXPECT_THROW(
        {
            try {
                // Type 0 is Oracle and 1 is PostgreSQL; any other value is refused before a
                // connection is opened.
                dm.ConectaBanco(2, "srv", "orcl", "u", "p");
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Parâmetro pTipoBanco inválido.");
                // Rethrown so that EXPECT_THROW sees the exception after its text has been
                // checked.
                throw;
            }
        },
        Exception);
    EXPECT_FALSE(dm.Db.Connected());
    EXPECT_ANY_THROW(dm.ConectaBanco(0, "srv", "orcl", "u", "p")); // no Oracle driver here
    // The server string is built before the attempt to connect, with port 1521 added, so it can be
    // checked although the connection fails.
    EXPECT_EQ(dm.Db.Server(), "srv:1521:orcl");

    // Each server session has its own process id, so a changed id proves that the second call
    // really reconnected instead of keeping the open session.
    auto pid = [&] {
        TDbQuery q(&dm.Db);
        q.SQL().Add("SELECT pg_backend_pid() AS P");
        q.Open();
        return q.FieldByName("P").AsInteger();
    };
    dm.ConectaBanco(1, db.Host() + ":" + db.Port(), db.Name(), db.User(), "");
    int first = pid();
    dm.ConectaBanco(1, db.Host() + ":" + db.Port(), db.Name(), db.User(), "");
    EXPECT_NE(pid(), first);
    EXPECT_EQ(dm.Db.ProviderName(), "PostgreSQL");
}

} // namespace
