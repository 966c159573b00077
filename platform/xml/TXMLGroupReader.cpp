/*
 * Picks values out of an XML text by searching the string itself, without building a tree. The
 * text is held whole, and a stack of levels marks ranges in it as offsets; its top is the group in
 * which searches run. FindGroup pushes a level and GoUp pops it, so a sibling group is reached by
 * going up first. The typed readers share one path: find the field in the current level, decode
 * its content, trim it and convert it. A missing or blank field gives a zero, false or empty
 * value, while text that does not convert raises EConvertError with the field's name.
 */
#include "platform/xml/TXMLGroupReader.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <cmath>

#include <cstring>

namespace {

// Fixes the point as decimal separator, so that amounts are read alike whatever the settings of
// the machine.
constexpr TFormatSettings PointSettings = [] {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
}();

// Keeps a search for "det" from stopping at "<detPag>": the character after the name has to end
// it.
bool IsNameEnd(char c) {
    return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Finds "<name" followed by the end of the name, from pos, before end; npos when none.
size_t FindStartTag(const std::string& text, const std::string& name, size_t pos, size_t end) {
    std::string open = "<" + name;
    while (pos < end) {
        size_t at = text.find(open, pos);
        // The find runs over the whole text, so a hit beyond the range is turned down here. The
        // character after the name must also lie before end.
        if (at == std::string::npos || at + open.size() >= end)
            return std::string::npos;
        if (IsNameEnd(text[at + open.size()]))
            return at;
        pos = at + 1;
    }
    return std::string::npos;
}

// Callers rely on this not returning: they use the converted value right after the check that
// leads here.
[[noreturn]] void ConvertFailure(const std::string& name, const std::string& text) {
    throw EConvertError("Valor inválido no campo \"" + name + "\": '" + text + "'");
}

// Clears ok on failure but never sets it, so several calls can share one flag that is tested once
// at the end. A range past the end of the text fails too, which lets callers run it on text that
// is too short.
int Digits(const std::string& s, size_t at, size_t count, bool& ok) {
    int v = 0;
    if (at + count > s.size()) {
        ok = false;
        return 0;
    }
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

void TXMLGroupReader::SetArquivo(std::string text) {
    FText = std::move(text);
    // The bottom level spans the whole text, and its empty tag range holds no attributes. The
    // stack is rebuilt because the old offsets belong to the previous text.
    FLevels.assign(1, TLevel{0, FText.size(), 0, 0});
}

// Finds an element at any depth between begin and end, counting occurrences from 1. Elements of
// the same name nested in a counted one are not counted themselves. For "a" in "<a>1</a>" the
// content is 3 to 4 and the start tag 0 to 3. When it returns false, found is unchanged.
bool TXMLGroupReader::Locate(const std::string& name, int occurrence, size_t begin, size_t end, TLevel& found) const {
    // no element has an empty name (it would match every "<" without moving on)
    if (name.empty())
        return false;
    size_t pos = begin;
    for (int n = 1;; ++n) {
        size_t at = FindStartTag(FText, name, pos, end);
        if (at == std::string::npos)
            return false;
        size_t tagEnd = FText.find('>', at);
        if (tagEnd == std::string::npos || tagEnd >= end)
            return false;
        bool empty = FText[tagEnd - 1] == '/';
        size_t contentBegin = tagEnd + 1;
        size_t contentEnd = contentBegin;
        size_t next = contentBegin;
        if (!empty) {
            // The matching end tag, counting nested elements of the same name.
            std::string close = "</" + name + ">";
            int depth = 1;
            size_t scan = contentBegin;
            // Each round takes the next end tag and first looks for a start tag before it. In
            // "<a><a>1</a>2</a>" the end tag at 7 has the inner start tag at 3 before it, so depth
            // becomes 2; that end tag then brings it back to 1, and the one at 12 closes the outer
            // element.
            while (depth > 0) {
                size_t c = FText.find(close, scan);
                if (c == std::string::npos || c + close.size() > end)
                    return false;
                size_t o = FindStartTag(FText, name, scan, c);
                if (o != std::string::npos) {
                    size_t oe = FText.find('>', o);
                    // A self-closing element has no end tag to wait for, so it is passed over
                    // without changing depth.
                    if (oe != std::string::npos && FText[oe - 1] != '/')
                        ++depth;
                    scan = oe == std::string::npos ? c : oe + 1;
                    continue;
                }
                if (--depth == 0) {
                    contentEnd = c;
                    next = c + close.size();
                } else {
                    scan = c + close.size();
                }
            }
        }
        if (n == occurrence) {
            found = TLevel{contentBegin, empty ? contentBegin : contentEnd, at, tagEnd + 1};
            return true;
        }
        // Going on behind the whole element is what leaves nested ones of the same name out of the
        // count.
        pos = next;
    }
}

// Searches inside the current group and makes the group found the current one. On failure the
// level stays as it was, so GoUp belongs only after a successful call.
bool TXMLGroupReader::FindGroup(const std::string& name, int occurrence) {
    if (occurrence < 1)
        return false;
    const TLevel& current = FLevels.back();
    TLevel found;
    if (!Locate(name, occurrence, current.Begin, current.End, found))
        return false;
    FLevels.push_back(found);
    return true;
}

void TXMLGroupReader::GoUp() {
    // The bottom level is never popped, so the current level remains available however often this
    // is called.
    if (FLevels.size() > 1)
        FLevels.pop_back();
}

// The markup between the group's tags, with entities and CDATA left undecoded.
std::string TXMLGroupReader::Group() const {
    const TLevel& l = FLevels.back();
    return FText.substr(l.Begin, l.End - l.Begin);
}

std::string TXMLGroupReader::GroupAttribute(const std::string& name) const {
    const TLevel& l = FLevels.back();
    std::string tag = FText.substr(l.TagBegin, l.TagEnd - l.TagBegin);
    size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string::npos) {
        // A blank must precede the name, so that "Id" is not found at the end of a longer
        // attribute name.
        bool startOk =
            pos > 0 && (tag[pos - 1] == ' ' || tag[pos - 1] == '\t' || tag[pos - 1] == '\r' || tag[pos - 1] == '\n');
        size_t after = pos + name.size();
        while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t'))
            ++after;
        if (startOk && after < tag.size() && tag[after] == '=') {
            ++after;
            while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t'))
                ++after;
            if (after < tag.size() && (tag[after] == '"' || tag[after] == '\'')) {
                // The value ends at the same kind of quote that opened it, so the other kind may
                // appear inside.
                size_t close = tag.find(tag[after], after + 1);
                if (close != std::string::npos)
                    return DecodeContent(tag.substr(after + 1, close - after - 1));
            }
            return "";
        }
        pos = after;
    }
    return "";
}

// Tells an absent element from an empty one: an empty element gives true and an empty raw.
bool TXMLGroupReader::RawField(const std::string& name, std::string& raw) const {
    const TLevel& current = FLevels.back();
    TLevel found;
    if (!Locate(name, 1, current.Begin, current.End, found))
        return false;
    raw = FText.substr(found.Begin, found.End - found.Begin);
    return true;
}

bool TXMLGroupReader::HasField(const std::string& name) const {
    std::string raw;
    return RawField(name, raw);
}

// Decodes in one pass, so "&amp;lt;" becomes "&lt;" and is not decoded again. CDATA content is
// copied as it stands, and unknown entities and nested tags stay in the result as written.
std::string TXMLGroupReader::DecodeContent(const std::string& raw) {
    std::string r;
    r.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        if (raw.compare(i, 9, "<![CDATA[") == 0) {
            size_t close = raw.find("]]>", i + 9);
            // An unclosed CDATA section runs to the end of the content.
            size_t stop = close == std::string::npos ? raw.size() : close;
            r.append(raw, i + 9, stop - i - 9);
            i = close == std::string::npos ? raw.size() : close + 3;
            continue;
        }
        if (raw[i] == '&') {
            size_t semi = raw.find(';', i);
            // The limit keeps a stray "&" from pairing with a distant semicolon, yet leaves room
            // for "&#x10FFFF;", whose semicolon is 9 characters on.
            if (semi != std::string::npos && semi - i <= 10) {
                std::string ent = raw.substr(i + 1, semi - i - 1);
                static const struct {
                    const char* Name;
                    char Char;
                } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
                bool done = false;
                for (const auto& n : named)
                    if (ent == n.Name) {
                        r += n.Char;
                        done = true;
                    }
                if (!done && ent.size() > 1 && ent[0] == '#') {
                    char32_t cp = 0;
                    bool hex = ent[1] == 'x' || ent[1] == 'X';
                    // At least one digit is required, so "&#;" and "&#x;" stay as text.
                    bool ok = ent.size() > (hex ? 2u : 1u);
                    for (size_t k = hex ? 2 : 1; ok && k < ent.size(); ++k) {
                        char c = ent[k];
                        int d = c >= '0' && c <= '9'          ? c - '0'
                                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                              : -1;
                        // Testing cp before it grows keeps the multiplication within 32 bits; the
                        // check after the loop covers the last digit. For "&#xE7;" cp goes 14,
                        // then 14 * 16 + 7 = 231.
                        if (d < 0 || cp > 0x10FFFF)
                            ok = false;
                        else
                            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
                    }
                    if (ok && cp <= 0x10FFFF) {
                        AppendUtf8(r, cp);
                        done = true;
                    }
                }
                if (done) {
                    i = semi + 1;
                    continue;
                }
            }
        }
        r += raw[i++];
    }
    return r;
}

// Absent and empty fields both read as ""; HasField tells them apart. Blanks are kept here, while
// the typed readers trim them.
std::string TXMLGroupReader::ReadText(const std::string& name) const {
    std::string raw;
    if (!RawField(name, raw))
        return "";
    return DecodeContent(raw);
}

int TXMLGroupReader::ReadInteger(const std::string& name) const {
    std::string t = Trim(ReadText(name));
    if (t.empty())
        return 0;
    int v;
    if (!TryStrToInt(t, v))
        ConvertFailure(name, t);
    return v;
}

int64_t TXMLGroupReader::ReadInt64(const std::string& name) const {
    std::string t = Trim(ReadText(name));
    if (t.empty())
        return 0;
    int64_t v;
    if (!TryStrToInt64(t, v))
        ConvertFailure(name, t);
    return v;
}

Currency TXMLGroupReader::ReadCurrency(const std::string& name) const {
    std::string t = Trim(ReadText(name));
    if (t.empty())
        return Currency();
    Currency v;
    // A comma is refused before conversion, so "1,50" raises an error instead of being taken for a
    // number with separators.
    if (t.find(',') != std::string::npos || !TryStrToCurr(t, v, PointSettings))
        ConvertFailure(name, t);
    return v;
}

bool TXMLGroupReader::ReadBoolean(const std::string& name) const {
    std::string t = Trim(ReadText(name));
    if (t.empty())
        return false;
    bool v;
    if (!TryStrToBool(t, v))
        ConvertFailure(name, t);
    return v;
}

// Reads the first ten characters as yyyy-mm-dd and ignores what follows, so a date with a time is
// accepted too. The length test comes first and guards the indexing after it.
TDateTime TXMLGroupReader::ParseDate(const std::string& text) {
    bool ok = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    int y = Digits(text, 0, 4, ok), m = Digits(text, 5, 2, ok), d = Digits(text, 8, 2, ok);
    TDateTime r;
    if (!ok || !TryEncodeDate(y, m, d, r))
        throw EConvertError("'" + text + "' não é uma data válida");
    return r;
}

// Returns the clock time as written: a zone is checked for its form but does not shift the result,
// and a fraction of a second is dropped. A bare date gives midnight.
TDateTime TXMLGroupReader::ParseDateTime(const std::string& text) {
    TDateTime date = ParseDate(text);
    if (text.size() == 10)
        return date;
    bool ok = text.size() >= 19 && (text[10] == 'T' || text[10] == ' ') && text[13] == ':' && text[16] == ':';
    int h = Digits(text, 11, 2, ok), mi = Digits(text, 14, 2, ok), s = Digits(text, 17, 2, ok);
    // After the seconds: optional fraction, then an optional zone ("Z" or ±hh:mm), read as local time.
    size_t i = 19;
    if (ok && i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    if (ok && i < text.size()) {
        if (text[i] == 'Z' && i + 1 == text.size())
            i = text.size();
        else if ((text[i] == '+' || text[i] == '-') && text.size() == i + 6 && text[i + 3] == ':') {
            // These two calls matter only for clearing ok when the zone holds something other than
            // digits.
            Digits(text, i + 1, 2, ok);
            Digits(text, i + 4, 2, ok);
            i = text.size();
        } else
            ok = false;
    }
    TDateTime t;
    if (!ok || !TryEncodeTime(h, mi, s, 0, t))
        throw EConvertError("'" + text + "' não é uma data e hora válida");
    // Days are whole numbers and the time is a fraction of a day, so noon adds 0.5.
    return TDateTime(date.Val + t.Val);
}

// Unlike ParseDateTime, this applies the zone. Without one the clock time is returned unchanged.
TDateTime TXMLGroupReader::ParseDateTimeLocal(const std::string& text) {
    const TDateTime clock = ParseDateTime(text);
    if (text.size() <= 19)
        return clock;
    int offsetMinutes = 0;
    if (text.back() != 'Z') {
        // ParseDateTime has already accepted the text, so a numeric zone can only be its last six
        // characters, and their digits need no second check.
        const size_t z = text.size() - 6;
        if (text[z] != '+' && text[z] != '-')
            return clock; // a fraction only: no zone
        bool ok = true;
        offsetMinutes = Digits(text, z + 1, 2, ok) * 60 + Digits(text, z + 4, 2, ok);
        if (text[z] == '-')
            offsetMinutes = -offsetMinutes;
    }
    // The clock time read as UTC, moved by the zone, then to the local clock.
    const double secondsAsUtc = std::round((clock.Val - 25569.0) * 86400.0);
    // The offset is subtracted to reach UTC: 10:00 at -03:00 gives -180 minutes, which adds 10800
    // seconds and makes 13:00. The seconds were rounded beforehand because the cast truncates and
    // a day fraction is rarely exact in binary.
    return UnixToDateTime(static_cast<int64_t>(secondsAsUtc) - int64_t{offsetMinutes} * 60);
}

TDateTime TXMLGroupReader::ReadDate(const std::string& name) const {
    std::string t = Trim(ReadText(name));
    if (t.empty())
        return TDateTime();
    try {
        // ParseDate's error knows just the text, so it is caught and raised again with the field's
        // name.
        return ParseDate(t);
    } catch (const EConvertError&) {
        ConvertFailure(name, t);
    }
    return TDateTime();
}

// Gives the clock time written in the field, whatever its zone; ParseDateTimeLocal is the one that
// converts.
TDateTime TXMLGroupReader::ReadDateTime(const std::string& name) const {
    std::string t = Trim(ReadText(name));
    if (t.empty())
        return TDateTime();
    try {
        return ParseDateTime(t);
    } catch (const EConvertError&) {
        ConvertFailure(name, t);
    }
    return TDateTime();
}
