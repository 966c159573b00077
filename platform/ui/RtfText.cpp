#include "platform/ui/RtfText.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"

#include <cctype>
#include <cstdlib>

namespace {

// Groups whose text is not part of the document's body.
constexpr std::string_view kHidden[] = {"fonttbl",      "colortbl",
                                        "stylesheet",   "info",
                                        "pict",         "object",
                                        "header",       "footer",
                                        "headerl",      "headerr",
                                        "footerl",      "footerr",
                                        "themedata",    "colorschememapping",
                                        "latentstyles", "datastore",
                                        "listtable",    "listoverridetable",
                                        "rsidtbl",      "generator",
                                        "xmlnstbl",     "pgdsctbl",
                                        "filetbl",      "revtbl"};

bool IsHidden(std::string_view word) {
    for (auto h : kHidden)
        if (h == word)
            return true;
    return false;
}

struct TState {
    bool hidden = false;
    int uc = 1; // characters that stand in for a \u character
};

} // namespace

std::vector<std::string> RtfToLines(std::string_view rtf) {
    std::vector<std::string> lines;
    if (!StartsStr("{\\rtf", rtf)) {
        std::string cur;
        for (char c : rtf) {
            if (c == '\r')
                continue;
            if (c == '\n') {
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty())
            lines.push_back(cur);
        return lines;
    }
    std::vector<TState> stack{TState{}};
    std::string line;  // UTF-8
    std::string bytes; // pending 8-bit characters
    bool any = false;
    auto flush = [&] {
        if (!bytes.empty()) {
            line += Win1252ToUtf8(bytes);
            bytes.clear();
        }
    };
    auto endLine = [&] {
        flush();
        lines.push_back(line);
        line.clear();
        any = false;
    };
    int skip = 0; // characters still to skip after \uN
    long highSurrogate = 0;
    size_t i = 0;
    const size_t n = rtf.size();
    while (i < n) {
        char c = rtf[i];
        TState& st = stack.back();
        if (c == '{') {
            stack.push_back(st);
            ++i;
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (skip > 0) {
                --skip;
            } else if (!st.hidden) {
                bytes += c;
                any = true;
            }
            ++i;
            continue;
        }
        // a control word or symbol
        ++i;
        if (i >= n)
            break;
        char d = rtf[i];
        if (d == '\\' || d == '{' || d == '}') {
            if (skip > 0)
                --skip;
            else if (!st.hidden) {
                bytes += d;
                any = true;
            }
            ++i;
            continue;
        }
        if (d == '\'') {
            std::string hex(rtf.substr(i + 1, 2));
            i += 3;
            if (skip > 0) {
                --skip;
            } else if (!st.hidden && hex.size() == 2) {
                bytes += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
                any = true;
            }
            continue;
        }
        if (d == '*') {
            st.hidden = true; // an ignorable destination
            ++i;
            continue;
        }
        if (d == '~') {
            if (!st.hidden)
                bytes += '\xA0';
            ++i;
            continue;
        }
        if (d == '-' || d == '_' || d == ':' || d == '|') {
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(d))) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < n && std::isalpha(static_cast<unsigned char>(rtf[i])))
            ++i;
        std::string word(rtf.substr(start, i - start));
        bool hasParam = false;
        long param = 0;
        size_t ps = i;
        if (i < n && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
            ++i;
            while (i < n && std::isdigit(static_cast<unsigned char>(rtf[i])))
                ++i;
            param = std::strtol(std::string(rtf.substr(ps, i - ps)).c_str(), nullptr, 10);
            hasParam = true;
        }
        if (i < n && rtf[i] == ' ')
            ++i; // the delimiter belongs to the word
        if (IsHidden(word)) {
            st.hidden = true;
            continue;
        }
        if (st.hidden)
            continue;
        if (word == "par" || word == "line" || word == "sect" || word == "page") {
            endLine();
        } else if (word == "tab") {
            bytes += '\t';
            any = true;
        } else if (word == "uc" && hasParam) {
            st.uc = static_cast<int>(param);
        } else if (word == "u" && hasParam) {
            flush();
            long cp = param < 0 ? param + 65536 : param;
            if (cp >= 0xDC00 && cp <= 0xDFFF && highSurrogate != 0) {
                AppendUtf8(line, static_cast<char32_t>(0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00)));
                highSurrogate = 0;
            } else if (cp >= 0xD800 && cp <= 0xDBFF) {
                highSurrogate = cp; // the low half follows in the next \u
            } else {
                AppendUtf8(line, static_cast<char32_t>(cp));
            }
            any = true;
            skip = st.uc;
        } else if (word == "emdash") {
            flush();
            line += "\u2014";
        } else if (word == "endash") {
            flush();
            line += "\u2013";
        } else if (word == "bullet") {
            flush();
            line += "\u2022";
        } else if (word == "lquote" || word == "rquote") {
            bytes += '\'';
        } else if (word == "ldblquote" || word == "rdblquote") {
            bytes += '"';
        }
    }
    flush();
    if (any || !line.empty())
        lines.push_back(line);
    return lines;
}

std::string LinesToRtf(const std::vector<std::string>& lines) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1 ";
    auto unicode = [&rtf](long cp) { rtf += "\\u" + std::to_string(cp > 32767 ? cp - 65536 : cp) + "?"; };
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0)
            rtf += "\\par\n";
        for (char32_t cp : Utf8ToCodePoints(lines[l])) {
            if (cp == U'\\' || cp == U'{' || cp == U'}') {
                rtf += '\\';
                rtf += static_cast<char>(cp);
            } else if (cp == U'\t') {
                rtf += "\\tab ";
            } else if (cp == U'\r' || cp == U'\n') {
                continue;
            } else if (cp < 0x80) {
                rtf += static_cast<char>(cp);
            } else {
                std::string one;
                AppendUtf8(one, cp);
                const std::string cp1252 = Utf8ToWin1252(one);
                if (cp < 0x10000 && cp1252 != "?") {
                    static constexpr char kHex[] = "0123456789abcdef";
                    const auto b = static_cast<unsigned char>(cp1252[0]);
                    rtf += "\\'";
                    rtf += kHex[b >> 4];
                    rtf += kHex[b & 15];
                } else if (cp < 0x10000) {
                    unicode(static_cast<long>(cp));
                } else {
                    unicode(0xD800 + ((static_cast<long>(cp) - 0x10000) >> 10));
                    unicode(0xDC00 + ((static_cast<long>(cp) - 0x10000) & 0x3FF));
                }
            }
        }
    }
    rtf += "}";
    return rtf;
}
