#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One match of a pattern: its byte offset and length in the searched UTF-8 text.
struct TRegExMatch {
    size_t Index = 0;
    size_t Length = 0;
    std::string Value;
};

// A compiled Perl-compatible pattern over UTF-8 texts; \w and \d are ASCII classes. A bad pattern raises
// Exception with the compiler's message.
class TRegEx {
public:
    explicit TRegEx(std::string_view pPattern, bool pIgnoreCase = false);
    ~TRegEx();
    TRegEx(const TRegEx&) = delete;
    TRegEx& operator=(const TRegEx&) = delete;

    // Every non-overlapping match, left to right.
    std::vector<TRegExMatch> Matches(std::string_view pTexto) const;
    bool IsMatch(std::string_view pTexto) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
