/*
 * Checks the text helpers, which work on UTF-8 strings but count in characters, together with the
 * Windows-1252 conversion and the removal of accents. The conversion replaces what it cannot
 * represent with a question mark instead of failing, so the tests fix how many marks each kind of
 * bad input gives.
 */
#include "platform/rtl/Accents.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

// Positions start at 1. The sample has 8 characters in 11 bytes, so byte arithmetic would fail
// these checks. Start 0 acts like 1, a start past the end gives an empty string, and 0 from Pos
// means not found, also for an empty search text.
TEST(StrUtils, CountsCharactersNotBytes) {
    const std::string s = "ação São";
    EXPECT_EQ(Length(s), 8);
    EXPECT_EQ(Copy(s, 2, 2), "çã");
    EXPECT_EQ(Copy(s, 6), "São");
    EXPECT_EQ(Copy(s, 0, 2), "aç");
    EXPECT_EQ(Copy(s, 20, 2), "");
    EXPECT_EQ(Pos("São", s), 6);
    EXPECT_EQ(Pos("x", s), 0);
    EXPECT_EQ(Pos("", s), 0);
    // The search starts at character 3, so the a at 2 is passed over and the one at 4 is found.
    EXPECT_EQ(PosEx("a", "banana", 3), 4);
    EXPECT_EQ(RightStr(s, 3), "São");
    std::string d = s;
    Delete(d, 2, 3);
    EXPECT_EQ(d, "a São");
    Insert("çã", d, 2);
    EXPECT_EQ(d, "açã São");
    EXPECT_EQ(PadLeft("7", 3, U'0'), "007");
    EXPECT_EQ(PadRight("é", 3, U'.'), "é..");
    // Padding never cuts a text that is already longer than the width.
    EXPECT_EQ(PadLeft("12345", 3, U'0'), "12345");
    EXPECT_EQ(StringOfChar(U'ç', 2), "çç");
    EXPECT_EQ(ReverseString("aé"), "éa");
}

TEST(StrUtils, CaseAndTrim) {
    EXPECT_EQ(UpperCase("ação é ÿ"), "AÇÃO É Ÿ");
    EXPECT_EQ(LowerCase("AÇÃO Ü"), "ação ü");
    EXPECT_TRUE(SameText("JOÃO", "joão"));
    EXPECT_LT(CompareText("a", "B"), 0);
    // ASCII compared in place, the rest after the first other byte mapped: the order is that of the upper-case texts
    const struct {
        const char *a, *b;
        int sign;
    } ordem[] = {
        {"codFil", "CODFIL", 0}, {"_", "a", 1},     {"abc", "ABCD", -1}, {"AbÇ", "abç", 0}, {"abé", "ABÉZ", -1},
        {"ab", "abé", -1},       {"abé", "abe", 1}, {"ÿ", "Ÿ", 0},       {"", "", 0},       {"x\xff", "X\xff", 0}};
    // Upper-casing decides the underscore row: '_' sorts after 'A' but before 'a', so comparing
    // lower-case texts would reverse its sign.
    for (const auto& c : ordem) {
        const int r = CompareText(c.a, c.b);
        // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(SameText(c.a, c.b), c.sign == 0) << c.a << " / " << c.b;
    }
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    EXPECT_EQ(StringReplace("aXaXa", "x", "-", rfReplaceAll | rfIgnoreCase), "a-a-a");
    // Without flags the search respects case and stops after the first replacement.
    EXPECT_EQ(StringReplace("aXaXa", "X", "-"), "a-aXa");
    EXPECT_EQ(StringReplace("São são", "SÃO", "x", rfReplaceAll | rfIgnoreCase), "x x");
    EXPECT_EQ(QuotedStr("d'ouro"), "'d''ouro'");
    // A separator at the end yields a last empty item.
    EXPECT_EQ(SplitString("a;;b;", ";"), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(Encoding, Win1252RoundTrip) {
    const std::string utf8 = "Ação € “x” ÿ";
    std::string bytes = Utf8ToWin1252(utf8);
    EXPECT_EQ(bytes, std::string("A\xE7\xE3o \x80 \x93x\x94 \xFF"));
    EXPECT_EQ(Win1252ToUtf8(bytes), utf8);
    // One mark per character, not per byte: six bytes give two marks.
    EXPECT_EQ(Utf8ToWin1252("日本"), "??");
    // The literal is split because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(Utf8ToWin1252(std::string("a\xFF") + "b"), "a?b");
    // overlong, surrogate and cut sequences give one '?' each
    EXPECT_EQ(Utf8ToWin1252("\xC0\x80|\xED\xA0\x80|\xE2\x82"), "?|?|??");
    std::string all;
    // The counter is an int, since an unsigned char would wrap after 0xFF and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    // unassigned byte survives a round trip
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8("\x81")), "\x81");
    EXPECT_EQ(Win1252ToUtf8(""), "");
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_FALSE(IsValidUtf8(bytes));
}

TEST(Encoding, OverlongFormsAndSurrogatesAreNotUtf8) {
    const struct {
        const char* bytes;
        bool valid;
    } casos[] = {
        {"\xC0\x80", false},         {"\xC1\xBF", false},         {"\xE0\x80\xAF", false},
        {"\xF0\x80\x80\xAF", false}, {"\xED\xA0\x80", false},     {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false}, {"\xC3", false},
        {"\xC2\x80", true},          {"\xED\x9F\xBF", true},      {"\xEF\xBF\xBD", true},
        {"\xF0\x90\x80\x80", true},  {"\xF4\x8F\xBF\xBF", true},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
        if (!c.valid) {
            // Checks that the neighbours and question marks are all that comes out, whatever the
            // number of marks.
            EXPECT_EQ(Utf8ToWin1252(std::string("a") + c.bytes + "b").find_first_not_of("a?b"), std::string::npos);
        }
    }
}

// One character comes out for each that goes in, so column positions survive: the row of four
// symbols and three spaces gives seven blanks. A tab becomes a blank, while CR, LF and backspace
// stay.
TEST(StripAccents, LettersLosePlainMarksOthersBecomeBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Ação Ü", "Acao U"},
        {"a\tb", "a b"},
        {"l1\r\nl2\bx", "l1\r\nl2\bx"},
        {"ÀÁÂÃÄÅ Ç ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖØ ÙÚÛÜ Ý", "AAAAAA C EEEE IIII N OOOOOO UUUU Y"},
        {"àáâãäå ç èéêë ìíîï ñ òóôõöø ùúûü ý ÿ", "aaaaaa c eeee iiii n oooooo uuuu y y"},
        {"Šš Žž Ÿ", "Ss Zz Y"},
        {"€ º ª ß", "       "},
        {"日本", "  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripAccents(c.in), c.out) << c.in;
}
