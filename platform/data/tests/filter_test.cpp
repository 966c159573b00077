#include "platform/data/FilterExpression.h"
#include "platform/data/TDataSet.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Caso {
    const char* expr;
    bool expected;
};

TEST(FilterExpression, EvaluatesTheGrammar) {
    std::map<std::string, Variant> row{{"CODFIL", Variant("001")}, {"SEQSAV", Variant(3)},
                                       {"NOMCLI", Variant("Maria")}, {"OBS", Variant::Null()},
                                       {"VALOR", Variant(12.5)}};
    auto field = [&](const std::string& n) {
        auto it = row.find(n);
        if (it == row.end())
            throw EDatabaseError("Campo '" + n + "' não encontrado");
        return it->second;
    };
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
    EXPECT_TRUE(TFilterExpression("NOMCLI = 'maria'").Evaluate(field, true));
}

TEST(FilterExpression, RefusesMalformedText) {
    for (const char* bad : {"CODFIL = ", "(SEQSAV = 1", "CODFIL = '001", "SEQSAV 3", "A = 1 B = 2", "OBS IS 1"})
        EXPECT_THROW(TFilterExpression{bad}, EDatabaseError) << bad;
}

} // namespace
