#include "platform/db/PgValues.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fmt/format.h>
#include <iterator>

namespace pgtext {

namespace {

// Being noreturn, it lets a reader end in this call without returning a value.
[[noreturn]] void Bad(std::string_view s, const char* what) {
    throw EConvertError(fmt::format("'{}' não é um valor {} válido", s, what));
}

bool HasFraction(std::string_view s) {
    return s.find_first_of(".eE") != std::string_view::npos;
}

// Reads a field of fixed width; count is 2 or 4 here, so v cannot overflow. whole serves only the
// message, which quotes the full text instead of the slice.
int Digits(std::string_view s, size_t pos, size_t count, std::string_view whole) {
    if (pos + count > s.size())
        Bad(whole, "de data");
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            Bad(whole, "de data");
        v = v * 10 + (c - '0');
    }
    return v;
}

// "HH:MM:SS[.ffffff]" at the start of s, as a fraction of a day; sets used to the characters read.
double ParseTime(std::string_view s, size_t& used, std::string_view whole) {
    const int h = Digits(s, 0, 2, whole);
    if (s.size() < 8 || s[2] != ':' || s[5] != ':')
        Bad(whole, "de hora");
    const int m = Digits(s, 3, 2, whole);
    const int sec = Digits(s, 6, 2, whole);
    size_t i = 8;
    double frac = 0;
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            frac += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
    }
    used = i;
    // Hour 24 and second 60 pass, so "24:00:00" gives 1.0, a whole day.
    if (h > 24 || m > 59 || sec > 60)
        Bad(whole, "de hora");
    // Rounded to milliseconds: .9996 becomes 1000, which carries into the next second because it
    // is added to the total.
    int ms = static_cast<int>(std::lround(frac * 1000));
    double t = (h * 3600.0 + m * 60.0 + sec) * 1000.0 + ms;
    return t / MSecsPerDay;
}

} // namespace

int64_t ToInt64(std::string_view s) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc() && p == s.data() + s.size())
        return v;
    // On "2.5" the integer parse succeeds but stops at the point, so the text is read again as a
    // double.
    if (ec == std::errc() && HasFraction(s)) {
        const double d = ToDouble(s);
        // The bound stays under 2^63, past which the cast would be undefined. By default nearbyint
        // sends ties to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        if (std::fabs(d) < 9.2e18)
            return static_cast<int64_t>(std::nearbyint(d));
    }
    if (s == "t" || s == "f")
        return s == "t" ? 1 : 0;
    Bad(s, "inteiro");
}

int32_t ToInt32(std::string_view s) {
    const int64_t v = ToInt64(s);
    // Reading 64 bits first makes "2147483648" an error instead of a wrapped value.
    if (v < INT32_MIN || v > INT32_MAX)
        Bad(s, "inteiro");
    return static_cast<int32_t>(v);
}

double ToDouble(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Fails on trailing characters and on texts out of range, such as "1e999".
    if (ec != std::errc() || p != s.data() + s.size())
        Bad(s, "numérico");
    return v;
}

// Gathers the amount in raw as ten-thousandths, without its sign. "-1.23455" collects 12345, keeps
// 5 in next, rounds to 12346 and only then turns negative: -1.2346.
Currency ToCurrency(std::string_view s) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    // Exponents, NaN and Infinity cannot be read digit by digit, so they go through a double.
    if (s.find_first_of("eEnNiI") != std::string_view::npos)
        return Currency(ToDouble(s));
    __int128 raw = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true)
        raw = raw * 10 + (s[i] - '0');
    int decimals = 0;
    int next = 0; // the 5th decimal, for rounding
    bool rest = false;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
            if (decimals < 4) {
                raw = raw * 10 + (s[i] - '0');
                ++decimals;
            } else if (decimals == 4) {
                // This digit alone decides a half-away rounding; later ones cannot change it.
                next = s[i] - '0';
                ++decimals;
            } else if (s[i] != '0') {
                rest = true;
            }
        }
    }
    // Without any, "", "-" and "." would read as zero; the second test refuses leftovers, as in
    // "1.5x".
    if (!any || i != s.size())
        Bad(s, "monetário");
    // "12.5" arrives as 125 with one decimal, and three turns make it 125000. decimals reaches 5
    // when a rounding digit was seen, hence the min.
    for (int d = std::min(decimals, 4); d < 4; ++d)
        raw *= 10;
    if (next >= 5)
        ++raw;
    (void)rest;
    if (raw > INT64_MAX)
        throw EOverflow(fmt::format("'{}' excede a faixa de valores monetários", s));
    return Currency::FromRaw(neg ? -static_cast<int64_t>(raw) : static_cast<int64_t>(raw));
}

bool ToBoolean(std::string_view s) {
    if (s == "t" || s == "true" || s == "1" || s == "T" || s == "y" || s == "TRUE")
        return true;
    if (s == "f" || s == "false" || s == "0" || s == "F" || s == "n" || s == "FALSE")
        return false;
    Bad(s, "lógico");
}

TDateTime ToDateTime(std::string_view s) {
    size_t used = 0;
    // A colon in third place marks a time alone, since a date has a year digit there.
    if (s.size() >= 3 && s[2] == ':')
        return TDateTime(ParseTime(s, used, s));
    if (s.size() < 10 || s[4] != '-' || s[7] != '-')
        Bad(s, "de data");
    const int y = Digits(s, 0, 4, s);
    const int m = Digits(s, 5, 2, s);
    const int d = Digits(s, 8, 2, s);
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date))
        Bad(s, "de data");
    if (s.size() > 11 && (s[10] == ' ' || s[10] == 'T')) {
        const double t = ParseTime(s.substr(11), used, s);
        // Before day zero the time counts away from zero: day -1 at 06:00 is -1.25.
        return TDateTime(date.Val >= 0 ? date.Val + t : date.Val - t);
    }
    return date;
}

std::string ByteaToBytes(std::string_view s) {
    std::string out;
    auto hex = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        Bad(s, "binário");
    };
    // Hex form: "\x4142" gives the bytes 65 and 66, "AB".
    if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') {
        out.reserve((s.size() - 2) / 2);
        for (size_t i = 2; i + 1 < s.size(); i += 2)
            out.push_back(static_cast<char>(hex(s[i]) * 16 + hex(s[i + 1])));
        return out;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out.push_back(s[i]);
        } else if (i + 1 < s.size() && s[i + 1] == '\\') {
            out.push_back('\\');
            ++i;
        } else if (i + 3 < s.size()) {
            // Three octal digits make one byte: "\101" is 64 + 0 + 1 = 65. The loop's own step
            // then passes the backslash.
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            Bad(s, "binário");
        }
    }
    return out;
}

std::string FromInt64(int64_t v) {
    std::string s;
    FromInt64(v, s);
    return s;
}

std::string FromDouble(double v) {
    std::string s;
    FromDouble(v, s);
    return s;
}

std::string FromCurrency(Currency v) {
    std::string s;
    FromCurrency(v, s);
    return s;
}

std::string FromBoolean(bool v) {
    return v ? "true" : "false";
}

std::string FromDate(TDateTime v) {
    std::string s;
    FromDate(v, s);
    return s;
}

std::string FromDateTime(TDateTime v) {
    std::string s;
    FromDateTime(v, s);
    return s;
}

void FromInt64(int64_t v, std::string& out) {
    char buf[24];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.assign(buf, p);
}

// NaN and infinities are taken out first, as llround has no defined result for them; the range
// test likewise precedes llround, keeping the scaled value below 1e15. Zero fails that test and
// goes to fmt.
void FromDouble(double v, std::string& out) {
    if (std::isnan(v)) {
        out = "NaN";
    } else if (std::isinf(v)) {
        out = v > 0 ? "Infinity" : "-Infinity";
    } else if (const double scaled = v * 10000;
               std::fabs(v) >= 1e-4 && std::fabs(v) < 1e11 && static_cast<double>(std::llround(scaled)) / 10000 == v) {
        // Up to four decimals, as most amounts are: below 1e11 no other such decimal reads as the same double,
        // so its digits, trailing zeros dropped, are the shortest form that fmt would write.
        const int64_t r = std::llround(scaled);
        const uint64_t mag = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
        char buf[32];
        char* p = buf;
        if (r < 0)
            *p++ = '-';
        p = WriteDigits(p, mag / 10000, 1);
        if (uint64_t frac = mag % 10000; frac != 0) {
            int width = 4;
            // Each zero dropped narrows the field, so leading zeros survive: 0.05 has frac 500,
            // which becomes 5 with width 2, written "05".
            for (; frac % 10 == 0; frac /= 10)
                --width;
            *p++ = '.';
            p = WriteDigits(p, frac, width);
        }
        out.assign(buf, p);
    } else {
        // fmt's shortest form, which never turns 100000 into 1e+05 as to_chars may
        out.clear();
        fmt::format_to(std::back_inserter(out), "{}", v);
    }
}

void FromCurrency(Currency v, std::string& out) {
    const int64_t raw = v.Raw();
    // Negating as unsigned also holds for the lowest int64, whose magnitude has no signed form.
    const uint64_t mag = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    char buf[32];
    char* p = buf;
    // The sign is written apart because the whole part may be 0, as in "-0.5000".
    if (raw < 0)
        *p++ = '-';
    p = WriteDigits(p, mag / 10000, 1);
    *p++ = '.';
    p = WriteDigits(p, mag % 10000, 4);
    out.assign(buf, p);
}

void FromDate(TDateTime v, std::string& out) {
    char buf[32];
    out.assign(buf, WriteIsoDate(buf, v));
}

void FromDateTime(TDateTime v, std::string& out) {
    char buf[64];
    char* p = WriteIsoDate(buf, v);
    int h, mi, s, ms;
    DecodeTime(v, h, mi, s, ms);
    *p++ = ' ';
    p = WriteDigits(p, static_cast<uint64_t>(h), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<uint64_t>(mi), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<uint64_t>(s), 2);
    *p++ = '.';
    out.assign(buf, WriteDigits(p, static_cast<uint64_t>(ms), 3));
}

char* WriteIsoDate(char* p, TDateTime v) {
    int y, m, d;
    DecodeDate(v, y, m, d);
    p = WriteDigits(p, static_cast<uint64_t>(y), 4);
    *p++ = '-';
    p = WriteDigits(p, static_cast<uint64_t>(m), 2);
    *p++ = '-';
    return WriteDigits(p, static_cast<uint64_t>(d), 2);
}

// Milliseconds are decoded but not written.
char* WriteIsoTime(char* p, TDateTime v) {
    int h, mi, s, ms;
    DecodeTime(v, h, mi, s, ms);
    p = WriteDigits(p, static_cast<uint64_t>(h), 2);
    *p++ = ':';
    p = WriteDigits(p, static_cast<uint64_t>(mi), 2);
    *p++ = ':';
    return WriteDigits(p, static_cast<uint64_t>(s), 2);
}

// width is a minimum: 5 at width 4 gives "0005", while 12345 stays whole. No terminating zero is
// written, so callers must use the returned end.
char* WriteDigits(char* p, uint64_t v, int width) {
    if (v < 100 && width <= 2) {
        if (v >= 10 || width == 2)
            *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
        return p;
    }
    char digits[20];
    // Twenty characters hold the largest uint64_t, so to_chars cannot fail.
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    for (ptrdiff_t n = end - digits; n < width; ++n)
        *p++ = '0';
    return std::copy(static_cast<const char*>(digits), end, p);
}

} // namespace pgtext
