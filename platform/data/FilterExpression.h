#pragma once

#include "platform/rtl/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // The names of the fields the expression reads, each once, in the order first met.
    const std::vector<std::string>& FieldNames() const { return names_; }
    // The same again with a field given by its place in FieldNames(), so a caller can look each name up once.
    using TFieldAt = std::function<const Variant&(size_t at, Variant& scratch)>;
    bool EvaluateAt(const TFieldAt& fieldValue, bool caseInsensitive = false) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
    std::vector<std::string> names_;
};
