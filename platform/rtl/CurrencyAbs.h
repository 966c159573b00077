#pragma once

#include "platform/rtl/Currency.h"

// The amount without its sign.
constexpr Currency Abs(Currency c) {
    return c < Currency() ? -c : c;
}
