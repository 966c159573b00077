#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text helpers. Positions and counts are in characters, 1-based, as the
// business code expects; an invalid byte counts as one character.

int Length(std::string_view s);
// Characters index..index+count-1 (index from 1); out-of-range parts are dropped.
std::string Copy(std::string_view s, int index, int count = 0x7FFFFFFF);
// Character position of sub in s (1-based), 0 when absent or sub is empty.
int Pos(std::string_view sub, std::string_view s, int offset = 1);
int PosEx(std::string_view sub, std::string_view s, int offset = 1);
// Removes count characters from index (1-based), in place.
void Delete(std::string& s, int index, int count);
// Inserts sub before character index (1-based), in place.
void Insert(std::string_view sub, std::string& s, int index);
std::string LeftStr(std::string_view s, int count);
std::string RightStr(std::string_view s, int count);
std::string MidStr(std::string_view s, int index, int count);

// Blanks and control characters (<= ' ') at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Letters of Latin-1 (accented ones included) change case; other characters stay.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
inline std::string AnsiUpperCase(std::string_view s) {
    return UpperCase(s);
}
inline std::string AnsiLowerCase(std::string_view s) {
    return LowerCase(s);
}
// Comparison ignoring case: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) {
    return SameText(a, b);
}
inline int AnsiCompareText(std::string_view a, std::string_view b) {
    return CompareText(a, b);
}
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);
bool ContainsStr(std::string_view s, std::string_view sub);

// Padding in characters; a longer text is returned whole.
std::string PadLeft(std::string_view s, int length, char32_t fill = U' ');
std::string PadRight(std::string_view s, int length, char32_t fill = U' ');
std::string StringOfChar(char32_t c, int count);
std::string DupeString(std::string_view s, int count);
std::string ReverseString(std::string_view s);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags = 0);
// Quotes with the character, doubling it inside.
std::string QuotedStr(std::string_view s, char quote = '\'');

// Splits at the separator, keeping empty pieces.
std::vector<std::string> SplitString(std::string_view s, std::string_view separator);

bool IsDigitText(std::string_view s);
// The decimal digits of a text, in order; everything else left out.
std::string OnlyDigits(std::string_view s);

// Code points of a text (decoding UTF-8; an invalid byte gives its Latin-1 code point).
std::u32string Utf8ToCodePoints(std::string_view s);
std::string CodePointsToUtf8(std::u32string_view cps);
void AppendUtf8(std::string& out, char32_t cp);
char32_t UpperCaseChar(char32_t c);
char32_t LowerCaseChar(char32_t c);
