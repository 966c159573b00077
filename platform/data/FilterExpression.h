#pragma once

#include "platform/rtl/Variant.h"

#include <functional>
#include <memory>
#include <string>

// A client-side filter: comparisons (= <> < > <= >=), AND, OR, NOT, parentheses, quoted texts, numbers,
// IS [NOT] NULL. Keywords are case-insensitive and need no blanks around them.
class TFilterExpression {
public:
    // Raises EDatabaseError on a malformed expression.
    explicit TFilterExpression(const std::string& text);
    ~TFilterExpression();
    TFilterExpression(TFilterExpression&&) noexcept;
    TFilterExpression& operator=(TFilterExpression&&) noexcept;

    // fieldValue gives the value of a field by name and raises for an unknown one.
    bool Evaluate(const std::function<Variant(const std::string&)>& fieldValue, bool caseInsensitive = false) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};
