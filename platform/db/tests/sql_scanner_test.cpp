#include "platform/db/SqlScanner.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* sql;
    const char* text;
    std::vector<std::string> names;
};

TEST(ParseSqlParams, FindsNamesOnlyOutsideQuotesAndComments) {
    const ParseCase cases[] = {
        {"SELECT :A, :b FROM DUAL", "SELECT $1, $2 FROM DUAL", {"A", "b"}},
        // a repeated name, in any case, is one parameter
        {"WHERE X = :CODFIL OR Y = :codfil", "WHERE X = $1 OR Y = $1", {"CODFIL"}},
        {"SELECT ':A' || :B", "SELECT ':A' || $1", {"B"}},
        {"SELECT 'it''s :A' , :B", "SELECT 'it''s :A' , $1", {"B"}},
        {"SELECT \":A\" FROM T", "SELECT \":A\" FROM T", {}},
        {"SELECT 1 -- :A\n, :B", "SELECT 1 -- :A\n, $1", {"B"}},
        {"SELECT /* :A /* :N */ :C */ :B", "SELECT /* :A /* :N */ :C */ $1", {"B"}},
        {"SELECT X::numeric, :B::text", "SELECT X::numeric, $1::text", {"B"}},
        {"BEGIN v:= :X; END;", "BEGIN v:= $1; END;", {"X"}},
        {"SELECT $$ :A $$, $f$ ';' :B $f$, :C", "SELECT $$ :A $$, $f$ ';' :B $f$, $1", {"C"}},
        {"SELECT E'\\' :A', :B", "SELECT E'\\' :A', $1", {"B"}},
        {"SELECT :1, :_X2", "SELECT $1, $2", {"1", "_X2"}},
        {"SELECT ': ' , a : b", "SELECT ': ' , a : b", {}},
        {"SELECT 'open :A", "SELECT 'open :A", {}},
        {"SELECT :AÇÃO", "SELECT $1", {"AÇÃO"}},
        // a placeholder never joins the name or '$' before it
        {"SELECT a:A, $:B, $$ :C $$", "SELECT a $1, $ $2, $$ :C $$", {"A", "B"}},
        // after the parameter :E the quote opens a plain text, where a backslash escapes nothing
        {"SELECT :E'\\', :F", "SELECT $1'\\', $2", {"E", "F"}},
    };
    for (const auto& c : cases) {
        const TParsedSql p = ParseSqlParams(c.sql);
        EXPECT_EQ(p.Text, c.text) << c.sql;
        EXPECT_EQ(p.Names, c.names) << c.sql;
    }
}

TEST(SplitSqlScript, SplitsAtSemicolonsOutsideQuotesAndBodies) {
    const auto parts =
        SplitSqlScript("CREATE TABLE A (X INT);\n"
                       "INSERT INTO A VALUES (1); -- one; two\n"
                       "CREATE FUNCTION F() RETURNS INT AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\n"
                       "SELECT ';' ;  ;\n"
                       "SELECT 2");
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], "CREATE TABLE A (X INT)");
    EXPECT_EQ(parts[1], "INSERT INTO A VALUES (1)");
    EXPECT_EQ(parts[2], "-- one; two\nCREATE FUNCTION F() RETURNS INT AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql");
    EXPECT_EQ(parts[3], "SELECT ';'");
    EXPECT_EQ(parts[4], "SELECT 2");
}

} // namespace
