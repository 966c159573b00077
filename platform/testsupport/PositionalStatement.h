#pragma once

#include "platform/data/TDbDataSet.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace korvel::test {

// A query's text with each :NAME (outside quotes) as $n, and its bound values in that order, for the raw floor of
// a benchmark.
struct TPositionalStatement {
    std::string Sql;
    std::vector<std::string> Values;
    std::vector<bool> Nulls;

    // The values as libpq takes them, null for a null.
    std::vector<const char*> Pointers() const {
        std::vector<const char*> v;
        for (size_t i = 0; i < Values.size(); ++i)
            v.push_back(Nulls[i] ? nullptr : Values[i].c_str());
        return v;
    }
};

inline TPositionalStatement PositionalStatement(TDbDataSet& q) {
    TPositionalStatement p;
    std::map<std::string, int> numbers;
    const std::string text = q.SQL().Text();
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\'')
            quoted = !quoted;
        if (quoted || ch != ':' || i + 1 >= text.size() || !(std::isalpha(static_cast<unsigned char>(text[i + 1])))) {
            p.Sql += ch;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        const std::string name = text.substr(i + 1, end - i - 1);
        auto [it, added] = numbers.emplace(name, static_cast<int>(numbers.size()) + 1);
        if (added) {
            const TDbParam& par = q.ParamByName(name);
            p.Values.push_back(par.IsNull() ? std::string() : par.AsString());
            p.Nulls.push_back(par.IsNull());
        }
        p.Sql += "$" + std::to_string(it->second);
        i = end - 1;
    }
    return p;
}

} // namespace korvel::test
