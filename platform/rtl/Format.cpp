/*
 * Builds a text from a pattern in one pass: plain characters are copied, and each % specifier
 * turns one argument into a piece that is padded and appended. The cursor next picks the argument
 * and then moves on; an explicit index moves it, so later specifiers continue from there. The
 * argument's kind must suit the type letter. A malformed specifier, an unsuitable kind or a
 * missing argument throws EConvertError, so the caller never receives a half-built text.
 */
#include "platform/rtl/Format.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

#include <fmt/printf.h>

#include <cctype>

namespace {

[[noreturn]] void Invalid(std::string_view fmt) {
    throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

bool IsFloating(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Float || a.kind() == FormatArg::Kind::Curr;
}
bool IsInteger(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Int || a.kind() == FormatArg::Kind::UInt;
}

// Adds spaces but never cuts: a text already as long as the width, or the width -1 that stands for
// "none given", comes back unchanged.
std::string Pad(std::string s, int width, bool left) {
    int len = Length(s);
    if (width > len) {
        std::string fill(static_cast<size_t>(width - len), ' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

} // namespace

std::string FormatArgs(std::string_view fmt, const FormatArg* args, int count, const TFormatSettings& fs) {
    std::string out;
    int next = 0;
    size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // "%%" writes one percent sign and uses up no argument. A lone % at the end of the pattern
        // goes on to the end check below and throws.
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[index:][-][width][.prec]type
        auto readNumber = [&](int& value) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (next >= count || !IsInteger(args[next]))
                    Invalid(fmt);
                value = static_cast<int>(args[next++].AsInt());
                return true;
            }
            if (i >= fmt.size() || !std::isdigit(static_cast<unsigned char>(fmt[i])))
                return false;
            value = 0;
            while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])))
                value = value * 10 + (fmt[i++] - '0');
            return true;
        };
        int width = -1, prec = -1;
        bool left = false, zero = false;
        size_t save = i;
        int number = 0;
        // Digits are an index only when ':' follows; otherwise the position goes back and they are
        // read again as the width. Indexes count from 0, so "%1:s" takes the second argument,
        // while "%5s" has width 5.
        if (readNumber(number) && i < fmt.size() && fmt[i] == ':') {
            next = number;
            ++i;
        } else {
            i = save;
        }
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        // The 0 is not consumed, because it also reads as the first digit of the width: "%08d"
        // gives the zero flag and width 8.
        if (i < fmt.size() && fmt[i] == '0') {
            zero = true;
        }
        readNumber(width);
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A point without a number means precision 0, unlike no point at all, which leaves -1
            // and selects each type's default.
            if (!readNumber(prec))
                prec = 0;
        }
        if (i >= fmt.size())
            Invalid(fmt);
        char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i++])));
        // The empty argument that Format adds at the end of its list is outside count, so it is
        // never formatted.
        if (next >= count)
            Invalid(fmt);
        const FormatArg& a = args[next++];
        std::string piece;
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (!IsInteger(a))
                Invalid(fmt);
            std::string conv = "%";
            // For integers the precision is a minimum number of digits: "%.3d" with 7 gives "007".
            if (prec >= 0)
                conv += "." + std::to_string(prec);
            // Values are held in 64 bits, hence the ll forms. A negative Int is printed by 'x' as
            // its 64-bit two's complement, so -1 gives sixteen F digits.
            conv += type == 'x' ? "llX" : (a.kind() == FormatArg::Kind::UInt || type == 'u' ? "llu" : "lld");
            if (a.kind() == FormatArg::Kind::UInt)
                piece = fmt::sprintf(conv, static_cast<unsigned long long>(a.AsUInt()));
            else if (type == 'd')
                piece = fmt::sprintf(conv, static_cast<long long>(a.AsInt()));
            else
                piece = fmt::sprintf(conv, static_cast<unsigned long long>(a.AsInt()));
            // Zeros go between the sign and the digits: -5 with "%05d" has two characters, gets
            // three zeros and becomes "-0005". The piece then fills the width, so Pad adds
            // nothing.
            if (zero && !left && width > 0 && static_cast<int>(piece.size()) < width) {
                bool neg = !piece.empty() && piece[0] == '-';
                std::string digits = neg ? piece.substr(1) : piece;
                digits.insert(0, static_cast<size_t>(width - static_cast<int>(piece.size())), '0');
                piece = neg ? "-" + digits : digits;
            }
            break;
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (!IsFloating(a) && !IsInteger(a))
                Invalid(fmt);
            if (a.kind() == FormatArg::Kind::Float || IsInteger(a)) {
                double v = IsInteger(a) ? static_cast<double>(a.AsInt()) : a.AsDouble();
                // Types f, n and m use the precision as the count of decimals, while e and g use
                // it as the count of significant digits, 15 by default.
                switch (type) {
                case 'f':
                    piece = FloatToStrF(v, ffFixed, 15, prec < 0 ? 2 : prec, fs);
                    break;
                case 'n':
                    piece = FloatToStrF(v, ffNumber, 15, prec < 0 ? 2 : prec, fs);
                    break;
                case 'm':
                    piece = FloatToStrF(v, ffCurrency, 15, prec < 0 ? fs.CurrencyDecimals : prec, fs);
                    break;
                case 'e':
                    piece = FloatToStrF(v, ffExponent, prec < 0 ? 15 : prec, 3, fs);
                    break;
                default:
                    piece = FloatToStrF(v, ffGeneral, prec < 0 ? 15 : prec, 3, fs);
                    break;
                }
            } else {
                // Currency keeps its own type for f, n, m and g; only e goes through double. With
                // g the precision is not used.
                Currency v = a.AsCurrency();
                switch (type) {
                case 'f':
                    piece = CurrToStrF(v, ffFixed, prec < 0 ? 2 : prec, fs);
                    break;
                case 'n':
                    piece = CurrToStrF(v, ffNumber, prec < 0 ? 2 : prec, fs);
                    break;
                case 'm':
                    piece = CurrToStrF(v, ffCurrency, prec < 0 ? fs.CurrencyDecimals : prec, fs);
                    break;
                case 'e':
                    piece = FloatToStrF(v.ToDouble(), ffExponent, prec < 0 ? 15 : prec, 3, fs);
                    break;
                default:
                    piece = CurrToStr(v, fs);
                    break;
                }
            }
            // Same sign rule as for integers: -1.5 with "%08.2f" and a point as separator goes
            // from "-1.50" to "-0001.50".
            if (zero && !left && width > 0 && Length(piece) < width) {
                bool neg = !piece.empty() && piece[0] == '-';
                std::string body = neg ? piece.substr(1) : piece;
                body.insert(0, static_cast<size_t>(width - Length(piece)), '0');
                piece = neg ? "-" + body : body;
            }
            break;
        }
        // Accepts numbers as well as texts and writes them in their default form, with the
        // separators of fs where they apply.
        case 's': {
            if (a.kind() == FormatArg::Kind::Text)
                piece = std::string(a.AsText());
            else if (a.kind() == FormatArg::Kind::Int)
                piece = IntToStr(a.AsInt());
            else if (a.kind() == FormatArg::Kind::UInt)
                piece = std::to_string(a.AsUInt());
            else if (a.kind() == FormatArg::Kind::Float)
                piece = FloatToStr(a.AsDouble(), fs);
            else if (a.kind() == FormatArg::Kind::Curr)
                piece = CurrToStr(a.AsCurrency(), fs);
            else
                Invalid(fmt);
            // Here the precision is a maximum length, cutting the text before the width pads it:
            // "%5.3s" with "abcdef" gives "abc" after two spaces.
            if (prec >= 0)
                piece = Copy(piece, 1, prec);
            break;
        }
        case 'p': {
            if (!IsInteger(a))
                Invalid(fmt);
            // An integer argument fills just one of the two fields and leaves the other 0, so the
            // nonzero one is the value. 255 gives "00000000000000FF".
            piece = fmt::sprintf("%016llX", static_cast<unsigned long long>(a.AsUInt() ? a.AsUInt() : a.AsInt()));
            break;
        }
        default:
            Invalid(fmt);
        }
        out += Pad(std::move(piece), width, left);
    }
    return out;
}
