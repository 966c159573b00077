#pragma once

#include "platform/rtl/Currency.h"

#include <string>

// A number as decimal digits: value = 0.Digits × 10^Exponent (Digits without leading or trailing zeros).
struct DecimalDigits {
    bool Negative = false;
    std::string Digits; // empty for zero
    int Exponent = 0;

    // 15 significant digits of a double, as the workstation's float conversions keep.
    static DecimalDigits FromDouble(double v, int precision = 15);
    static DecimalDigits FromCurrency(Currency c);

    // Round half away from zero so that at most `decimals` digits follow the point.
    void RoundToDecimals(int decimals);
    // Round half away from zero to at most `count` significant digits.
    void RoundToDigits(int count);
    bool IsZero() const { return Digits.empty(); }
    // Digits of the integer part ("0" when none) and of the fraction (exactly `decimals`).
    std::string IntegerDigits() const;
    std::string FractionDigits(int decimals) const;

private:
    void Normalize();
};
