#include "platform/rtl/Currency.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

// Round n / d half to even (d > 0).
int64_t DivRoundEven(__int128 n, __int128 d) {
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0)
        r = -r;
    __int128 twice = r * 2;
    // Division cuts toward zero, so the correction moves away from it: -25 / 10 stays at the even
    // -2, -35 / 10 goes from -3 to -4. The sign comes from n because q may be 0.
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += (n < 0) ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN)
        throw EOverflow("Floating point overflow");
    return static_cast<int64_t>(q);
}

} // namespace

Currency Currency::Round(int pDecimals, RoundingMode pMode) const {
    if (pDecimals >= 4)
        return *this;
    // below -16 places the step exceeds every amount, as it does at -16
    __int128 step = 1;
    for (int i = std::max(pDecimals, -16); i < 4; ++i)
        step *= 10;
    __int128 q = 0;
    switch (pMode) {
    case RoundingMode::HalfEven:
        q = DivRoundEven(raw_, step);
        break;
    case RoundingMode::TowardZero:
        q = raw_ / step;
        break;
    case RoundingMode::HalfTowardPositive: {
        // floor((raw + step / 2) / step): the half lands on the upper neighbour for either sign
        const __int128 n = static_cast<__int128>(raw_) + step / 2;
        q = n / step;
        // Division cut a negative n upward, so one step down gives the floor: -2.346 to two places
        // has n = -23410, q = -234 with remainder -10, then -235.
        if (n % step < 0)
            --q;
        break;
    }
    }
    // Rounding up near the top of the range can leave 64 bits although raw_ fits.
    const __int128 r = q * step;
    if (r > INT64_MAX || r < INT64_MIN)
        throw EOverflow("Floating point overflow");
    return FromRaw(static_cast<int64_t>(r));
}

Currency::Currency(double v) {
    double scaled = std::nearbyint(v * static_cast<double>(Scale));
    // The bounds are 2^63: the lower one is itself a valid int64_t, the upper one is not.
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18)
        throw EOverflow("Floating point overflow");
    raw_ = static_cast<int64_t>(scaled);
}

Currency& Currency::operator*=(Currency o) {
    return *this = *this * o;
}
Currency& Currency::operator/=(Currency o) {
    return *this = *this / o;
}

Currency operator*(Currency a, Currency b) {
    return Currency::FromRaw(DivRoundEven(static_cast<__int128>(a.raw_) * b.raw_, Currency::Scale));
}

Currency operator/(Currency a, Currency b) {
    if (b.raw_ == 0)
        throw EZeroDivide("Floating point division by zero");
    __int128 n = static_cast<__int128>(a.raw_) * Currency::Scale;
    __int128 d = b.raw_;
    // DivRoundEven needs a positive divisor, so the sign moves to the numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return Currency::FromRaw(DivRoundEven(n, d));
}

Currency operator*(Currency a, double b) {
    return Currency(a.ToDouble() * b);
}
Currency operator*(double a, Currency b) {
    return Currency(a * b.ToDouble());
}
Currency operator/(Currency a, double b) {
    if (b == 0)
        throw EZeroDivide("Floating point division by zero");
    return Currency(a.ToDouble() / b);
}

std::ostream& operator<<(std::ostream& os, Currency c) {
    int64_t raw = c.Raw();
    // Unsigned negation also yields the magnitude of INT64_MIN, which has no positive int64_t.
    uint64_t mag = raw < 0 ? uint64_t(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", raw < 0 ? "-" : "", static_cast<unsigned long long>(mag / 10000),
                  static_cast<unsigned long long>(mag % 10000));
    return os << buf;
}
