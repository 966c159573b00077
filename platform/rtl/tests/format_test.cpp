/*
 * Pins the exact text that the number formatting and parsing functions give when the comma is the
 * decimal separator and the dot groups thousands. Values go through masks, general form, fixed
 * styles and printf-like patterns, and text comes back through the StrTo functions, which must
 * throw EConvertError on bad input unless a Def variant supplies a fallback. Expected strings
 * depend on the global FormatSettings, which the tests read but leave unchanged.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

// Halves round away from zero on the decimal digits, not on the binary value: 1.005 is stored
// slightly below 1.005 and must still give 1,01. A result that rounds to zero loses its sign, so
// -0.001 gives 0,00.
TEST(FormatFloat, Masks) {
    struct Case {
        const char* mask;
        double value;
        const char* expected;
    } cases[] = {
        {",0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 1.005, "1,01"},
        {"#,##0.00", 2.345, "2,35"},
        {"0.00", -0.001, "0,00"},
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1,5"},
        {"#.##", 0.25, ",25"},
        {"000", 7, "007"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#,##0.00;(#,##0.00)", -5, "(5,00)"},
        {"0.00;-0.00;'zero'", 0, "zero"},
        {"R$ #,##0.00", 1500, "R$ 1.500,00"},
        {"0.000", 123456789.1234, "123456789,123"},
        {"00.00%", 5.5, "05,50%"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"\"abc\"0", 5, "abc5"},
    };
    for (auto& c : cases)
        EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

// The raw value counts ten-thousandths, so 12345 is 1,2345 and -50 is -0,0050, which rounds away
// from zero to -0,01.
TEST(FormatFloat, CurrencyIsExact) {
    EXPECT_EQ(FormatCurr(",0.00", Currency(1234.565)), "1.234,57");
    EXPECT_EQ(FormatCurr("#,##0.00", Currency::FromRaw(-50)), "-0,01");
    EXPECT_EQ(FormatCurr("0.0000", Currency::FromRaw(12345)), "1,2345");
    EXPECT_EQ(FormatCurr("", Currency(2.5)), "2,5");
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 and prints as
// 0,3. The exponent form starts at 1E15, which needs sixteen digits, and below 0,0001.
TEST(FloatToStr, GeneralFormWith15Digits) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0.3, "0,3"},
        {0.1 + 0.2, "0,3"},
        {100, "100"},
        {-1.5, "-1,5"},
        {1e15, "1E15"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {0, "0"},
        {123456789012345, "123456789012345"},
        {1.0 / 3, "0,333333333333333"},
    };
    for (auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
    EXPECT_EQ(CurrToStr(Currency(12.5)), "12,5");
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2), "1.234,50");
    EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2), "R$ 1.234,50");
    EXPECT_EQ(FloatToStrF(2.5, ffFixed, 15, 0), "3");
}

TEST(StrToFloat, UsesWorkstationSeparator) {
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -12,25 "), -12.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5E2"), 150);
    // The dot is the thousands separator here and is rejected on input, even where the grouping is
    // correct.
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    EXPECT_THROW(StrToFloat("1.000,5"), EConvertError);
    EXPECT_THROW(StrToFloat(""), EConvertError);
    TFormatSettings dot = FormatSettings;
    dot.DecimalSeparator = '.';
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", dot), 1.5);
    EXPECT_EQ(StrToCurr("1,23456").Raw(), 12346);
    // Ties go to the even neighbour when parsing: 1,23445 is 12344.5 ten-thousandths and gives
    // 12344, and -0,00005 is -0.5 and gives 0.
    EXPECT_EQ(StrToCurr("1,23445").Raw(), 12344);
    EXPECT_EQ(StrToCurr("-0,00005").Raw(), 0);
    EXPECT_EQ(StrToFloatDef("x", 7), 7);
}

TEST(StrToInt, DecimalHexAndErrors) {
    EXPECT_EQ(StrToInt(" 42"), 42);
    EXPECT_EQ(StrToInt("-7"), -7);
    EXPECT_EQ(StrToInt("$FF"), 255);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_THROW(StrToInt("12a"), EConvertError);
    // Above 2147483647, so it must fail rather than wrap.
    EXPECT_THROW(StrToInt("3000000000"), EConvertError);
    EXPECT_THROW(StrToInt(""), EConvertError);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    EXPECT_EQ(IntToStr(-15), "-15");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_TRUE(StrToBool("TRUE"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_TRUE(StrToBool("2"));
    EXPECT_THROW(StrToBool("sim"), EConvertError);
}

TEST(Format, Conversions) {
    EXPECT_EQ(Format("%s-%d", "a", 5), "a-5");
    EXPECT_EQ(Format("%.2f", 1.005), "1,01");
    EXPECT_EQ(Format("%f", 2.5), "2,50");
    EXPECT_EQ(Format("%5.1f|", 3.14159), "  3,1|");
    EXPECT_EQ(Format("%-4s|", "ab"), "ab  |");
    // Width and precision count characters: this text has four bytes but two characters, so two
    // blanks are added.
    EXPECT_EQ(Format("%4s|", "çã"), "  çã|");
    EXPECT_EQ(Format("%.3d", 7), "007");
    EXPECT_EQ(Format("%02d:%02d", 5, 7), "05:07");
    EXPECT_EQ(Format("%x", 255), "FF");
    EXPECT_EQ(Format("%n", 1234567.5), "1.234.567,50");
    EXPECT_EQ(Format("%m", Currency(10)), "R$ 10,00");
    EXPECT_EQ(Format("%.2f", Currency(2.345)), "2,35");
    EXPECT_EQ(Format("100%%"), "100%");
    // The number before the colon picks the argument, counted from zero.
    EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
    EXPECT_EQ(Format("%.2s", "ação"), "aç");
    EXPECT_THROW(Format("%d", "x"), EConvertError);
    EXPECT_THROW(Format("%s %s", "x"), EConvertError);
}
