/*
 * Converts a value held under one type to the type the caller asks for, and orders values of mixed
 * types. The held alternative picks the branch; empty turns into zero, false or the empty text,
 * while null raises a cast error in all the conversions. AsInteger goes through AsInt64, and
 * AsCurrency, AsDateTime and AsBoolean fall back on AsDouble. Compare uses the same conversions,
 * and the equality operator rests on Compare.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>

namespace {

const char* TypeName(TVarType t) {
    switch (t) {
    case varEmpty:
        return "Empty";
    case varNull:
        return "Null";
    case varInteger:
        return "Integer";
    case varInt64:
        return "Int64";
    case varDouble:
        return "Double";
    case varCurrency:
        return "Currency";
    case varDate:
        return "Date";
    case varBoolean:
        return "Boolean";
    case varString:
        return "String";
    }
    return "Unknown";
}

[[noreturn]] void CastError(TVarType from, TVarType to) {
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") + TypeName(from) + ") into type (" +
                                TypeName(to) + ")");
}

// Relies on the order of TVarType: the range from varInteger to varBoolean takes in dates and
// booleans and leaves out empty, null and text.
bool IsNumeric(TVarType t) {
    return t >= varInteger && t <= varBoolean;
}

} // namespace

std::string Variant::AsString() const {
    switch (VarType()) {
    case varEmpty:
        return {};
    case varNull:
        CastError(varNull, varString);
    case varInteger:
        return IntToStr(std::get<int32_t>(v_));
    case varInt64:
        return IntToStr(std::get<int64_t>(v_));
    case varDouble:
        return FloatToStr(std::get<double>(v_));
    case varCurrency:
        return CurrToStr(std::get<Currency>(v_));
    case varDate:
        return DateTimeToStr(std::get<TDateTime>(v_));
    case varBoolean:
        return std::get<bool>(v_) ? "True" : "False";
    case varString:
        return std::get<std::string>(v_);
    }
    return {};
}

int64_t Variant::AsInt64() const {
    switch (VarType()) {
    case varEmpty:
        return 0;
    case varInteger:
        return std::get<int32_t>(v_);
    case varInt64:
        return std::get<int64_t>(v_);
    case varDouble: {
        // round half to even, as the FPU does
        double d = std::nearbyint(std::get<double>(v_));
        // The bound lies just under 2^63 (about 9.223e18), so the cast below cannot overflow; NaN
        // and infinities are refused too.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            CastError(varDouble, varInt64);
        return static_cast<int64_t>(d);
    }
    case varCurrency: {
        Currency c = std::get<Currency>(v_);
        return static_cast<int64_t>(std::nearbyint(c.ToDouble()));
    }
    case varDate:
        return static_cast<int64_t>(std::nearbyint(std::get<TDateTime>(v_).Val));
    case varBoolean:
        // True is -1 here and in AsDouble, so a true value compares equal to the number -1, not to
        // 1.
        return std::get<bool>(v_) ? -1 : 0;
    case varString: {
        const std::string& s = std::get<std::string>(v_);
        int64_t i;
        // The integer parse goes first to keep all the digits of a large number; a double holds 53
        // bits, so 9007199254740993 would become 9007199254740992.
        if (TryStrToInt64(s, i))
            return i;
        double d;
        if (TryStrToFloat(s, d) && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return static_cast<int64_t>(std::nearbyint(d));
        CastError(varString, varInt64);
    }
    default:
        CastError(VarType(), varInt64);
    }
}

int Variant::AsInteger() const {
    int64_t v = AsInt64();
    // Tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483648 is refused.
    // The error names the held type, not Int64.
    if (v < INT32_MIN || v > INT32_MAX)
        CastError(VarType(), varInteger);
    return static_cast<int>(v);
}

double Variant::AsDouble() const {
    switch (VarType()) {
    case varEmpty:
        return 0;
    case varInteger:
        return std::get<int32_t>(v_);
    case varInt64:
        return static_cast<double>(std::get<int64_t>(v_));
    case varDouble:
        return std::get<double>(v_);
    case varCurrency:
        return std::get<Currency>(v_).ToDouble();
    case varDate:
        return std::get<TDateTime>(v_).Val;
    case varBoolean:
        return std::get<bool>(v_) ? -1 : 0;
    case varString: {
        double d;
        if (TryStrToFloat(std::get<std::string>(v_), d))
            return d;
        CastError(varString, varDouble);
    }
    default:
        CastError(VarType(), varDouble);
    }
}

// Integers and texts are turned into Currency without an AsDouble step. Empty, doubles, dates and
// booleans go by AsDouble, and so does null, whose error then names Double as the target.
Currency Variant::AsCurrency() const {
    switch (VarType()) {
    case varCurrency:
        return std::get<Currency>(v_);
    case varInteger:
        return Currency(std::get<int32_t>(v_));
    case varInt64:
        return Currency(static_cast<long long>(std::get<int64_t>(v_)));
    case varString: {
        Currency c;
        if (TryStrToCurr(std::get<std::string>(v_), c))
            return c;
        CastError(varString, varCurrency);
    }
    default:
        return Currency(AsDouble());
    }
}

TDateTime Variant::AsDateTime() const {
    switch (VarType()) {
    case varDate:
        return std::get<TDateTime>(v_);
    case varString: {
        TDateTime d;
        if (TryStrToDateTime(std::get<std::string>(v_), d))
            return d;
        CastError(varString, varDate);
    }
    default:
        return TDateTime(AsDouble());
    }
}

bool Variant::AsBoolean() const {
    switch (VarType()) {
    case varEmpty:
        return false;
    case varBoolean:
        return std::get<bool>(v_);
    case varString: {
        bool b;
        if (TryStrToBool(std::get<std::string>(v_), b))
            return b;
        CastError(varString, varBoolean);
    }
    // Caught here so that the error names Boolean; the default branch would report Double.
    case varNull:
        CastError(varNull, varBoolean);
    default:
        return AsDouble() != 0;
    }
}

// The order of the tests matters: null is settled first because the conversions would raise on it,
// and the pairs of like types come before the general comparison by double.
int Variant::Compare(const Variant& o) const {
    TVarType a = VarType(), b = o.VarType();
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a == varNull || b == varNull)
        return a == b ? 0 : (a == varNull ? -1 : 1);
    if (a == varString && b == varString)
        return CompareStr(std::get<std::string>(v_), std::get<std::string>(o.v_));
    if (a == varEmpty && b == varEmpty)
        return 0;
    if (a == varString || b == varString) {
        const Variant& num = a == varString ? o : *this;
        const Variant& txt = a == varString ? *this : o;
        // The number is compared with the text, so the sign is turned when the text stands on the
        // left: "10" against 9 gives sign(9, 10) = -1, and flip makes it 1.
        int flip = a == varString ? -1 : 1;
        if (num.IsEmpty())
            return flip * CompareStr("", std::get<std::string>(txt.v_));
        double d;
        if (TryStrToFloat(std::get<std::string>(txt.v_), d))
            return flip * sign(num.AsDouble(), d);
        return flip * CompareStr(num.AsString(), std::get<std::string>(txt.v_));
    }
    if (a == varCurrency && b == varCurrency)
        return sign(std::get<Currency>(v_), std::get<Currency>(o.v_));
    // Compared as integers because two neighbours above 2^53 can become the same double.
    if ((a == varInteger || a == varInt64) && (b == varInteger || b == varInt64))
        return sign(AsInt64(), o.AsInt64());
    if (IsNumeric(a) || IsNumeric(b) || a == varEmpty || b == varEmpty)
        return sign(AsDouble(), o.AsDouble());
    return 0;
}

// Equality crosses types: the integer 1 equals the double 1.0, and an empty value equals 0.
bool operator==(const Variant& a, const Variant& b) {
    return a.Compare(b) == 0;
}
