#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>

// How Currency::Round settles the digits it drops.
enum class RoundingMode {
    HalfTowardPositive, // an exact half goes toward +infinity: 2.345 gives 2.35, -2.345 gives -2.34
    HalfEven,           // an exact half goes to the even neighbour: 2.345 gives 2.34
    TowardZero,         // the dropped digits are cut: 2.349 gives 2.34, -2.349 gives -2.34
};

// Fixed-point amount: a 64-bit integer of ten-thousandths (four decimals).
class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int v) : raw_(static_cast<int64_t>(v) * Scale) {}
    constexpr Currency(long v) : raw_(static_cast<int64_t>(v) * Scale) {}
    constexpr Currency(long long v) : raw_(static_cast<int64_t>(v) * Scale) {}
    // Rounded to four decimals, an exact half to the even neighbour (as the FPU stores it).
    Currency(double v);

    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    constexpr int64_t Raw() const { return raw_; }

    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    explicit operator double() const { return ToDouble(); }
    // Integer part, cut toward zero.
    constexpr int64_t Trunc() const { return raw_ / Scale; }
    // To pDecimals places (negative: tens, hundreds...), exactly on the ten-thousandths; four places or more
    // leave the value as it is.
    Currency Round(int pDecimals, RoundingMode pMode) const;

    constexpr Currency operator-() const { return FromRaw(-raw_); }
    Currency& operator+=(Currency o) {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ -= o.raw_;
        return *this;
    }
    Currency& operator*=(Currency o);
    Currency& operator/=(Currency o);

    friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.raw_ + b.raw_); }
    friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.raw_ - b.raw_); }
    // Product and quotient are exact to the 4th decimal, rounded half to even.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);
    // With a floating factor the result is computed in double and rounded back.
    friend Currency operator*(Currency a, double b);
    friend Currency operator*(double a, Currency b);
    friend Currency operator/(Currency a, double b);

    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    int64_t raw_ = 0;
};

inline double CurrToDouble(Currency c) {
    return c.ToDouble();
}

// Writes the value with a point and four decimals ("-12.3400"), for logs and test output.
std::ostream& operator<<(std::ostream& os, Currency c);
