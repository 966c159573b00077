#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

enum TVarType { varEmpty, varNull, varInteger, varInt64, varDouble, varCurrency, varDate, varBoolean, varString };

// A value of one of the types the business code passes around untyped.
// Conversions follow the workstation's settings; impossible ones raise EVariantTypeCastError.
class Variant {
public:
    struct NullTag {};

    Variant() = default;
    Variant(NullTag) : v_(NullTag{}) {}
    Variant(int v) : v_(static_cast<int32_t>(v)) {}
    Variant(long v) : v_(static_cast<int64_t>(v)) {}
    Variant(long long v) : v_(static_cast<int64_t>(v)) {}
    Variant(unsigned v) : v_(static_cast<int64_t>(v)) {}
    Variant(unsigned long v) : v_(static_cast<int64_t>(v)) {}
    Variant(unsigned long long v) : v_(static_cast<int64_t>(v)) {}
    Variant(double v) : v_(v) {}
    Variant(Currency v) : v_(v) {}
    Variant(TDateTime v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v ? v : "")) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(std::string_view v) : v_(std::string(v)) {}

    static Variant Null() { return Variant(NullTag{}); }
    static Variant Unassigned() { return Variant(); }

    TVarType VarType() const { return static_cast<TVarType>(v_.index()); }
    bool IsNull() const { return VarType() == varNull; }
    bool IsEmpty() const { return VarType() == varEmpty; }
    // Empty or null.
    bool IsClear() const { return VarType() <= varNull; }

    std::string AsString() const;
    // The text held, read in place; nullptr when the value is not a text.
    const std::string* IfString() const { return std::get_if<std::string>(&v_); }
    int AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;

    // Ordering: <0, 0, >0. Null equals only null; empty compares as the empty text or zero;
    // a number against a text compares numerically when the text is a number, else as texts.
    int Compare(const Variant& other) const;
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
    friend bool operator<(const Variant& a, const Variant& b) { return a.Compare(b) < 0; }
    friend bool operator>(const Variant& a, const Variant& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const Variant& a, const Variant& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const Variant& a, const Variant& b) { return a.Compare(b) >= 0; }

private:
    std::variant<std::monostate, NullTag, int32_t, int64_t, double, Currency, TDateTime, bool, std::string> v_;
};

inline Variant Null() {
    return Variant::Null();
}
inline Variant Unassigned() {
    return Variant::Unassigned();
}
inline bool VarIsNull(const Variant& v) {
    return v.IsNull();
}
inline bool VarIsEmpty(const Variant& v) {
    return v.IsEmpty();
}
inline bool VarIsClear(const Variant& v) {
    return v.IsClear();
}
inline TVarType VarType(const Variant& v) {
    return v.VarType();
}
// Text of a variant; null gives the empty text.
inline std::string VarToStr(const Variant& v) {
    return v.IsNull() ? std::string() : v.AsString();
}
inline std::string VarToStrDef(const Variant& v, const std::string& def) {
    return v.IsClear() ? def : v.AsString();
}
