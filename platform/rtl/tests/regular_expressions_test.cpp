/*
 * Checks pattern matching over UTF-8 text: where matches lie, how case and empty matches behave,
 * and that a malformed pattern throws on construction.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/RegularExpressions.h"

#include <gtest/gtest.h>

namespace {

TEST(RegularExpressions, MatchesWithByteOffsetsInUtf8Text) {
    const TRegEx re(R"(:[\w\d]+)");
    const std::string texto = "SELECT 'ção' FROM T WHERE A = :str_a AND B = :int_1b:c";
    const auto m = re.Matches(texto);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].Value, ":str_a");
    // Index counts bytes: the two accented letters before this match take two bytes each, so a
    // character index would be two short.
    EXPECT_EQ(texto.substr(m[0].Index, m[0].Length), ":str_a");
    EXPECT_EQ(m[1].Value, ":int_1b");
    EXPECT_EQ(m[2].Value, ":c");
    // \w is ASCII: an accented letter ends a name.
    EXPECT_EQ(re.Matches(":açaí")[0].Value, ":a");
    EXPECT_TRUE(re.Matches("sem nada").empty());
}

TEST(RegularExpressions, CaseAndEmptyMatchesAndBadPatterns) {
    EXPECT_TRUE(TRegEx("opcional", true).IsMatch("/*<OPCIONAL>*/"));
    EXPECT_FALSE(TRegEx("opcional").IsMatch("/*<OPCIONAL>*/"));
    // An empty match steps over one whole character.
    EXPECT_EQ(TRegEx("x*").Matches("aé").size(), 3u);
    EXPECT_THROW(TRegEx("(abc"), Exception);
}

} // namespace
