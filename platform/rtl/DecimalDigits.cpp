/*
 * Turns doubles and currency amounts into a sign, a digit string and a decimal exponent, then
 * rounds and slices them as text. Normalize strips outer zeros after each conversion or rounding
 * and gives zero a single form: no digits, exponent 0, no sign. Because rounding sees the digits
 * already printed at the chosen precision, 2.675 rounds to 2.68 although the double lies slightly
 * below it.
 */
#include "platform/rtl/DecimalDigits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

DecimalDigits DecimalDigits::FromDouble(double v, int precision) {
    DecimalDigits r;
    // NaN and the infinities come out as zero too.
    if (v == 0 || !std::isfinite(v))
        return r;
    r.Negative = v < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // buf: d.ddddde[+-]xx
    std::string s(buf);
    auto e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            r.Digits += s[i];
    // The format puts one digit before the point, this type none, hence the + 1: 12.5 prints as
    // 1.25e+01 and becomes 125 with exponent 2.
    r.Exponent = std::atoi(s.c_str() + e + 1) + 1;
    r.Normalize();
    return r;
}

DecimalDigits DecimalDigits::FromCurrency(Currency c) {
    DecimalDigits r;
    int64_t raw = c.Raw();
    if (raw == 0)
        return r;
    r.Negative = raw < 0;
    uint64_t mag = raw < 0 ? uint64_t(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    r.Digits = std::to_string(mag);
    // Four of the digits are decimals: 12.34 is raw 123400, six digits, so the exponent is 2.
    r.Exponent = static_cast<int>(r.Digits.size()) - 4;
    r.Normalize();
    return r;
}

void DecimalDigits::Normalize() {
    size_t lead = 0;
    while (lead < Digits.size() && Digits[lead] == '0')
        ++lead;
    Digits.erase(0, lead);
    Exponent -= static_cast<int>(lead);
    while (!Digits.empty() && Digits.back() == '0')
        Digits.pop_back();
    if (Digits.empty()) {
        Exponent = 0;
        Negative = false;
    }
}

void DecimalDigits::RoundToDigits(int count) {
    if (count < 0)
        count = 0;
    if (static_cast<int>(Digits.size()) <= count)
        return;
    bool up = Digits[count] >= '5';
    Digits.resize(count);
    if (up) {
        int i = count - 1;
        while (i >= 0 && Digits[i] == '9') {
            Digits[i] = '0';
            --i;
        }
        // The carry ran off the front: 9.99 to two digits becomes 00, then 100 with exponent 2,
        // which is 10.
        if (i < 0) {
            Digits.insert(Digits.begin(), '1');
            ++Exponent;
        } else {
            ++Digits[i];
        }
    }
    Normalize();
}

void DecimalDigits::RoundToDecimals(int decimals) {
    if (Digits.empty())
        return;
    int keep = Exponent + decimals;
    // The value is below a tenth of the last kept place, so it cannot round up.
    if (keep < 0) {
        Digits.clear();
        Normalize();
        return;
    }
    if (keep == 0) {
        // Only the rounding digit is left: 0.5 and above rounds to one unit of the last place.
        bool up = Digits[0] >= '5';
        Digits = up ? "1" : "";
        Exponent = up ? -decimals + 1 : 0;
        Normalize();
        return;
    }
    RoundToDigits(keep);
}

std::string DecimalDigits::IntegerDigits() const {
    if (Exponent <= 0 || Digits.empty())
        return "0";
    std::string r;
    for (int i = 0; i < Exponent; ++i)
        r += i < static_cast<int>(Digits.size()) ? Digits[i] : '0';
    return r;
}

std::string DecimalDigits::FractionDigits(int decimals) const {
    std::string r;
    for (int k = 0; k < decimals; ++k) {
        // A negative index stands for a zero right after the point: 0.05 has exponent -1, so its
        // fraction reads 0, then 5.
        int idx = Exponent + k;
        r += (idx >= 0 && idx < static_cast<int>(Digits.size())) ? Digits[idx] : '0';
    }
    return r;
}
