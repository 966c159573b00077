/*
 * Checks three small helper headers: blank-text and absolute-amount functions, a wrapper that runs
 * a closing step whatever happens, and one that puts a prefix before an error's text.
 */
#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/RunWith.h"
#include "platform/rtl/TrimView.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SmallHelpers, BlankTextAndAbsoluteAmount) {
    // Control characters count as blank too, not just spaces, tabs and line ends.
    for (const char* s : {"", " ", "\t\r\n", "  \x01 "})
        EXPECT_TRUE(IsBlank(s)) << '[' << s << ']';
    for (const char* s : {"a", " 0 ", "\tç"})
        EXPECT_FALSE(IsBlank(s)) << '[' << s << ']';
    static_assert(Abs(Currency(-3)) == Currency(3));
    EXPECT_EQ(Abs(Currency::FromRaw(-12345)), Currency::FromRaw(12345));
    EXPECT_EQ(Abs(Currency::FromRaw(12345)), Currency::FromRaw(12345));
    EXPECT_EQ(Abs(Currency()), Currency());
}

TEST(SmallHelpers, ComFimRunsTheEndAlsoOnFailure) {
    int fins = 0;
    ComFim([] {}, [&] { ++fins; });
    EXPECT_EQ(fins, 1);
    // The closing step runs and the original exception still reaches the caller with its type.
    EXPECT_THROW(ComFim([] { throw std::runtime_error("falhou"); }, [&] { ++fins; }), std::runtime_error);
    EXPECT_EQ(fins, 2);
}

TEST(SmallHelpers, ComPrefixoPutsThePrefixBeforeTheCause) {
    EXPECT_EQ(ComPrefixo("Erro ao gerar", [] { return 7; }), 7);
    try {
        // Any std::runtime_error comes out as Exception, with prefix and cause on separate lines.
        ComPrefixo("Erro ao gerar", [] { throw std::runtime_error("sem dados"); });
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Erro ao gerar\r\nsem dados");
    }
}
