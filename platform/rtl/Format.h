#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

// One argument of Format: integers, floating values, currency and texts.
class FormatArg {
public:
    enum class Kind { None, Int, UInt, Float, Curr, Text };

    FormatArg() = default;
    FormatArg(int v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::UInt), u_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::UInt), u_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::UInt), u_(v) {}
    FormatArg(short v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned short v) : kind_(Kind::UInt), u_(v) {}
    FormatArg(bool v) : kind_(Kind::Int), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(Kind::Text), c_(v), isChar_(true) {}
    FormatArg(double v) : kind_(Kind::Float), d_(v) {}
    FormatArg(float v) : kind_(Kind::Float), d_(v) {}
    FormatArg(long double v) : kind_(Kind::Float), d_(static_cast<double>(v)) {}
    FormatArg(TDateTime v) : kind_(Kind::Float), d_(v.Val) {}
    FormatArg(Currency v) : kind_(Kind::Curr), c4_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}

    Kind kind() const { return kind_; }
    int64_t AsInt() const { return i_; }
    uint64_t AsUInt() const { return u_; }
    double AsDouble() const { return d_; }
    Currency AsCurrency() const { return c4_; }
    std::string_view AsText() const { return isChar_ ? std::string_view(&c_, 1) : s_; }

private:
    Kind kind_ = Kind::None;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double d_ = 0;
    Currency c4_;
    std::string_view s_;
    char c_ = 0;
    bool isChar_ = false;
};

// Format with %[index:][-][width][.prec]type with d u x e f g n m s p; floating
// conversions use the workstation's separators, %f/%n default to two decimals, %x is upper case.
std::string FormatArgs(std::string_view fmt, const FormatArg* args, int count,
                       const TFormatSettings& fs = FormatSettings);

template <class... A> std::string Format(std::string_view fmt, const A&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return FormatArgs(fmt, list, static_cast<int>(sizeof...(A)));
}

// Masks: 0 digit, # optional digit, . decimal point, , thousands, E+00 exponent, 'x' or "x" literal,
// sections "positive;negative;zero". Rounding is half away from zero.
std::string FormatFloat(std::string_view mask, double value, const TFormatSettings& fs = FormatSettings);
std::string FormatCurr(std::string_view mask, Currency value, const TFormatSettings& fs = FormatSettings);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
using enum TFloatFormat;

// General form with 15 significant digits (0.3 prints "0,3").
std::string FloatToStr(double value, const TFormatSettings& fs = FormatSettings);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = FormatSettings);
std::string CurrToStr(Currency value, const TFormatSettings& fs = FormatSettings);
std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs = FormatSettings);

// Text to number with the settings' decimal separator; blanks around are allowed, thousands are not.
double StrToFloat(std::string_view s, const TFormatSettings& fs = FormatSettings);
bool TryStrToFloat(std::string_view s, double& out, const TFormatSettings& fs = FormatSettings);
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs = FormatSettings);
Currency StrToCurr(std::string_view s, const TFormatSettings& fs = FormatSettings);
bool TryStrToCurr(std::string_view s, Currency& out, const TFormatSettings& fs = FormatSettings);
Currency StrToCurrDef(std::string_view s, Currency def, const TFormatSettings& fs = FormatSettings);

std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);
// Decimal (or $/0x hexadecimal) integer; leading and trailing blanks allowed.
int StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int StrToIntDef(std::string_view s, int def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
bool TryStrToInt(std::string_view s, int& out);
bool TryStrToInt64(std::string_view s, int64_t& out);

// "True"/"False" with useBoolStrs, else "-1"/"0".
std::string BoolToStr(bool value, bool useBoolStrs = false);
// "True"/"False" in any case, or a number (0 false).
bool StrToBool(std::string_view s);
bool TryStrToBool(std::string_view s, bool& out);

// Date patterns: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// am/pm a/p c t tt / : and quoted literals.
std::string FormatDateTime(std::string_view format, TDateTime dt, const TFormatSettings& fs = FormatSettings);
std::string DateToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings);
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings);
// Short date, and the long time when the time of day is not zero.
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs = FormatSettings);
// Texts in the short date order (day, month, year), with an optional time.
TDateTime StrToDate(std::string_view s, const TFormatSettings& fs = FormatSettings);
TDateTime StrToTime(std::string_view s, const TFormatSettings& fs = FormatSettings);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs = FormatSettings);
bool TryStrToDate(std::string_view s, TDateTime& out, const TFormatSettings& fs = FormatSettings);
bool TryStrToTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = FormatSettings);
bool TryStrToDateTime(std::string_view s, TDateTime& out, const TFormatSettings& fs = FormatSettings);
TDateTime StrToDateDef(std::string_view s, TDateTime def, const TFormatSettings& fs = FormatSettings);
TDateTime StrToDateTimeDef(std::string_view s, TDateTime def, const TFormatSettings& fs = FormatSettings);
