/*
 * Converts text between UTF-8 and Windows-1252 and tests whether bytes are valid UTF-8. Both
 * directions share kHigh for 0x80 to 0x9F; from 0xA0 up, byte and code point have the same value.
 * Conversion to Windows-1252 accepts malformed input and writes a question mark for what it cannot
 * express, while IsValidUtf8 does its own strict check and converts nothing.
 */
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Win1252Append.h"

#include <array>

namespace {

// Unicode code points of Windows-1252's 0x80 to 0x9F; the five bytes without a character keep
// their own value. A table rather than iconv: a per-thread converter with a destructor would keep a
// shared library that converts from ever being unloaded.
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

size_t Utf8SeqLen(const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(*p);
    // The leading bits give the length. A stray continuation byte, a sequence cut short or a
    // broken one counts as 1, so the caller skips a single byte and picks up again at the next.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n > left)
        return 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

} // namespace

std::string Utf8ToWin1252(std::string_view utf8) {
    std::string out;
    AppendWin1252(out, utf8);
    return out;
}

void AppendWin1252(std::string& out, std::string_view utf8) {
    // Never more bytes than the UTF-8 text has: room for all of them, then cut to what was written.
    const size_t inicio = out.size();
    // Growing the string may move its buffer, so utf8 must not be a view into out. Text already in
    // out stays in front.
    out.resize(inicio + utf8.size());
    char* p = out.data() + inicio;
    for (size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            *p++ = static_cast<char>(b0);
            ++i;
            continue;
        }
        const size_t n = Utf8SeqLen(utf8.data() + i, utf8.size() - i);
        char32_t cp = 0;
        if (n > 1) {
            // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two,
            // three or four bytes. E2 82 AC gives 0x20AC, which kHigh maps to 0x80.
            cp = b0 & (0x7Fu >> n);
            for (size_t k = 1; k < n; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
            const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
            if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                cp = 0; // overlong, surrogate or out of range
        }
        // ASCII, including the zero byte, was copied above, so cp 0 can mean that there is no
        // usable character, and the question mark stays.
        char byte = '?';
        if (cp >= 0xA0 && cp <= 0xFF) {
            byte = static_cast<char>(cp);
        } else if (cp != 0) {
            for (size_t k = 0; k < kHigh.size(); ++k)
                if (kHigh[k] == cp)
                    byte = static_cast<char>(0x80 + k);
        }
        *p++ = byte;
        i += n;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

std::string Win1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
            continue;
        }
        const char32_t cp = c < 0xA0 ? kHigh[c - 0x80] : c;
        // The largest code point in kHigh is 0x2122, so three bytes are enough.
        if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    // RFC 3629: no overlong forms, no UTF-16 surrogates, nothing above U+10FFFF
    auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The bound is tested before the byte is read, so a sequence cut off at the end fails without
    // reading past it.
    auto cont = [&](size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < s.size() && b(i) >= lo && b(i) <= hi;
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = b(i);
        size_t n;
        // Narrower ranges for the second byte do the exclusions: E0 and F0 refuse overlong forms,
        // ED refuses surrogates, F4 refuses values above U+10FFFF. C0, C1 and F5 upward match no
        // branch and give 0, as does a stray continuation byte.
        if (c < 0x80)
            n = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            n = cont(i + 1) ? 2 : 0;
        else if (c == 0xE0)
            n = cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
        else if (c == 0xED)
            n = cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
        else if (c >= 0xE1 && c <= 0xEF)
            n = cont(i + 1) && cont(i + 2) ? 3 : 0;
        else if (c == 0xF0)
            n = cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3)
            n = cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        else if (c == 0xF4)
            n = cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
        else
            n = 0;
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}
