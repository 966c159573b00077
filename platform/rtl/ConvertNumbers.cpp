/*
 * Converts text to numbers and back. Floating point and currency texts share one parser that
 * splits them into sign, digits and power of ten, and integers go through a 128-bit accumulator
 * that makes overflow visible. The Try functions do the work and report failure by returning
 * false; the variants that raise EConvertError or return a default are built on them.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TrimView.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Parsed decimal number: sign, digits and power of ten.
struct Parsed {
    bool negative = false;
    std::string digits;
    int exp10 = 0; // value = digits × 10^exp10
};

// Appends to p, so the caller passes a fresh one and ignores it when the result is false. "
// -12.5e3" gives negative, digits "125" and exponent -1 + 3 = 2, that is -12500.
bool ParseDecimal(std::string_view text, char decimal, Parsed& p) {
    std::string_view s = TrimView(text);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        p.negative = s[i++] == '-';
    bool any = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        p.digits += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == decimal) {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            p.digits += s[i++];
            --p.exp10;
            any = true;
        }
    }
    // One digit on either side of the separator is enough: "5." and ".5" pass, while a lone
    // separator or an empty text does not.
    if (!any)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            eneg = s[i++] == '-';
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        int e = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            // Stops the exponent from growing before it can overflow an int; the remaining digits
            // are still consumed, so the text stays well formed.
            if (e < 100000)
                e = e * 10 + (s[i] - '0');
            ++i;
        }
        p.exp10 += eneg ? -e : e;
    }
    // Anything left over, such as a thousands separator, makes the whole text invalid.
    return i == s.size();
}

// Accepts an optional sign, then "$" or "0x" for hexadecimal, then digits up to the end. The
// prefix or sign alone is refused.
bool ParseInt64(std::string_view text, int64_t& out) {
    std::string_view s = TrimView(text);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    unsigned __int128 v = 0;
    for (; i < s.size(); ++i) {
        int d;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isdigit(c))
            d = c - '0';
        else if (base == 16 && std::isxdigit(c))
            d = std::tolower(c) - 'a' + 10;
        else
            return false;
        v = v * base + d;
        // Checked after each digit, so v never exceeds 64 bits before the next multiplication and
        // the 128-bit type cannot overflow, however long the text is.
        if (v > static_cast<unsigned __int128>(std::numeric_limits<uint64_t>::max()))
            return false;
    }
    // So "$FFFFFFFFFFFFFFFF" gives -1 instead of being refused as too large.
    if (base == 16 && !neg) {
        // hexadecimal texts may give the full 64-bit pattern
        out = static_cast<int64_t>(static_cast<uint64_t>(v));
        return true;
    }
    if (neg) {
        // The negative range reaches one further than the positive one, so "-9223372036854775808"
        // is accepted. The negation is done in 128 bits, where that magnitude fits.
        if (v > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1)
            return false;
        out = static_cast<int64_t>(-static_cast<__int128>(v));
    } else {
        if (v > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()))
            return false;
        out = static_cast<int64_t>(v);
    }
    return true;
}

} // namespace

bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings& fs) {
    Parsed p;
    if (!ParseDecimal(s, fs.DecimalSeparator, p))
        return false;
    // Rebuilt without a separator, because strtod expects the one of the C locale: "1,5" read with
    // a comma becomes "15e-1".
    std::string c = (p.negative ? "-" : "") + p.digits + "e" + std::to_string(p.exp10);
    errno = 0;
    double v = std::strtod(c.c_str(), nullptr);
    // ERANGE is also set for results too small to represent; those are accepted as the tiny value
    // or zero that strtod returns, and only overflow is refused.
    if (errno == ERANGE && std::isinf(v))
        return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs))
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}

// Works on the decimal digits without passing through double, so no binary rounding enters.
// "1.23456" has digits "123456" and a shift of -1: 12345 is kept, the 6 rounds it up, and the raw
// value 12346 stands for 1.2346.
bool TryStrToCurr(std::string_view s, Currency& out, const TFormatSettings& fs) {
    Parsed p;
    if (!ParseDecimal(s, fs.DecimalSeparator, p))
        return false;
    // exact: digits × 10^(exp10 + 4), rounded half to even
    int shift = p.exp10 + 4;
    std::string digits = p.digits;
    // Leading zeros would count against the digit limits below. A text of zeros only is zero
    // whatever its exponent.
    size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        out = Currency();
        return true;
    }
    digits.erase(0, lead);
    __int128 v = 0;
    const __int128 limit = static_cast<__int128>(std::numeric_limits<int64_t>::max());
    if (shift >= 0) {
        // The largest int64_t has 19 digits, so 20 leaves room to build the value in 128 bits
        // before the exact limit is tested.
        if (digits.size() + shift > 20)
            return false;
        for (char c : digits)
            v = v * 10 + (c - '0');
        for (int k = 0; k < shift; ++k)
            v *= 10;
    } else {
        // The number of digits before the rounding point. When it is negative the value is under a
        // tenth of the smallest unit and stays zero.
        int keep = static_cast<int>(digits.size()) + shift;
        if (keep > 20)
            return false;
        for (int k = 0; k < keep; ++k)
            v = v * 10 + (digits[k] - '0');
        if (keep >= 0) {
            // Never empty, because the shift is negative here. An exact half goes to the even
            // neighbour: "0.00015" keeps 1 and becomes 0.0002, while "0.00005" keeps 0 and stays
            // zero.
            std::string rest = digits.substr(static_cast<size_t>(keep));
            bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
            bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
            if (above || (half && (v % 2 != 0)))
                ++v;
        }
    }
    if (v > limit)
        return false;
    out = Currency::FromRaw(static_cast<int64_t>(p.negative ? -v : v));
    return true;
}

Currency StrToCurr(std::string_view s, const TFormatSettings& fs) {
    Currency v;
    if (!TryStrToCurr(s, v, fs))
        throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
    return v;
}

Currency StrToCurrDef(std::string_view s, Currency def, const TFormatSettings& fs) {
    Currency v;
    return TryStrToCurr(s, v, fs) ? v : def;
}

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}

// digits is a minimum width and never cuts: 10 with 4 gives "000A". Negative values show their
// 64-bit pattern, so -1 gives sixteen F. The loop runs at least once, which gives "0" for zero.
std::string IntToHex(int64_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    uint64_t v = static_cast<uint64_t>(value);
    std::string r;
    do {
        r.insert(r.begin(), hex[v & 15]);
        v >>= 4;
    } while (v);
    while (static_cast<int>(r.size()) < digits)
        r.insert(r.begin(), '0');
    return r;
}

bool TryStrToInt64(std::string_view s, int64_t& out) {
    return ParseInt64(s, out);
}

bool TryStrToInt(std::string_view s, int& out) {
    int64_t v;
    if (!ParseInt64(s, v))
        return false;
    // A hexadecimal text may give the full 32-bit pattern: "$FFFFFFFF" becomes -1, while the
    // decimal "4294967295" is refused.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        std::string_view t = TrimView(s);
        bool hex = !t.empty() && (t[0] == '$' || (t.size() > 1 && t[1] == 'x') || (t.size() > 1 && t[1] == 'X'));
        if (!hex || v > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
            return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    out = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

// The default is returned for malformed text and for numbers out of range alike.
int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

// The numeric form can be read back by TryStrToBool, which takes any number other than zero as
// true.
std::string BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs)
        return value ? "True" : "False";
    return value ? "-1" : "0";
}

// Tries the two words first, ignoring case and outer blanks, then a number: "-1" is true and "0"
// false. out is left alone when nothing matches.
bool TryStrToBool(std::string_view s, bool& out) {
    std::string_view t = TrimView(s);
    auto same = [&](std::string_view w) {
        if (t.size() != w.size())
            return false;
        for (size_t i = 0; i < t.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(t[i])) != std::tolower(static_cast<unsigned char>(w[i])))
                return false;
        return true;
    };
    if (same("true")) {
        out = true;
        return true;
    }
    if (same("false")) {
        out = false;
        return true;
    }
    double d;
    if (TryStrToFloat(t, d)) {
        out = d != 0;
        return true;
    }
    return false;
}

bool StrToBool(std::string_view s) {
    bool v;
    if (!TryStrToBool(s, v))
        throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
    return v;
}
