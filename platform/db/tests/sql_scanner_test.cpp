/*
 * Checks how SQL text is scanned and how the parameters found in it behave, with no server: the
 * queries are built on a null connection. Quotes, dollar quotes and comments must hide colons and
 * semicolons from the parser and the script splitter alike. Names found outside them become $1, $2
 * and so on, and the last two tests follow such names into TDbParams and TDbQuery, where they are
 * matched in any case and keep their values over a rebuild.
 */
#include "platform/db/SqlScanner.h"
#include "platform/db/TDbParam.h"
#include "platform/db/TDbQuery.h"

#include <gtest/gtest.h>

namespace {

// Input, expected text and expected names; names[0] belongs to $1, names[1] to $2, in order of
// first appearance.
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
    // Seven semicolons would suggest more pieces, but those in the function body, the quoted text
    // and the comment do not split, and the blank statement between the last two is dropped. The
    // final statement needs no semicolon.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], "CREATE TABLE A (X INT)");
    EXPECT_EQ(parts[1], "INSERT INTO A VALUES (1)");
    // A comment after a semicolon goes to the statement that follows it.
    EXPECT_EQ(parts[2], "-- one; two\nCREATE FUNCTION F() RETURNS INT AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql");
    EXPECT_EQ(parts[3], "SELECT ';'");
    EXPECT_EQ(parts[4], "SELECT 2");
}

TEST(LeadingWords, PastSpacesAndCommentsUpperCased) {
    // At most two words are asked for, and the scan stops at the first thing that is not a word:
    // "SELECT 1/0" gives one word, and an opening parenthesis gives none.
    const std::pair<const char*, const char*> casos[] = {
        {"begin", "BEGIN"},
        {"-- first\r\n  /* a; b */ Rollback\tTo SAVEPOINT x", "ROLLBACK TO"},
        {"commit and chain", "COMMIT AND"},
        {"end;", "END"},
        {"SELECT 1/0", "SELECT"},
        {"(SELECT 1)", ""},
        {"/* never closed", ""},
    };
    for (const auto& [texto, palavras] : casos)
        EXPECT_EQ(LeadingWords(texto, 2), palavras) << texto;
}

TEST(TDbParams, FindsByNameInAnyCaseAndKeepsValuesOverARebuild) {
    TDbParams params;
    params.CreateParam(ftInteger, "Codfil", ptInput).SetAsInteger(1);
    params.CreateParam(ftInteger, "CODFIL", ptInput).SetAsInteger(2);
    params.CreateParam(ftString, "numped", ptInput).SetAsString("00000001");
    // the first of a name is the one found
    ASSERT_NE(params.FindParam("codfil"), nullptr);
    EXPECT_EQ(params.FindParam("codfil")->AsInteger(), 1);
    EXPECT_EQ(params.FindParam("NUMPED")->AsString(), "00000001");
    // The whole name must match: neither a shorter nor a longer one is found.
    EXPECT_EQ(params.FindParam("NUMPE"), nullptr);
    EXPECT_EQ(params.FindParam("codfil_"), nullptr);

    // Values follow their names, not their positions: numped moves from index 2 to 0. The second
    // CODFIL, with value 2, is dropped, and the new name starts null.
    params.Rebuild({"NUMPED", "codfil", "NOVO"});
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params[0].AsString(), "00000001");
    EXPECT_EQ(params[1].AsInteger(), 1);
    EXPECT_TRUE(params[2].IsNull());
    // Addresses are compared, so a lookup still pointing at the old positions would fail.
    EXPECT_EQ(params.FindParam("novo"), &params[2]);
    EXPECT_EQ(params.FindParam("Codfil"), &params[1]);
    params.Clear();
    EXPECT_EQ(params.FindParam("codfil"), nullptr);
}

TEST(TDbQuery, TextsParsedAgainOnlyWhenTheyChange) {
    TDbQuery a(nullptr), b(nullptr);
    // Both queries hold the same text, yet a value set in one must not appear in the other. The
    // quoted ':C' is no parameter, hence the count of two.
    a.SQL().Add("SELECT :A, :b FROM T WHERE C = ':C'");
    b.SQL().Add("SELECT :A, :b FROM T WHERE C = ':C'");
    a.ParamByName("a").SetAsInteger(7);
    ASSERT_EQ(b.Params().Count(), 2);
    EXPECT_TRUE(b.ParamByName("A").IsNull());
    EXPECT_EQ(a.ParamByName("A").AsInteger(), 7);
    b.SQL().Clear();
    b.SQL().Add("SELECT :D");
    ASSERT_EQ(b.Params().Count(), 1);
    EXPECT_NE(b.FindParam("d"), nullptr);
    EXPECT_EQ(b.FindParam("b"), nullptr);
    EXPECT_EQ(a.Params().Count(), 2);
}

} // namespace
