#pragma once

#include <string>
#include <string_view>

// The decimal digits of a text, in order; everything else left out.
inline std::string OnlyDigits(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9')
            r += c;
    return r;
}
