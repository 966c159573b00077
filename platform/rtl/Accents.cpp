/*
 * Reduces text to plain ASCII through a table indexed by Windows-1252 position. StripAccents
 * decodes UTF-8 and gives one byte for each code point, while PlainLetter asks the same lookup
 * about a single character and turns a blank into 0.
 */
#include "platform/rtl/Accents.h"

#include "platform/rtl/StrUtils.h"

#include <array>

namespace {

// The plain letter of each Windows-1252 character from 0x80 to 0xFF; blank for every non-letter.
constexpr std::array<char, 128> kPlain = [] {
    std::array<char, 128> t{};
    for (char& c : t)
        c = ' ';
    // Writes a run of letters from one code onwards: 0xC7 with "CEEEEIIII" puts C at index 71 and
    // E at 72 to 75. The table is built at compile time, so a run past its end would not compile.
    auto set = [&t](unsigned from, const char* letters) {
        for (unsigned i = 0; letters[i] != '\0'; ++i)
            t[from - 0x80 + i] = letters[i];
    };
    set(0x8A, "S");
    set(0x8E, "Z");
    set(0x9A, "s");
    set(0x9E, "z");
    set(0x9F, "Y");
    set(0xC0, "AAAAAA");
    set(0xC7, "CEEEEIIII");
    set(0xD1, "NOOOOO");
    set(0xD8, "OUUUUY");
    set(0xE0, "aaaaaa");
    set(0xE7, "ceeeeiiii");
    set(0xF1, "nooooo");
    set(0xF8, "ouuuuy");
    set(0xFF, "y");
    return t;
}();

// Unicode code points of Windows-1252's 0x80 to 0x9F (0 where the code page has no character).
constexpr std::array<char32_t, 32> kWin1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// From 0xA0 to 0xFF code points equal Windows-1252 codes and index the table directly. The
// characters at 0x80 to 0x9F have other code points and are searched: U+0160 is found at index 10,
// which holds S.
char PlainOf(char32_t cp) {
    if (cp == 8 || cp == 10 || cp == 13 || (cp >= 32 && cp <= 126))
        return static_cast<char>(cp);
    if (cp >= 0xA0 && cp <= 0xFF)
        return kPlain[cp - 0x80];
    for (std::size_t i = 0; i < kWin1252High.size(); ++i)
        if (kWin1252High[i] != 0 && kWin1252High[i] == cp)
            return kPlain[i];
    return ' ';
}

} // namespace

char PlainLetter(char32_t cp) {
    // ASCII is turned away first, since PlainOf would give the character back as if it were a
    // match.
    if (cp < 0x80)
        return 0;
    char c = PlainOf(cp);
    return c == ' ' ? 0 : c;
}

std::string StripAccents(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t cp : Utf8ToCodePoints(utf8))
        out += PlainOf(cp);
    return out;
}
