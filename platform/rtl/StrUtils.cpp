/*
 * Offers string functions that count in characters over text stored as UTF-8 bytes. SeqLen decides
 * where each character ends; ByteOffset and CharsIn build on it to turn 1-based positions into
 * byte offsets and back, which costs a walk from the start of the text on each call. Case mapping
 * decodes a character, maps it through UpperCaseChar or LowerCaseChar and encodes it again, and
 * the case-blind functions rest on that mapping. Plain searching and comparing work on bytes
 * directly. No state is kept between calls.
 */
#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace {

// Length in bytes of the UTF-8 sequence at s[i], 1 for an invalid byte.
size_t SeqLen(std::string_view s, size_t i) {
    // Precondition: i < s.size(). The result is at least 1, so loops that step by it always move
    // on.
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 110 is 2, 1110 is 3, 11110 is 4. A stray
    // continuation byte falls through to 1.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n == 1 || i + n > s.size())
        return 1;
    // One wrong continuation byte makes the lead count alone; the bytes after it are then judged
    // afresh.
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

// n must come from SeqLen for the same i, as the bytes are not checked again here.
char32_t Decode(std::string_view s, size_t i, size_t n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 1)
        return c;
    // The shifted mask drops the length bits of the lead byte. For C3 A1 (n = 2) it is 1F: 3 << 6
    // | 21 hex gives E1, "á".
    char32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// Byte offset of character index (0-based); s.size() when beyond.
size_t ByteOffset(std::string_view s, int chars) {
    size_t i = 0;
    while (chars > 0 && i < s.size()) {
        i += SeqLen(s, i);
        --chars;
    }
    return i;
}

int CharsIn(std::string_view s, size_t bytes) {
    int n = 0;
    for (size_t i = 0; i < bytes && i < s.size(); i += SeqLen(s, i))
        ++n;
    return n;
}

std::string MapCase(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = SeqLen(s, i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        // ASCII letters change by 32 without decoding.
        if (n == 1 && c < 0x80) {
            out += static_cast<char>(upper ? (c >= 'a' && c <= 'z' ? c - 32 : c) : (c >= 'A' && c <= 'Z' ? c + 32 : c));
        } else if (n == 1) {
            // An invalid byte is copied as it is; decoding it would turn it into a two-byte
            // character.
            out += s[i];
        } else {
            char32_t cp = Decode(s, i, n);
            char32_t m = upper ? UpperCaseChar(cp) : LowerCaseChar(cp);
            if (m == cp)
                out.append(s.substr(i, n));
            else
                AppendUtf8(out, m);
        }
        i += n;
    }
    return out;
}

} // namespace

// Each branch puts the high bits in the lead byte and six bits in each byte after it: E7 ("ç")
// becomes C3 A7.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// An invalid byte becomes the code point of the same value, so converting back with
// CodePointsToUtf8 writes it as two bytes, not as the original one.
std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string r;
    for (size_t i = 0; i < s.size();) {
        size_t n = SeqLen(s, i);
        r += Decode(s, i, n);
        i += n;
    }
    return r;
}

std::string CodePointsToUtf8(std::u32string_view cps) {
    std::string r;
    for (char32_t c : cps)
        AppendUtf8(r, c);
    return r;
}

char32_t UpperCaseChar(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    // Latin-1 lower case lies 32 above upper case; F7 is the division sign, not a letter. "ß" (DF)
    // is outside the range and stays.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    // The capital of "ÿ" lies outside Latin-1, at 178 hex, so it needs its own case.
    if (c == 0xFF)
        return 0x178;
    return c;
}

char32_t LowerCaseChar(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // Mirror of UpperCaseChar; D7 is the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c == 0x178)
        return 0xFF;
    return c;
}

int Length(std::string_view s) {
    return CharsIn(s, s.size());
}

std::string Copy(std::string_view s, int index, int count) {
    // Only the index is raised; count is not reduced, so Copy("abc", -1, 2) gives "ab".
    if (index < 1)
        index = 1;
    if (count <= 0)
        return {};
    size_t a = ByteOffset(s, index - 1);
    size_t b = a;
    // Stops at the end of the text, which lets the huge default count mean "the rest".
    for (int k = 0; k < count && b < s.size(); ++k)
        b += SeqLen(s, b);
    return std::string(s.substr(a, b - a));
}

int PosEx(std::string_view sub, std::string_view s, int offset) {
    if (sub.empty() || offset < 1)
        return 0;
    size_t start = ByteOffset(s, offset - 1);
    if (start >= s.size())
        return 0;
    // The search runs on bytes and the hit is turned back into characters: "b" in "áb" is found at
    // byte 2, one character precedes it, so the result is 2.
    size_t p = s.find(sub, start);
    if (p == std::string_view::npos)
        return 0;
    return CharsIn(s, p) + 1;
}

int Pos(std::string_view sub, std::string_view s, int offset) {
    return PosEx(sub, s, offset);
}

void Delete(std::string& s, int index, int count) {
    if (index < 1 || count <= 0)
        return;
    size_t a = ByteOffset(s, index - 1);
    if (a >= s.size())
        return;
    // Counts on from a, then adds a back. For "ação", index 2 and count 2, a is 1 and b is 5,
    // leaving "ao". A count beyond the end removes the rest.
    size_t b = ByteOffset(std::string_view(s).substr(a), count) + a;
    s.erase(a, b - a);
}

void Insert(std::string_view sub, std::string& s, int index) {
    if (index < 1)
        index = 1;
    // An index past the end appends, as ByteOffset then gives s.size().
    s.insert(ByteOffset(s, index - 1), sub);
}

std::string LeftStr(std::string_view s, int count) {
    return Copy(s, 1, count);
}

std::string RightStr(std::string_view s, int count) {
    int len = Length(s);
    // RightStr("ação", 2) has len 4 and copies from character 3: "ão". A count of 0 gives an empty
    // text through Copy.
    return count >= len ? std::string(s) : Copy(s, len - count + 1, count);
}

std::string MidStr(std::string_view s, int index, int count) {
    return Copy(s, index, count);
}

std::string TrimLeft(std::string_view s) {
    size_t a = 0;
    // Compared as unsigned, or the bytes of accented letters could be negative and be trimmed as
    // blanks.
    while (a < s.size() && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    return std::string(s.substr(a));
}

std::string TrimRight(std::string_view s) {
    size_t b = s.size();
    while (b > 0 && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return std::string(s.substr(0, b));
}

std::string Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

std::string UpperCase(std::string_view s) {
    return MapCase(s, true);
}
std::string LowerCase(std::string_view s) {
    return MapCase(s, false);
}

int CompareStr(std::string_view a, std::string_view b) {
    // Compares bytes as unsigned, which for valid UTF-8 is also code point order; the sign is
    // reduced to -1, 0 or 1.
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareText(std::string_view a, std::string_view b) {
    // ASCII compares in place (field and parameter names); from the first other byte on, both rests are mapped.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // All bytes before i were ASCII and equal but for case, so i starts a character in both
        // texts and the rests alone decide.
        if ((x | y) >= 0x80)
            return CompareStr(UpperCase(a.substr(i)), UpperCase(b.substr(i)));
        // Folding goes to upper case, as in UpperCase, so "_" sorts after the letters: "a_" comes
        // after "ab".
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}
bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

bool StartsStr(std::string_view prefix, std::string_view s) {
    // An empty prefix matches any text, and a text shorter than the prefix does not match.
    return s.substr(0, prefix.size()) == prefix;
}
bool EndsStr(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool StartsText(std::string_view prefix, std::string_view s) {
    return StartsStr(UpperCase(prefix), UpperCase(s));
}
bool EndsText(std::string_view suffix, std::string_view s) {
    return EndsStr(UpperCase(suffix), UpperCase(s));
}
bool ContainsStr(std::string_view s, std::string_view sub) {
    return s.find(sub) != std::string_view::npos;
}
bool ContainsText(std::string_view s, std::string_view sub) {
    return ContainsStr(UpperCase(s), UpperCase(sub));
}

std::string StringOfChar(char32_t c, int count) {
    if (count <= 0)
        return {};
    if (c < 0x80)
        return std::string(static_cast<size_t>(count), static_cast<char>(c));
    std::string r;
    for (int i = 0; i < count; ++i)
        AppendUtf8(r, c);
    return r;
}

std::string PadLeft(std::string_view s, int length, char32_t fill) {
    int n = Length(s);
    // The missing width is counted in characters, so accented text lines up: "é" padded to 3 gets
    // two fills.
    return n >= length ? std::string(s) : StringOfChar(fill, length - n) + std::string(s);
}

std::string PadRight(std::string_view s, int length, char32_t fill) {
    int n = Length(s);
    return n >= length ? std::string(s) : std::string(s) + StringOfChar(fill, length - n);
}

std::string DupeString(std::string_view s, int count) {
    std::string r;
    for (int i = 0; i < count; ++i)
        r += s;
    return r;
}

std::string ReverseString(std::string_view s) {
    // Reversing code points keeps multi-byte characters whole, but a combining mark ends up before
    // its base letter.
    std::u32string cps = Utf8ToCodePoints(s);
    std::reverse(cps.begin(), cps.end());
    return CodePointsToUtf8(cps);
}

std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags) {
    // An empty pattern would be found at the same place forever with rfReplaceAll.
    if (oldPattern.empty())
        return std::string(s);
    const bool ignoreCase = flags & rfIgnoreCase;
    std::string hay = ignoreCase ? UpperCase(s) : std::string(s);
    std::string needle = ignoreCase ? UpperCase(oldPattern) : std::string(oldPattern);
    // Upper-casing Latin-1 keeps byte lengths, so offsets in hay match s.
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t p = hay.find(needle, pos);
        if (p == std::string::npos)
            break;
        // Kept parts come from s, not from hay, so they hold their case when rfIgnoreCase is set.
        out.append(s.substr(pos, p - pos));
        out.append(newPattern);
        // Goes on after the match, so inserted text is not searched again: "aaa" with "aa" to "a"
        // gives "aa".
        pos = p + needle.size();
        if (!(flags & rfReplaceAll))
            break;
    }
    out.append(s.substr(pos));
    return out;
}

std::string QuotedStr(std::string_view s, char quote) {
    std::string r(1, quote);
    for (char c : s) {
        r += c;
        if (c == quote)
            r += c;
    }
    r += quote;
    return r;
}

std::vector<std::string> SplitString(std::string_view s, std::string_view separator) {
    std::vector<std::string> out;
    // An empty separator would match without advancing, so the whole text is the one piece.
    if (separator.empty()) {
        out.emplace_back(s);
        return out;
    }
    size_t start = 0;
    for (;;) {
        size_t p = s.find(separator, start);
        if (p == std::string_view::npos) {
            // The rest is added even when empty: "a;" gives "a" and "", and an empty text gives
            // one empty piece.
            out.emplace_back(s.substr(start));
            break;
        }
        out.emplace_back(s.substr(start, p - start));
        start = p + separator.size();
    }
    return out;
}

bool IsDigitText(std::string_view s) {
    // True for an empty text; callers that need at least one digit must check that themselves.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string OnlyDigits(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}
