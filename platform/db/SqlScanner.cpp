#include "platform/db/SqlScanner.h"

#include <cctype>

namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

// When s[i] opens a quoted text, a quoted identifier, a comment or a dollar-quoted body,
// returns the position just past its end (or the end of s); otherwise returns i. before is the text
// the server sees ahead of s[i]: what precedes a quote or a '$' decides how it reads.
size_t SkipLiteral(std::string_view s, size_t i, std::string_view before) {
    const size_t n = s.size();
    const char c = s[i];
    const size_t b = before.size();
    if (c == '\'' || c == '"') {
        // E'...' texts may escape a quote with a backslash.
        const bool escapes = c == '\'' && b > 0 && (before[b - 1] == 'E' || before[b - 1] == 'e') &&
                             (b < 2 || !IsNameChar(before[b - 2]));
        size_t j = i + 1;
        while (j < n) {
            if (escapes && s[j] == '\\') {
                j += 2;
                continue;
            }
            if (s[j] == c) {
                if (j + 1 < n && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '-') {
        const size_t e = s.find('\n', i + 2);
        return e == std::string_view::npos ? n : e + 1;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
        // Block comments nest on PostgreSQL.
        int depth = 1;
        size_t j = i + 2;
        while (j < n && depth > 0) {
            if (s[j] == '/' && j + 1 < n && s[j + 1] == '*') {
                ++depth;
                j += 2;
            } else if (s[j] == '*' && j + 1 < n && s[j + 1] == '/') {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    if (c == '$' && (b == 0 || !IsNameChar(before[b - 1]))) {
        size_t j = i + 1;
        while (j < n && IsNameChar(s[j]) && !std::isdigit(static_cast<unsigned char>(s[i + 1])))
            ++j;
        if (j < n && s[j] == '$') {
            const std::string_view tag = s.substr(i, j - i + 1);
            const size_t e = s.find(tag, j + 1);
            return e == std::string_view::npos ? n : e + tag.size();
        }
    }
    return i;
}

} // namespace

bool SameName(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    // Names are ASCII, folded without the locale: a statement of a hundred parameters compares names
    // thousands of times.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

TParsedSql ParseSqlParams(std::string_view sql) {
    TParsedSql out;
    out.Text.reserve(sql.size() + 8);
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        // the rewritten text so far: a placeholder in place of a name changes what the next quote follows
        const size_t skip = SkipLiteral(sql, i, out.Text);
        if (skip != i) {
            out.Text.append(sql.substr(i, skip - i));
            i = skip;
            continue;
        }
        const char c = sql[i];
        if (c != ':') {
            out.Text.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && (sql[i + 1] == ':' || sql[i + 1] == '=')) {
            out.Text.append(sql.substr(i, 2));
            i += 2;
            continue;
        }
        size_t j = i + 1;
        while (j < n && IsNameChar(sql[j]))
            ++j;
        if (j == i + 1) {
            out.Text.push_back(c);
            ++i;
            continue;
        }
        const std::string_view name = sql.substr(i + 1, j - i - 1);
        size_t k = 0;
        while (k < out.Names.size() && !SameName(out.Names[k], name))
            ++k;
        if (k == out.Names.size())
            out.Names.emplace_back(name);
        // glued to a name or a '$', the placeholder would read as part of an identifier or open a quoted body
        if (!out.Text.empty() && (IsNameChar(out.Text.back()) || out.Text.back() == '$'))
            out.Text.push_back(' ');
        out.Text.push_back('$');
        out.Text.append(std::to_string(k + 1));
        i = j;
    }
    return out;
}

std::vector<std::string> SplitSqlScript(std::string_view script) {
    std::vector<std::string> out;
    auto flush = [&](std::string_view piece) {
        size_t b = 0, e = piece.size();
        while (b < e && std::isspace(static_cast<unsigned char>(piece[b])))
            ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(piece[e - 1])))
            --e;
        if (e > b)
            out.emplace_back(piece.substr(b, e - b));
    };
    size_t start = 0, i = 0;
    const size_t n = script.size();
    while (i < n) {
        const size_t skip = SkipLiteral(script, i, script.substr(0, i));
        if (skip != i) {
            i = skip;
            continue;
        }
        if (script[i] == ';') {
            flush(script.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    flush(script.substr(start));
    return out;
}

std::string LeadingWords(std::string_view s, int count) {
    std::string out;
    size_t i = 0;
    const size_t n = s.size();
    while (count > 0 && i < n) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            const size_t e = s.find('\n', i);
            i = e == std::string_view::npos ? n : e + 1;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            if (!out.empty())
                out.push_back(' ');
            while (i < n && std::isalpha(static_cast<unsigned char>(s[i])))
                out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++]))));
            --count;
        } else {
            break;
        }
    }
    return out;
}
