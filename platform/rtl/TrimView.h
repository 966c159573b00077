#pragma once

#include <string_view>

// The text without the blanks and control characters around it, as Trim gives it, without a copy.
inline std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// True when the text holds nothing but blanks and control characters.
inline bool IsBlank(std::string_view s) {
    return TrimView(s).empty();
}
