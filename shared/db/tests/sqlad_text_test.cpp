/*
 * Checks the builder without a database: the queries and procedures have no connection, and the
 * tests look at their text and parameters directly. Lines pass from Add through the builder's list
 * to the query, where parameters appear and SetParam gives them type and value. The last test
 * covers the dialect fragments, which depend on a process-wide kind that the fixture resets after
 * each test. Nothing here is executed, so statements need not be valid for a server.
 */
#include "shared/db/KVUSQLAD.h"

#include <gtest/gtest.h>

namespace {

class SqlAddTest : public ::testing::Test {
protected:
    void TearDown() override { SetTipoBancoSQL(0); }
    TDbQuery q;
};

TEST_F(SqlAddTest, ListModeKeepsLinesUntilMoveToQuery) {
    // Old text is put in first so that the clearing done by the constructor can be seen.
    q.SQL().Add("SELECT OLD FROM DUAL");
    TSqlAdd sql(&q, true);
    EXPECT_EQ(q.SQL().Count(), 0); // the constructor clears the query
    sql.Add("SELECT :A AS A");
    sql.Add("  FROM DUAL", false);
    sql.Add(" WHERE X = %d AND Y = '%s'", true, {7, "z"});
    sql.Add(" AND %d", false, {"not a number"}); // not formatted, nothing raised
    EXPECT_EQ(q.SQL().Count(), 0);
    sql.MoveToQuery();
    // Of the four Add calls, the two with Inserir false leave no line behind, so two lines arrive.
    ASSERT_EQ(q.SQL().Count(), 2);
    EXPECT_EQ(q.SQL()[1], " WHERE X = 7 AND Y = 'z'");
    // The parameter exists because the moved text names it; nobody declared it.
    EXPECT_NE(q.FindParam("A"), nullptr);
    sql.Add("AND 1 = 1");
    // ClearSQL must empty the waiting list as well as the query; otherwise the MoveToQuery below
    // would bring "AND 1 = 1" back.
    sql.ClearSQL();
    EXPECT_EQ(q.SQL().Count(), 0);
    sql.MoveToQuery();
    EXPECT_EQ(q.SQL().Count(), 0);

    TSqlAdd direct(&q, false);
    direct.Add("SELECT 1");
    // Outside list mode Add writes straight into the query.
    EXPECT_EQ(q.SQL().Count(), 1);
    direct.MoveToQuery(); // out of list mode the lines are already there
    EXPECT_EQ(q.SQL().Count(), 1);
}

TEST_F(SqlAddTest, StoredProcedureBuilderRefusesLines) {
    TDbStoredProc sp;
    sp.SQL().Add("SELECT 1");
    TSqlAdd sql(&sp, "PROXIMOCODIGO");
    EXPECT_EQ(sp.StoredProcName(), "PROXIMOCODIGO");
    EXPECT_EQ(sp.SQL().Count(), 0);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto call : {+[](TSqlAdd& s) { s.Add("X"); }, +[](TSqlAdd& s) { s.MoveToQuery(); },
                      +[](TSqlAdd& s) { s.Clipbrd(true); }}) {
        try {
            call(sql);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Método não permitido para TUniStoredProc.");
        }
    }
    // A procedure has no text to take names from, so its parameters are declared first; SetParam
    // would skip a name that was not declared.
    sql.NewParamCurrencyIn("VALOR");
    sql.NewParamStringOut("CODIGO");
    sql.SetParam("VALOR", Currency::FromRaw(12345));
    EXPECT_EQ(sp.ParamByName("VALOR").AsCurrency(), Currency::FromRaw(12345));
    EXPECT_EQ(sp.ParamByName("CODIGO").ParamType(), ptOutput);
}

TEST_F(SqlAddTest, NewParamDeclaresTypeAndDirection) {
    TSqlAdd sql(&q, true);
    // Each row pairs a member function with the type and direction it must declare: seven types in
    // two directions, 14 rows.
    const struct {
        void (TSqlAdd::*make)(const std::string&);
        TFieldType type;
        TParamType dir;
    } cases[] = {
        {&TSqlAdd::NewParamStringIn, ftString, ptInput},     {&TSqlAdd::NewParamStringOut, ftString, ptOutput},
        {&TSqlAdd::NewParamIntegerIn, ftInteger, ptInput},   {&TSqlAdd::NewParamIntegerOut, ftInteger, ptOutput},
        {&TSqlAdd::NewParamFloatIn, ftFloat, ptInput},       {&TSqlAdd::NewParamFloatOut, ftFloat, ptOutput},
        {&TSqlAdd::NewParamCurrencyIn, ftCurrency, ptInput}, {&TSqlAdd::NewParamCurrencyOut, ftCurrency, ptOutput},
        {&TSqlAdd::NewParamBooleanIn, ftBoolean, ptInput},   {&TSqlAdd::NewParamBooleanOut, ftBoolean, ptOutput},
        {&TSqlAdd::NewParamDateIn, ftDate, ptInput},         {&TSqlAdd::NewParamDateOut, ftDate, ptOutput},
        {&TSqlAdd::NewParamDateTimeIn, ftDateTime, ptInput}, {&TSqlAdd::NewParamDateTimeOut, ftDateTime, ptOutput},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A fresh name for each row, P0 to P13, keeps a parameter from an earlier row from
        // answering for a later one.
        const std::string name = "P" + std::to_string(i++);
        (sql.*c.make)(name);
        const TDbParam& p = q.ParamByName(name);
        EXPECT_EQ(p.DataType(), c.type) << name;
        EXPECT_EQ(p.ParamType(), c.dir) << name;
        EXPECT_TRUE(p.IsNull());
    }
}

TEST_F(SqlAddTest, SetParamNullRules) {
    TSqlAdd sql(&q, true);
    sql.Add("SELECT :T, :I, :L, :C, :F1, :F2, :DT, :D, :B, :Z, :V");
    sql.MoveToQuery();
    sql.SetParam("T", "");
    sql.SetParam("I", 0, true);
    sql.SetParam("L", int64_t{3000000000});
    sql.SetParam("C", Currency(), true);
    // Rounded to 4 decimals, 0.00004 is 0.0000 and becomes NULL, while 0.00005 is 0.0001 and
    // stays. The stored text is "5e-05", so the value itself is not rounded.
    sql.SetParam("F1", 0.00004, true);
    sql.SetParam("F2", 0.00005, true);
    sql.SetParam("DT", TDateTime(0), true);
    sql.SetParam("D", TDate(EncodeDate(2024, 1, 31)), true);
    sql.SetParam("B", false);
    sql.SetParam("Z", 0); // zero without pAnulaZero is a value
    sql.SetParam("AUSENTE", 1);
    sql.SetParam("AUSENTE", std::string("x"));

    const struct {
        const char* name;
        TFieldType type;
        bool null;
        const char* raw;
    } expected[] = {
        {"T", ftString, true, ""},    {"I", ftInteger, true, ""},         {"L", ftLargeint, false, "3000000000"},
        {"C", ftCurrency, true, ""},  {"F1", ftFloat, true, ""},          {"F2", ftFloat, false, "5e-05"},
        {"DT", ftDateTime, true, ""}, {"D", ftDate, false, "2024-01-31"}, {"B", ftBoolean, false, "false"},
        {"Z", ftInteger, false, "0"},
    };
    for (const auto& e : expected) {
        const TDbParam& p = q.ParamByName(e.name);
        // A NULL parameter still carries the type of the overload that set it, as with the empty
        // T, which is ftString.
        EXPECT_EQ(p.DataType(), e.type) << e.name;
        EXPECT_EQ(p.IsNull(), e.null) << e.name;
        EXPECT_EQ(p.Raw(), e.raw) << e.name;
    }
    // The statement names 11 parameters. The two calls for AUSENTE added none, and V is still
    // counted although it has no value yet.
    EXPECT_EQ(q.Params().Count(), 11);

    // Variants go to the overload of their type; a double variant leaves the parameter alone.
    sql.SetParam("V", Variant(int64_t{5000000000}));
    EXPECT_EQ(q.ParamByName("V").DataType(), ftLargeint);
    sql.SetParam("V", Variant(1.5));
    // The number from the previous call is still there, which shows that the double neither
    // replaced nor cleared it.
    EXPECT_EQ(q.ParamByName("V").Raw(), "5000000000");
    sql.SetParam("V", Variant(std::string("")));
    EXPECT_TRUE(q.ParamByName("V").IsNull());
    // pAnulaZero is passed on to the Currency overload, so a zero inside a variant becomes NULL
    // too.
    sql.SetParam("V", Variant(Currency()), true);
    EXPECT_EQ(q.ParamByName("V").DataType(), ftCurrency);
    EXPECT_TRUE(q.ParamByName("V").IsNull());

    // Clearing removes values but keeps types: L held 3000000000 and remains ftLargeint.
    sql.ClearValueParam();
    EXPECT_TRUE(q.ParamByName("L").IsNull());
    EXPECT_EQ(q.ParamByName("L").DataType(), ftLargeint);
}

TEST_F(SqlAddTest, DialectFragmentsByKind) {
    const struct {
        int kind;
        const char* expressao;
        const char* numerico;
        const char* rownum;
    } cases[] = {
        {0, "DECLARE v varchar2(254); BEGIN v:= Agora(); END;", "NUMBER", "ROWNUM"},
        {1, "select Agora();", "NUMERIC", "nextval('sqrownumtemp7')"},
        {2, "", "", ""},
    };
    // Kind 2 stands for a kind with no dialect, which gives empty fragments instead of an error.
    // The number 7 goes into the PostgreSQL sequence name, while Oracle's ROWNUM ignores it.
    for (const auto& c : cases) {
        SetTipoBancoSQL(c.kind);
        EXPECT_EQ(GetTipoBancoSQL(), c.kind);
        EXPECT_EQ(SqlExpressaoBanco("Agora()"), c.expressao);
        EXPECT_EQ(SqlTipoNumerico(), c.numerico);
        EXPECT_EQ(SqlRownum(7), c.rownum);
    }
    // Other kinds prepare no sequence and touch no connection.
    TDbConnection closed;
    SetTipoBancoSQL(0);
    // This connection was never opened, so sending it a statement would fail; 0 comes back without
    // one.
    EXPECT_EQ(CriaSequenciaRownum(closed), 0);
    EXPECT_NO_THROW(RemoveSequenciaRownum(3, closed));
    // The forms that take the kind ignore the process-wide one.
    EXPECT_EQ(SqlRownum(1, 7), "nextval('sqrownumtemp7')");
    // The process-wide kind is now the opposite of the argument, so a form that read it by mistake
    // would return the sequence call.
    SetTipoBancoSQL(1);
    EXPECT_EQ(SqlRownum(0, 7), "ROWNUM");
    EXPECT_EQ(CriaSequenciaRownum(0, closed), 0);
    EXPECT_NO_THROW(RemoveSequenciaRownum(0, 3, closed));
    // The forms with their own kind must not write the shared one either.
    EXPECT_EQ(GetTipoBancoSQL(), 1);
}

} // namespace
