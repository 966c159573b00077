#include "platform/db/OdbcDriver.h"
#include "platform/db/TDbStoredProc.h"

#include <gtest/gtest.h>

namespace {

// $n becomes an ODBC marker only where it is a parameter; the marker list says which value each one takes.
TEST(OdbcMarkers, ParametersOutsideQuotesCommentsAndBodiesOnly) {
    struct TCaso {
        const char* sql;
        const char* texto;
        std::vector<int> marcadores;
    };
    const TCaso casos[] = {
        {"SELECT $1, $2, $1", "SELECT ?, ?, ?", {0, 1, 0}},
        {"SELECT '$1', 'it''s $2', \"$3\" FROM T WHERE A = $4",
         "SELECT '$1', 'it''s $2', \"$3\" FROM T WHERE A = ?",
         {3}},
        {"SELECT $1 -- $2\n/* $3 */ + $4", "SELECT ? -- $2\n/* $3 */ + ?", {0, 3}},
        {"DO $$ BEGIN PERFORM $1; END $$; SELECT $corpo$ $2 $corpo$, $3",
         "DO $$ BEGIN PERFORM $1; END $$; SELECT $corpo$ $2 $corpo$, ?",
         {2}},
        {"SELECT x$1, $10", "SELECT x$1, ?", {9}},
    };
    for (const TCaso& c : casos) {
        const TOdbcStatement st = OdbcMarkers(c.sql);
        EXPECT_EQ(st.Text, c.texto) << c.sql;
        EXPECT_EQ(st.Markers, c.marcadores) << c.sql;
        ASSERT_EQ(st.Places.size(), st.Markers.size()) << c.sql;
        for (size_t p : st.Places)
            EXPECT_EQ(st.Text[p], '?') << c.sql;
    }
}

// Each kind of session takes a call in its own form: PostgreSQL's query through libpq, the call escape through
// ODBC with a function's result in front, and on Oracle the output parameters among the markers; the texts as the
// ODBC driver sends them.
TEST(StoredProcCallText, EachSessionKindTakesItsOwnForm) {
    using K = TDbSessionKind;
    struct TCaso {
        K kind;
        std::vector<TParamType> dirs;
        const char* texto;
        std::vector<int> params;
    };
    const std::vector<TParamType> misto{ptInput, ptOutput, ptInputOutput, ptResult, ptInput};
    const TCaso casos[] = {
        {K::PostgreSQL, misto, "SELECT * FROM kv.F(?, ?, ?)", {0, 2, 4}},
        {K::PostgreSQLOdbc, misto, "{? = call kv.F(?, ?, ?)}", {3, 0, 2, 4}},
        {K::PostgreSQLOdbc, {ptInput, ptOutput}, "{call kv.F(?)}", {0}},
        {K::OracleOdbc, misto, "{? = call kv.F(?, ?, ?, ?)}", {3, 0, 1, 2, 4}},
        {K::OracleOdbc, {ptInput, ptOutput}, "{call kv.F(?, ?)}", {0, 1}},
        {K::OracleOdbc, {}, "{call kv.F()}", {}},
        {K::PostgreSQL, {}, "SELECT * FROM kv.F()", {}},
        {K::PostgreSQL, {ptResult}, "SELECT * FROM kv.F()", {}},
    };
    for (const TCaso& c : casos) {
        const TDbCallText call = StoredProcCallText(c.kind, "kv.F", c.dirs);
        EXPECT_EQ(OdbcMarkers(call.Text).Text, c.texto);
        EXPECT_EQ(call.Params, c.params) << c.texto;
        // The markers are $1, $2, ... in the order of Params.
        std::vector<int> ordem(c.params.size());
        for (size_t i = 0; i < ordem.size(); ++i)
            ordem[i] = static_cast<int>(i);
        EXPECT_EQ(OdbcMarkers(call.Text).Markers, ordem) << c.texto;
    }
    for (const char* nome : {"F(1); DROP TABLE X; --", "", "kv.", "1F", "F G", "F\"?"})
        EXPECT_THROW(StoredProcCallText(K::OracleOdbc, nome, {}), EDbError) << nome;
}

// No value of the settings can add a keyword of its own to the connection string.
TEST(OdbcConnectionString, ValuesThatCouldEndTheirKeywordAreBraced) {
    TDbOpenSettings s;
    s.OdbcDriver = "Driver Oracle";
    s.Server = "servidor:1521:XE";
    s.User = "korvel";
    s.Password = "a;DSN=outra};b";
    EXPECT_EQ(OdbcConnectionString(s, TOdbcServerKind::Oracle),
              "DRIVER=Driver Oracle;DBQ=servidor:1521/XE;UID=korvel;PWD={a;DSN=outra}};b};");

    TDbOpenSettings p;
    p.Dsn = "LOJA";
    p.Server = "/tmp/sock:5433";
    p.Database = "korvel";
    p.User = " espaco";
    p.KeepAlives = false;
    const std::string cs = OdbcConnectionString(p, TOdbcServerKind::PostgreSQL);
    EXPECT_EQ(cs.rfind("DSN=LOJA;Servername=/tmp/sock;Port=5433;Database=korvel;", 0), 0u) << cs;
    EXPECT_NE(cs.find("UID={ espaco};"), std::string::npos) << cs;
    EXPECT_EQ(cs.find("PWD="), std::string::npos) << cs;
    EXPECT_EQ(cs.find("Keepalive"), std::string::npos) << cs;
}

} // namespace
