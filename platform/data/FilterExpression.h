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
    // The same with the values read in place: fieldValue returns a reference valid until the next call, or puts
    // the value in the scratch it is given and returns that.
    using TFieldRef = std::function<const Variant&(const std::string& name, Variant& scratch)>;
    bool EvaluateInPlace(const TFieldRef& fieldValue, bool caseInsensitive = false) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};
