/*
 * Pins down Currency as a 64-bit count of ten-thousandths, where a raw 15000 is 1.5. The tests go
 * from rounding a double on entry through arithmetic, failures and printing to Round with a named
 * mode. They share no state. Most compare raw values, so that an error of one ten-thousandth
 * shows.
 */
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <sstream>

// The last two cases sit just beside a half: 2.00004999 is 20000.4999 ten-thousandths and stays at
// 20000, while -2.00005001 is past the half and moves away from zero to -20001.
TEST(Currency, FromDoubleRoundsToFourDecimals) {
    struct Case {
        double in;
        int64_t raw;
    } cases[] = {
        {1.5, 15000}, {123.45678, 1234568}, {-1.23456, -12346}, {0.3, 3000}, {2.00004999, 20000}, {-2.00005001, -20001},
    };
    for (auto c : cases)
        EXPECT_EQ(Currency(c.in).Raw(), c.raw) << c.in;
}

TEST(Currency, ArithmeticIsExact) {
    Currency a = 0.1, b = 0.2;
    // In raw terms this is 1000 + 2000 = 3000; the same sum in doubles is not equal to 0.3.
    EXPECT_EQ(a + b, Currency(0.3));
    EXPECT_EQ((Currency(10) - Currency(0.0001)).Raw(), 99999);
    // 1.2345 × 2.5 = 3.08625 → half to even at the 4th decimal → 3.0862
    EXPECT_EQ((Currency(1.2345) * Currency(2.5)).Raw(), 30862);
    // The product is 3.08875, again a half, but here the even neighbour lies above: 30887.5
    // becomes 30888.
    EXPECT_EQ((Currency(1.2355) * Currency(2.5)).Raw(), 30888);
    EXPECT_EQ((Currency(10) / Currency(3)).Raw(), 33333);
    EXPECT_EQ((Currency(-10) / Currency(3)).Raw(), -33333);
    EXPECT_EQ((Currency(2) * 3).Raw(), 60000);
    EXPECT_EQ(Currency(7.9999).Trunc(), 7);
    // Cuts toward zero; rounding down would give -8.
    EXPECT_EQ(Currency(-7.9999).Trunc(), -7);
    EXPECT_TRUE(Currency(1) > 0);
    EXPECT_TRUE(Currency(-0.0001) < 0);
}

TEST(Currency, Failures) {
    EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
    EXPECT_THROW(Currency(1e300), EOverflow);
    // The raw maximum cannot be doubled within 64 bits, and the multiplication has to raise
    // instead of wrapping.
    EXPECT_THROW(Currency::FromRaw(INT64_MAX) * Currency(2), EOverflow);
}

TEST(Currency, StreamsWithFourDecimals) {
    std::ostringstream os;
    // Raw 5 needs its zeros filled in, and INT64_MIN has no positive counterpart in 64 bits, so
    // printing it by plain negation would overflow.
    os << Currency(-12.34) << " " << Currency::FromRaw(5) << " " << Currency::FromRaw(INT64_MIN);
    EXPECT_EQ(os.str(), "-12.3400 0.0005 -922337203685477.5808");
}

TEST(Currency, RoundsByItsNamedMode) {
    using enum RoundingMode;
    // With two decimals the step is 100 raw units, so 23450 lies halfway between 23400 and 23500
    // and the mode decides. With -1 decimals the step is 100000, so 150000 is a half as well. Six
    // decimals are finer than the type holds and change nothing; at -30 the step exceeds the whole
    // range and cutting leaves 0.
    struct Caso {
        int64_t raw;
        int decimals;
        RoundingMode mode;
        int64_t expected;
    } const casos[] = {
        // halves, both signs, each mode
        {23450, 2, HalfTowardPositive, 23500},
        {-23450, 2, HalfTowardPositive, -23400},
        {23450, 2, HalfEven, 23400},
        {23550, 2, HalfEven, 23600},
        {-23450, 2, HalfEven, -23400},
        {23450, 2, TowardZero, 23400},
        {-23499, 2, TowardZero, -23400},
        // off the half every rounding mode goes to the nearer neighbour
        {23451, 2, HalfTowardPositive, 23500},
        {-23451, 2, HalfTowardPositive, -23500},
        {-23449, 2, HalfEven, -23400},
        // an amount of millions keeps its half
        {10000000650, 2, HalfTowardPositive, 10000000700},
        // whole units, tens, and places the value already has
        {25000, 0, HalfTowardPositive, 30000},
        {-25000, 0, HalfTowardPositive, -20000},
        {-5000, 0, HalfTowardPositive, 0},
        {150000, -1, HalfTowardPositive, 200000},
        {12345, 4, TowardZero, 12345},
        {12345, 6, HalfEven, 12345},
        {INT64_MAX, -30, TowardZero, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Currency::FromRaw(c.raw).Round(c.decimals, c.mode), Currency::FromRaw(c.expected))
            << c.raw << " @" << c.decimals << " mode " << static_cast<int>(c.mode);
    // The maximum ends in 5807, above half of the 10000 step, so the nearest whole unit lies past
    // the range.
    EXPECT_THROW(Currency::FromRaw(INT64_MAX).Round(0, HalfTowardPositive), EOverflow);
}
