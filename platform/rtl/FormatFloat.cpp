/*
 * Turns double and Currency values into text, either by a mask or by one of the TFloatFormat
 * forms. The entry points for doubles settle NaN and infinities first, then the value becomes
 * DecimalDigits, so that rounding and layout work on decimal digits. A mask is split into
 * sections, one is chosen by sign and rounded value, measured by Analyse and written by
 * FormatSection, which walks the same characters again; both walks must agree on what is a quote,
 * a placeholder or an exponent. DecimalDigits is passed by value, so rounding never alters the
 * caller's copy.
 */
#include "platform/rtl/DecimalDigits.h"
#include "platform/rtl/Format.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Splits a mask into its sections at ';' outside quotes.
std::vector<std::string_view> Sections(std::string_view mask) {
    // The pieces are views into the mask, so they last only as long as the caller's text. At least
    // one piece is returned, even for an empty mask, which lets FormatDecimal read secs[0]
    // unchecked.
    std::vector<std::string_view> out;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            // Only the same mark closes a quote, so a ';' or the other kind of mark inside it is
            // plain text.
            quote = c;
        } else if (c == ';' && out.size() < 2) {
            // Stops splitting after two cuts: a third ';' stays in the last section and is printed
            // as a literal.
            out.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(mask.substr(start));
    return out;
}

// Counts taken from one section. For "#,##0.0#" they are intPlaceholders 4, intZeros 1,
// maxDecimals 2, minDecimals 1 and thousands true.
struct MaskInfo {
    int intPlaceholders = 0; // '0' and '#' before the point
    int intZeros = 0;        // placeholders from the first '0' to the point
    int maxDecimals = 0;
    int minDecimals = 0;
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
    int expZeros = 0;
};

MaskInfo Analyse(std::string_view m) {
    MaskInfo r;
    char quote = 0;
    int firstZero = -1;
    bool afterPoint = false;
    for (size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        // Placeholders after the exponent do not count as digits of the number; its zeros were
        // already counted when the 'E' was met.
        if (r.scientific)
            break;
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (afterPoint) {
                ++r.maxDecimals;
                // The last '0' sets the minimum, so a '#' before it is forced as well: ".#0" gives
                // a minimum of 2.
                if (c == '0')
                    r.minDecimals = r.maxDecimals;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = r.intPlaceholders;
                ++r.intPlaceholders;
            }
            break;
        case '.':
            if (!afterPoint) {
                afterPoint = true;
                r.hasPoint = true;
            }
            break;
        case ',':
            if (!afterPoint)
                r.thousands = true;
            break;
        case 'E':
        case 'e':
            // An 'E' without a sign after it is ordinary text; FormatSection makes the same test.
            if (i + 1 < m.size() && (m[i + 1] == '+' || m[i + 1] == '-')) {
                r.scientific = true;
                for (size_t k = i + 2; k < m.size() && m[k] == '0'; ++k)
                    ++r.expZeros;
            }
            break;
        default:
            break;
        }
    }
    // From the first '0' on, every integer placeholder pads, even a '#': "0##" gives 3 - 0 = 3.
    r.intZeros = firstZero < 0 ? 0 : r.intPlaceholders - firstZero;
    return r;
}

std::string FormatSection(std::string_view m, const MaskInfo& info, DecimalDigits d, bool minus,
                          const TFormatSettings& fs) {
    std::string intDigits, fracDigits, expText;
    if (info.scientific) {
        int intCount = info.intPlaceholders > 0 ? info.intPlaceholders : 1;
        // Exponent counts the digits before the decimal point. With "0.00E+00", 12345 has Exponent
        // 5 and is rounded to 3 digits, 123; exp is 5 - 1 = 4, the mantissa gets Exponent 1, and
        // the result is 1.23 with exponent +04. Rounding must come first, because a carry can
        // raise Exponent.
        d.RoundToDigits(intCount + info.maxDecimals);
        int exp = d.IsZero() ? 0 : d.Exponent - intCount;
        DecimalDigits mant = d;
        if (!mant.IsZero())
            mant.Exponent = intCount;
        intDigits = mant.IntegerDigits();
        fracDigits = mant.FractionDigits(info.maxDecimals);
        std::string e = std::to_string(exp < 0 ? -exp : exp);
        while (static_cast<int>(e.size()) < info.expZeros)
            e.insert(e.begin(), '0');
        expText = e;
        // sign of the exponent is written where the mask has it
        if (exp < 0)
            expText = "-" + e;
        else
            expText = "+" + e;
    } else {
        intDigits = d.IntegerDigits();
        fracDigits = d.FractionDigits(info.maxDecimals);
    }
    // Drops trailing zeros that only '#' asked for: with "0.0##" the fraction 500 shrinks to 5,
    // but never below minDecimals.
    while (static_cast<int>(fracDigits.size()) > info.minDecimals && fracDigits.back() == '0')
        fracDigits.pop_back();
    // Without a '0' before the point a lone zero is not shown, so 0.5 under "#.00" starts at the
    // separator.
    if (intDigits == "0" && info.intZeros == 0)
        intDigits.clear();
    while (static_cast<int>(intDigits.size()) < info.intZeros)
        intDigits.insert(intDigits.begin(), '0');

    const int D = static_cast<int>(intDigits.size());
    const int P = info.intPlaceholders;
    std::string out;
    // The sign precedes everything, literals included: -5 under "R$ 0.00" gives "-R$ 5,00" with
    // the default settings.
    if (minus)
        out += '-';
    int placeholder = 0; // integer placeholders seen
    int fracShown = 0;
    bool afterPoint = false;
    // Writes one integer digit and, if a multiple of three digits remains to its right, the
    // separator. Grouping depends on the digits alone, not on where the mask has its commas.
    auto emitInt = [&](int idx) {
        out += intDigits[idx];
        int right = D - 1 - idx;
        if (info.thousands && right > 0 && right % 3 == 0)
            out += fs.ThousandSeparator;
    };
    char quote = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        char c = m[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!afterPoint) {
                // Digits are aligned to the placeholders from the right, so the first placeholder
                // also writes those that have no place of their own. 1234567 under "#,##0" has D 7
                // and P 4: the first '#' writes 1, 2, 3 and then its own 4, and the others write
                // 5, 6 and 7.
                if (placeholder == 0)
                    for (int k = 0; k < D - P; ++k)
                        emitInt(k);
                int right = P - 1 - placeholder;
                // A placeholder further left than the number reaches writes nothing.
                if (right < D)
                    emitInt(D - 1 - right);
                ++placeholder;
            } else {
                if (fracShown < static_cast<int>(fracDigits.size()))
                    out += fracDigits[fracShown];
                ++fracShown;
            }
            break;
        case '.':
            if (!afterPoint) {
                // With no placeholder before the point nothing has written the integer part yet,
                // so it goes out here: 12.5 under ".00" keeps its 12.
                if (P == 0)
                    for (int k = 0; k < D; ++k)
                        emitInt(k);
                afterPoint = true;
                // No separator is left dangling when '#' decimals vanish: 5 under "0.##" is "5".
                if (!fracDigits.empty())
                    out += fs.DecimalSeparator;
            } else {
                out += c;
            }
            break;
        case ',':
            if (afterPoint)
                out += c;
            break;
        case 'E':
        case 'e':
            if (info.scientific && i + 1 < m.size() && (m[i + 1] == '+' || m[i + 1] == '-')) {
                out += c;
                // A minus is shown for either mask sign, a plus only when the mask has '+'.
                if (m[i + 1] == '+' || expText[0] == '-')
                    out += expText[0];
                out += expText.substr(1);
                // Skips the sign and the zeros, which expText already covers, then steps back one
                // because the loop advances again.
                i += 2;
                while (i < m.size() && m[i] == '0')
                    ++i;
                --i;
            } else {
                out += c;
            }
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

std::string FormatDecimal(std::string_view mask, DecimalDigits value, const TFormatSettings& fs) {
    auto secs = Sections(mask);
    bool negative = value.Negative;
    std::string_view sec = secs[0];
    bool minus = false;
    // A filled second section shows negatives in its own way, such as brackets, so no minus is
    // added. If it is empty, the first section is used with a minus.
    if (negative && secs.size() > 1 && !secs[1].empty())
        sec = secs[1];
    else if (negative)
        minus = true;
    MaskInfo info = Analyse(sec);
    DecimalDigits rounded = value;
    // A scientific section is left unrounded here, since fixed decimals would turn a small value
    // such as 0.00012 into zero; FormatSection rounds it by significant digits.
    if (!info.scientific)
        rounded.RoundToDecimals(info.maxDecimals);
    // Zero is judged after rounding. -0.004 under "0.00;(0.00)" becomes zero, returns to the first
    // section and prints without brackets or minus. A new section has its own counts, hence the
    // second Analyse.
    if (rounded.IsZero()) {
        if (secs.size() > 2 && !secs[2].empty()) {
            sec = secs[2];
            info = Analyse(sec);
        } else if (negative && secs.size() > 1 && !secs[1].empty()) {
            sec = secs[0];
            info = Analyse(sec);
        }
        minus = false;
    }
    // A section without placeholders or point is pure text, and neither digits nor sign are added
    // to it.
    if (info.intPlaceholders == 0 && info.maxDecimals == 0 && !info.hasPoint)
        return FormatSection(sec, info, DecimalDigits{}, false, fs);
    rounded.Negative = false;
    return FormatSection(sec, info, rounded, minus, fs);
}

std::string GeneralForm(DecimalDigits d, int precision, const TFormatSettings& fs) {
    if (d.IsZero())
        return "0";
    d.RoundToDigits(precision);
    if (d.IsZero())
        return "0";
    std::string out = d.Negative ? "-" : "";
    int n = static_cast<int>(d.Digits.size());
    // Exponent -3 still prints plainly, as in 0.0001234; one step smaller turns to the E form, as
    // does a number with more integer digits than the precision.
    if (d.Exponent > precision || d.Exponent < -3) {
        out += d.Digits[0];
        if (n > 1) {
            out += fs.DecimalSeparator;
            out += d.Digits.substr(1);
        }
        out += 'E';
        int e = d.Exponent - 1;
        out += std::to_string(e);
        return out;
    }
    out += d.IntegerDigits();
    // Digits left after the point: 12.345 has 5 digits and Exponent 2, so 3 decimals. A number
    // whose digits end before the point gets none.
    std::string frac = d.FractionDigits(n - d.Exponent > 0 ? n - d.Exponent : 0);
    if (!frac.empty()) {
        out += fs.DecimalSeparator;
        out += frac;
    }
    return out;
}

std::string FixedForm(DecimalDigits d, int digits, bool thousands, const TFormatSettings& fs) {
    d.RoundToDecimals(digits);
    std::string ip = d.IntegerDigits();
    std::string out = d.Negative ? "-" : "";
    for (size_t i = 0; i < ip.size(); ++i) {
        out += ip[i];
        size_t right = ip.size() - 1 - i;
        if (thousands && right > 0 && right % 3 == 0)
            out += fs.ThousandSeparator;
    }
    if (digits > 0) {
        out += fs.DecimalSeparator;
        out += d.FractionDigits(digits);
    }
    return out;
}

std::string CurrencyForm(DecimalDigits d, int digits, const TFormatSettings& fs) {
    bool neg = d.Negative;
    // The sign is taken off so that it can go before the currency text and not between it and the
    // number.
    d.Negative = false;
    std::string n = FixedForm(d, digits, true, fs);
    std::string cs(fs.CurrencyString);
    std::string r;
    switch (fs.CurrencyFormat) {
    case 0:
        r = cs + n;
        break;
    case 1:
        r = n + cs;
        break;
    case 3:
        r = n + " " + cs;
        break;
    default:
        r = cs + " " + n;
        break;
    }
    // A minus is added only if a nonzero digit survived rounding: -0.004 at two decimals leaves
    // just zeros and a separator.
    if (neg && n.find_first_not_of("0,.") != std::string::npos)
        r = "-" + r;
    return r;
}

std::string FloatForm(DecimalDigits d, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    switch (format) {
    case ffGeneral:
        return GeneralForm(d, precision, fs);
    case ffExponent: {
        if (precision < 1)
            precision = 1;
        d.RoundToDigits(precision);
        std::string out = d.Negative ? "-" : "";
        std::string ds = d.Digits;
        // Pads to the full precision, which is at least 1, so ds[0] exists even if the value
        // brought no digits.
        while (static_cast<int>(ds.size()) < precision)
            ds += '0';
        out += ds[0];
        if (precision > 1) {
            out += fs.DecimalSeparator;
            out += ds.substr(1);
        }
        int e = d.IsZero() ? 0 : d.Exponent - 1;
        std::string es = std::to_string(e < 0 ? -e : e);
        // In this form digits is the least width of the exponent, not a number of decimals.
        while (static_cast<int>(es.size()) < digits)
            es.insert(es.begin(), '0');
        out += "E";
        out += e < 0 ? "-" : "+";
        out += es;
        return out;
    }
    case ffFixed:
        return FixedForm(d, digits, false, fs);
    case ffNumber:
        return FixedForm(d, digits, true, fs);
    case ffCurrency:
        return CurrencyForm(d, digits, fs);
    }
    return GeneralForm(d, precision, fs);
}

} // namespace

std::string FormatFloat(std::string_view mask, double value, const TFormatSettings& fs) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (mask.empty())
        return FloatToStr(value, fs);
    return FormatDecimal(mask, DecimalDigits::FromDouble(value), fs);
}

std::string FormatCurr(std::string_view mask, Currency value, const TFormatSettings& fs) {
    if (mask.empty())
        return CurrToStr(value, fs);
    return FormatDecimal(mask, DecimalDigits::FromCurrency(value), fs);
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
    return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (precision < 1)
        precision = 1;
    // A double holds 15 decimal digits reliably; more would show binary noise.
    if (precision > 15)
        precision = 15;
    if (digits > 18)
        digits = 18;
    if (digits < 0)
        digits = 0;
    DecimalDigits d = DecimalDigits::FromDouble(value, precision);
    return FloatForm(d, format, precision, digits, fs);
}

std::string CurrToStr(Currency value, const TFormatSettings& fs) {
    return GeneralForm(DecimalDigits::FromCurrency(value), 19, fs);
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
    // The general form ignores digits, so leaving them uncapped there has no effect.
    if (digits > 4 && format != ffGeneral)
        digits = digits > 18 ? 18 : digits;
    return FloatForm(DecimalDigits::FromCurrency(value), format, 19, digits < 0 ? 0 : digits, fs);
}
