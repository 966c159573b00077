#include "platform/db/OdbcDriver.h"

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
