/*
 * Runs TDbDataSet against a PostgreSQL test database, from opening and reopening to cached edits.
 * The fixture creates a table of orders and one of their items for each test, and the tests open
 * queries on them through one connection. Several tests compare a value read while browsing with
 * the same value after the row was edited, since the dataset fetches values from the kept result
 * only when a row is used.
 */
#include "platform/data/TDbDataSet.h"

#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DbDataSet : public ::testing::Test {
protected:
    // Three orders and three items: 001/1 has items a and b, 001/2 has c, and 002/1 has none. The
    // row counts and nulls expected below follow from this.
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        for (const char* sql :
             {"CREATE TABLE T_PED (CODFIL VARCHAR(3), NUMPED INTEGER, VALOR NUMERIC(15,2), OBS TEXT)",
              "CREATE TABLE T_ITE (CODFIL VARCHAR(3), NUMPED INTEGER, SEQ INTEGER, DESCR VARCHAR(20))",
              "INSERT INTO T_PED VALUES ('001', 1, 10.5, NULL), ('001', 2, 20, 'x'), ('002', 1, 30, NULL)",
              "INSERT INTO T_ITE VALUES ('001', 1, 1, 'a'), ('001', 1, 2, 'b'), ('001', 2, 1, 'c')"}) {
            conn.ExecSQL(sql);
        }
    }
    // Declared before the connection, so it is destroyed after it: the connection closes while the
    // database object still exists.
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

TEST_F(DbDataSet, OpensWithParametersAndReopensWithNewSql) {
    TDbDataSet ds(&conn);
    // Added before the first opening, so it takes index 0 and the query's columns follow it.
    ds.AddField("DOBRO", ftInteger, 0, fkCalculated);
    ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("DOBRO").SetAsInteger(2 * d.FieldByName("NUMPED").AsInteger()); };
    ds.SQL().Add("SELECT CODFIL, NUMPED, VALOR, OBS FROM T_PED WHERE CODFIL = :CODFIL ORDER BY NUMPED");
    ds.ParamByName("CODFIL").SetAsString("001");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.FieldByName("valor").AsCurrency(), Currency(10.5));
    EXPECT_TRUE(ds.FieldByName("OBS").IsNull());
    ds.Close();
    ds.SQL().Clear();
    // The column names differ from the last opening, so the fields made for the old query are
    // replaced: VALOR is gone, and the order is now DOBRO 0, N 1, NUMPED 2.
    ds.SQL().Add("SELECT NUMPED AS N, NUMPED FROM T_PED WHERE CODFIL = :CODFIL");
    ds.ParamByName("CODFIL").SetAsString("002");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("N").AsInteger(), 1);
    EXPECT_EQ(ds.FindField("VALOR"), nullptr);
    // The calculated field stays and is found with the new columns.
    EXPECT_EQ(ds.FieldCount(), 3);
    EXPECT_EQ(ds.FieldByName("dobro").AsInteger(), 2);
    EXPECT_EQ(ds.FieldByName("numped").Index(), 2);
}

TEST_F(DbDataSet, AutoPreparedReopeningUsesOneStatementPerSession) {
    TDbDataSet ds(&conn);
    ds.SetAutoPrepare(true);
    ds.SQL().Add("SELECT NUMPED, VALOR FROM T_PED WHERE CODFIL = :CODFIL ORDER BY NUMPED");
    // Two orders, one and none: an empty result opens as well.
    for (const auto& [filial, linhas] : {std::pair{"001", 2}, std::pair{"002", 1}, std::pair{"003", 0}}) {
        ds.Close();
        ds.ParamByName("CODFIL").SetAsString(filial);
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), linhas) << filial;
    }
    TDbDataSet n(&conn);
    // The view lists the statements prepared in the current session, so it is read over the same
    // connection. A count of 1 means that the three openings shared one statement.
    n.SQL().Add("SELECT COUNT(*) AS N FROM pg_prepared_statements");
    n.Open();
    EXPECT_EQ(n.FieldByName("N").AsInteger(), 1);
}

TEST_F(DbDataSet, DetailFollowsItsMaster) {
    TDbDataSet master(&conn);
    master.SQL().Add("SELECT CODFIL, NUMPED FROM T_PED WHERE CODFIL = '001' ORDER BY NUMPED");
    TDbDataSet detail(&conn);
    detail.SQL().Add("SELECT SEQ, DESCR FROM T_ITE WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED ORDER BY SEQ");
    // The detail is never opened by hand: the master's notices bind both parameters and open it.
    // Order 001/1 gives two items, and after Next order 001/2 gives one.
    detail.SetMasterSource(&master, "CODFIL;NUMPED");
    master.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("DESCR").AsString(), "c");
}

// The rows keep the values of their opening, read when each is first used: through another statement run on the
// same query, a field added after opening, an index, a search and a cached edit.
TEST_F(DbDataSet, RowsKeepTheValuesOfTheirOpening) {
    TDbDataSet ds(&conn);
    ds.SQL().Add("SELECT CODFIL, NUMPED, VALOR, OBS FROM T_PED ORDER BY CODFIL, NUMPED");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), Currency(10.5));
    // Runs on the query that filled the rows. They still show the old values, because the dataset
    // took the result away from the query at opening.
    ds.SQL().SetText("UPDATE T_PED SET VALOR = 0, OBS = 'mudou'");
    ds.ExecSQL();
    // Its index is 4, past the four columns mapped at opening, so it reads as null until written.
    ds.AddField("NOTA", ftString, 10);
    ds.SetCachedUpdates(true);
    // Ordered by the values of the opening, 10.5, 20 and 30, the last row is order 002/1; by the
    // updated table they would all be 0.
    ds.SetIndexFieldNames("VALOR");
    ds.Last();
    EXPECT_EQ(ds.FieldByName("CODFIL").AsString(), "002");
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), Currency(30));
    EXPECT_TRUE(ds.FieldByName("OBS").IsNull());
    EXPECT_TRUE(ds.FieldByName("NOTA").IsNull());
    ASSERT_TRUE(ds.Locate("CODFIL;NUMPED", {Variant("001"), Variant(2)}));
    EXPECT_EQ(ds.FieldByName("OBS").AsString(), "x");
    ds.Edit();
    ds.FieldByName("NOTA").SetAsString("n");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NOTA").AsString(), "n");
    // This row was first used after the UPDATE, and its old value is still the 20 fetched at
    // opening.
    EXPECT_EQ(ds.FieldByName("VALOR").OldValue().AsCurrency(), Currency(20));
    EXPECT_TRUE(ds.FieldByName("NOTA").OldValue().IsNull());
    // Two orders have number 1; the one found is the first in VALOR order, 001/1.
    EXPECT_EQ(ds.Lookup("NUMPED", {Variant(1)}, "VALOR").AsCurrency(), Currency(10.5));
}

TEST_F(DbDataSet, BrowsedValuesMatchTheRowAsEdited) {
    TDbDataSet ds(&conn);
    // One column for each kind of value: text, integer, decimal, large integer, double, boolean
    // and date. The join adds DESCR, index 8, filled just for order 001/1, the one order with an
    // item of SEQ 2.
    ds.SQL().Add("SELECT P.CODFIL, P.NUMPED, P.VALOR, P.OBS, CAST(P.NUMPED AS BIGINT) * 10000000000 AS GRANDE,"
                 " P.VALOR / 3.0E0 AS TERCO, P.OBS IS NULL AS SEMOBS, DATE '2026-03-01' + P.NUMPED AS DIA,"
                 " I.DESCR FROM T_PED P LEFT JOIN T_ITE I ON I.CODFIL = P.CODFIL AND I.NUMPED = P.NUMPED AND I.SEQ = 2"
                 " ORDER BY P.CODFIL, P.NUMPED");
    ds.SetCachedUpdates(true);
    ds.Open();
    // each value read alone while only browsed, then the whole row once it is edited
    std::vector<std::vector<Variant>> browsed;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        browsed.emplace_back();
        for (int i = 0; i < ds.FieldCount(); ++i)
            browsed.back().push_back(ds.Fields(i).Value());
    }
    ASSERT_EQ(browsed.size(), 3u);
    EXPECT_EQ(browsed[0][8].AsString(), "b");
    EXPECT_TRUE(browsed[1][8].IsNull());
    // The third row is order 002/1, so GRANDE is 1 times 10000000000, more than 32 bits hold.
    EXPECT_EQ(browsed[2][4].AsInt64(), 10000000000LL);
    int r = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++r) {
        ds.Edit();
        ds.FieldByName("OBS").SetAsString("editado");
        ds.Post();
        for (int i = 0; i < ds.FieldCount(); ++i) {
            SCOPED_TRACE(ds.Fields(i).FieldName() + " of row " + std::to_string(r));
            const Variant old = ds.Fields(i).OldValue();
            EXPECT_EQ(old.VarType(), browsed[r][i].VarType());
            EXPECT_EQ(old.Compare(browsed[r][i]), 0);
            // OBS was just changed, so only its old value can match the browsed one.
            if (&ds.Fields(i) != &ds.FieldByName("OBS")) {
                EXPECT_EQ(ds.Fields(i).Value().Compare(browsed[r][i]), 0);
            }
        }
        EXPECT_EQ(ds.FieldByName("OBS").AsString(), "editado");
    }
    // undone, the rows are as read; committed, an edit's old values are the committed ones
    ds.CancelUpdates();
    r = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++r)
        for (int i = 0; i < ds.FieldCount(); ++i)
            EXPECT_EQ(ds.Fields(i).Value().Compare(browsed[r][i]), 0) << ds.Fields(i).FieldName();
    ds.First();
    ds.Edit();
    ds.FieldByName("OBS").SetAsString("primeira");
    ds.Post();
    // Committing makes primeira the new starting point: the next old value and RevertRecord go
    // back to it, and not to the null first read.
    ds.CommitUpdates();
    ds.Edit();
    ds.FieldByName("OBS").SetAsString("segunda");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("OBS").OldValue().AsString(), "primeira");
    ds.RevertRecord();
    EXPECT_EQ(ds.FieldByName("OBS").AsString(), "primeira");
}

// A browsed row's values in one access match its fields, and the row reads as before once edited; an edit or insert
// in progress gives none.
TEST_F(DbDataSet, CurrentRowValuesOfABrowsedRow) {
    TDbDataSet ds(&conn);
    ds.SQL().Add("SELECT CODFIL, NUMPED, VALOR, OBS FROM T_PED ORDER BY CODFIL, NUMPED");
    ds.SetCachedUpdates(true);
    ds.Open();
    // Added after opening, it still has a place in the row's values, which must be as many as the
    // fields.
    ds.AddField("NOTA", ftString, 10);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // Points to a vector indexed by field, or is null when there is no settled row to show.
        const std::vector<Variant>* valores = ds.CurrentRowValues();
        ASSERT_NE(valores, nullptr);
        ASSERT_EQ(valores->size(), static_cast<size_t>(ds.FieldCount()));
        for (int i = 0; i < ds.FieldCount(); ++i) {
            EXPECT_EQ((*valores)[static_cast<size_t>(i)].VarType(), ds.Fields(i).Value().VarType());
            EXPECT_EQ((*valores)[static_cast<size_t>(i)].Compare(ds.Fields(i).Value()), 0) << ds.Fields(i).FieldName();
        }
    }
    ds.First();
    ds.Edit();
    ds.FieldByName("VALOR").SetAsFloat(99);
    EXPECT_EQ(ds.CurrentRowValues(), nullptr);
    ds.Post();
    // The change is cached, so the posted 99 and the original 10.5 are both at hand.
    EXPECT_EQ(ds.FieldByName("VALOR").OldValue().AsCurrency(), Currency(10.5));
    EXPECT_EQ((*ds.CurrentRowValues())[static_cast<size_t>(ds.FieldByName("VALOR").Index())].AsCurrency(),
              Currency(99));
    ds.Append();
    EXPECT_EQ(ds.CurrentRowValues(), nullptr);
    ds.Cancel();
}

} // namespace
