/*
 * Checks filter expressions from text to result: the constructor parses and rejects bad text, then
 * evaluation asks a callback for field values. Evaluate looks fields up by name, while EvaluateAt
 * uses positions in FieldNames(), and the same cases run through both so the two paths cannot
 * drift apart. Size limits are tested as well: long AND/OR chains must work, while nesting is
 * capped at 256 levels.
 */
#include "platform/data/FilterExpression.h"
#include "platform/data/TDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct Caso {
    const char* expr;
    bool expected;
};

TEST(FilterExpression, EvaluatesTheGrammar) {
    std::map<std::string, Variant> row{{"CODFIL", Variant("001")},
                                       {"SEQSAV", Variant(3)},
                                       {"NOMCLI", Variant("Maria")},
                                       {"OBS", Variant::Null()},
                                       {"VALOR", Variant(12.5)}};
    // Throws on an unknown name, so a misparsed identifier fails the test instead of reading as
    // NULL.
    auto field = [&](const std::string& n) {
        auto it = row.find(n);
        if (it == row.end())
            throw EDatabaseError("Campo '" + n + "' não encontrado");
        return it->second;
    };
    // Several cases put a keyword directly against a quote or parenthesis, as in '001'AND, so
    // tokens must end without a blank.
    const Caso casos[] = {
        {"CODFIL = '001'AND SEQSAV = 3", true},
        {"CODFIL='001'and SEQSAV<>3", false},
        {"(SEQSAV > 2)and not (SEQSAV >= 4)", true},
        {"SEQSAV < 3 OR NOMCLI = 'Maria'", true},
        {"NOT SEQSAV <= 3", false},
        {"OBS IS NULL", true},
        {"OBS is not null", false},
        {"NOMCLI IS NOT NULL AND OBS = ''", true},
        {"VALOR >= 12.5 AND VALOR < 13", true},
        {"NOMCLI = 'maria'", false},
        {"NOMCLI = 'O''Neil'", false},
        {"((CODFIL = '002') OR (CODFIL = '001')) AND SEQSAV = 3", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TFilterExpression(c.expr).Evaluate(field), c.expected) << c.expr;
    // The second argument makes text comparison ignore case; the same expression is false in the
    // table above.
    EXPECT_TRUE(TFilterExpression("NOMCLI = 'maria'").Evaluate(field, true));

    // By place: each name is listed once, and every case reads the same through the places.
    for (const auto& c : casos) {
        const TFilterExpression e(c.expr);
        std::vector<Variant> valores;
        // valores is filled in FieldNames() order, so the index given to EvaluateAt picks the
        // matching value.
        for (const std::string& n : e.FieldNames()) {
            EXPECT_EQ(std::count(e.FieldNames().begin(), e.FieldNames().end(), n), 1) << c.expr;
            valores.push_back(field(n));
        }
        EXPECT_EQ(e.EvaluateAt([&](size_t at, Variant&) -> const Variant& { return valores.at(at); }), c.expected)
            << c.expr;
    }
}

TEST(FilterExpression, RefusesMalformedText) {
    // No field callback is supplied, so the error must come from the constructor. "A = 1 B = 2"
    // covers text left over after a complete comparison.
    for (const char* bad : {"CODFIL = ", "(SEQSAV = 1", "CODFIL = '001", "SEQSAV 3", "A = 1 B = 2", "OBS IS 1",
                            "SEQSAV == 1", "SEQSAV => 1"})
        EXPECT_THROW(TFilterExpression{bad}, EDatabaseError) << bad;
}

TEST(FilterExpression, LongChainsRunAndDeepNestingIsRefused) {
    auto field = [](const std::string&) { return Variant(19999); };
    // With N = 19999 only the last of the 20000 terms is true, so the evaluation has to reach the
    // end of the chain.
    std::string chain = "N = 0";
    for (int i = 1; i < 20000; ++i)
        chain += " OR N = " + std::to_string(i);
    EXPECT_TRUE(TFilterExpression(chain).Evaluate(field));
    // The mirror case: N > 0 to N > 19998 hold and only the final N > 19999 fails.
    std::string ands = "N > 0";
    for (int i = 1; i < 20000; ++i)
        ands += " AND N > " + std::to_string(i);
    EXPECT_FALSE(TFilterExpression(ands).Evaluate(field));

    auto nested = [](int n, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += open;
        s += "N = 19999";
        for (int i = 0; i < n; ++i)
            s += close;
        return s;
    };
    EXPECT_TRUE(TFilterExpression(nested(256, "(", ")")).Evaluate(field));
    EXPECT_TRUE(TFilterExpression(nested(256, "NOT ", "")).Evaluate(field));
    // 257 is the first depth refused; 8000 must raise the same error rather than exhaust the
    // stack.
    for (const std::string& deep : {nested(8000, "(", ")"), nested(8000, "NOT ", ""), nested(257, "(", ")")}) {
        try {
            TFilterExpression f(deep);
            ADD_FAILURE() << "accepted " << deep.size() << " characters";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("mais de 256 níveis de parênteses ou NOT na posição "),
                      std::string::npos);
        }
    }
    try {
        // Positions count from 1: the prefix takes 10 characters, so the 257th parenthesis stands
        // at 10 + 257 = 267.
        TFilterExpression f("A = 1 AND " + nested(257, "(", ")"));
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("na posição 267 "), std::string::npos) << e.what();
    }
}

} // namespace
