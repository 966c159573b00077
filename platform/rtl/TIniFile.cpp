/*
 * Keeps an INI text as a list of classified lines, so that lookups scan it and a write changes one
 * line while comments and order survive. Reload brings the bytes to UTF-8 and Parse fills lines_;
 * the typed readers and writers pass through ReadString and WriteString. A change to a file-backed
 * object ends in Save, which rebuilds the whole text with Text and rewrites the file. The memory_
 * flag turns both Reload and Save into no-ops.
 */
#include "platform/rtl/TIniFile.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"

#include <fstream>
#include <iterator>

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    Reload();
}

TIniFile TIniFile::FromText(std::string_view text) {
    // The constructor already runs Reload, so memory_ is set only afterwards and the text is
    // parsed last; Parse clears whatever lines were there.
    TIniFile ini{std::string()};
    ini.memory_ = true;
    ini.Parse(text);
    return ini;
}

void TIniFile::Reload() {
    if (memory_)
        return;
    // Cleared before opening, so a file that cannot be opened leaves no lines and reads yield
    // their defaults.
    lines_.clear();
    std::ifstream in(fileName_, std::ios::binary);
    if (!in)
        return;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Remembered for Save, which must put the marker back. Without a marker the bytes are taken as
    // Windows-1252 and converted, so lines_ holds UTF-8 in both cases.
    utf8_ = data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8_)
        data.erase(0, 3);
    else
        data = Win1252ToUtf8(data);
    Parse(data);
}

void TIniFile::Parse(std::string_view utf8) {
    lines_.clear();
    TStringList text;
    text.SetText(utf8);
    for (const std::string& raw : text) {
        Line l;
        l.text = raw;
        l.asRead = true;
        std::string t = Trim(raw);
        // Only the text up to the first closing bracket is the name: "[ Main ] x" gives "Main".
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string::npos) {
            l.kind = Line::Section;
            l.section = Trim(t.substr(1, t.find(']') - 1));
        } else if (!t.empty() && t[0] != ';' && t.find('=') != std::string::npos) {
            // The first equals sign splits the line, so "a = b=c" becomes key "a" and value "b=c".
            // A line with no equals sign, or starting with a semicolon, stays Other and is written
            // back verbatim.
            size_t eq = t.find('=');
            l.kind = Line::Key;
            l.key = Trim(t.substr(0, eq));
            l.value = Trim(t.substr(eq + 1));
        }
        lines_.push_back(std::move(l));
    }
}

int TIniFile::FindSection(const std::string& section) const {
    std::string s = Trim(section);
    // The first matching header wins; a later section with the same name is not searched.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && SameText(lines_[i].section, s))
            return static_cast<int>(i);
    return -1;
}

int TIniFile::SectionEnd(int sectionIndex) const {
    // Returns one past the section's last line: the next header, or the line count for the final
    // section.
    size_t i = static_cast<size_t>(sectionIndex) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int sectionIndex, const std::string& ident) const {
    // Accepts the -1 of a failed FindSection, so callers can nest the two calls without a check
    // between them.
    if (sectionIndex < 0)
        return -1;
    std::string k = Trim(ident);
    int end = SectionEnd(sectionIndex);
    for (int i = sectionIndex + 1; i < end; ++i)
        if (lines_[static_cast<size_t>(i)].kind == Line::Key && SameText(lines_[static_cast<size_t>(i)].key, k))
            return i;
    return -1;
}

std::string TIniFile::Text() const {
    std::string out;
    for (const Line& l : lines_) {
        // Headers and keys are rebuilt from their trimmed parts, so "a = 1" comes out as "a=1".
        std::string line = l.kind == Line::Section ? "[" + l.section + "]"
                           : l.kind == Line::Key   ? l.key + "=" + l.value
                                                   : l.text;
        // A first line whose tidied form would begin like a UTF-8 marker is written back as it was read.
        if (out.empty() && l.asRead && StartsStr("\xC3\xAF\xC2\xBB\xC2\xBF", line))
            line = l.text;
        out += line + "\r\n";
    }
    return out;
}

void TIniFile::Save() const {
    if (memory_)
        return;
    const std::string out = Text();
    // A file read as UTF-8 is written back so, or its characters outside Windows-1252 would be lost.
    const std::string bytes = utf8_ ? "\xEF\xBB\xBF" + out : Utf8ToWin1252(out);
    // Those bytes would make the next read take the file for UTF-8 and garble its values.
    if (!utf8_ && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        throw EIniFileException("Não foi possível gravar o arquivo " + fileName_ +
                                ": seu início seria lido como marca de UTF-8");
    std::ofstream f(fileName_, std::ios::binary | std::ios::trunc);
    // The explicit flush brings out errors that buffering would hide until the stream is
    // destroyed.
    if (!f || !(f << bytes) || !f.flush())
        throw EIniFileException("Não foi possível gravar o arquivo " + fileName_);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) const {
    int k = FindKey(FindSection(section), ident);
    return k < 0 ? def : lines_[static_cast<size_t>(k)].value;
}

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    int s = FindSection(section);
    if (s < 0) {
        // a blank line between sections, as Windows writes them
        if (!lines_.empty() && !Trim(lines_.back().text).empty() && lines_.back().kind != Line::Other)
            lines_.push_back(Line{});
        Line h;
        h.kind = Line::Section;
        h.section = Trim(section);
        lines_.push_back(h);
        s = static_cast<int>(lines_.size()) - 1;
    }
    int k = FindKey(s, ident);
    if (k >= 0) {
        lines_[static_cast<size_t>(k)].value = Trim(value);
        // The key keeps its spelling from the file, but its raw text is now stale, so Text must
        // not fall back to it.
        lines_[static_cast<size_t>(k)].asRead = false;
    } else {
        Line l;
        l.kind = Line::Key;
        l.key = Trim(ident);
        l.value = Trim(value);
        // after the last key of the section, before its trailing blank lines
        int pos = SectionEnd(s);
        // With a header at 0, a key at 1, a blank at 2 and the next header at 3, pos goes from 3
        // to 2 and the new key lands before the blank. The s + 1 bound keeps it below its own
        // header, and a comment line stops the walk.
        while (pos > s + 1 && lines_[static_cast<size_t>(pos - 1)].kind == Line::Other &&
               Trim(lines_[static_cast<size_t>(pos - 1)].text).empty())
            --pos;
        lines_.insert(lines_.begin() + pos, l);
    }
    Save();
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    return StrToIntDef(ReadString(section, ident, ""), def);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

double TIniFile::ReadFloat(const std::string& section, const std::string& ident, double def) const {
    // A missing key and a key with nothing after its equals sign both give an empty string here,
    // and so the default.
    std::string s = ReadString(section, ident, "");
    return s.empty() ? def : StrToFloatDef(s, def);
}

void TIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const {
    std::string s = ReadString(section, ident, "");
    return s.empty() ? def : StrToDateTimeDef(s, def);
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    // True also for a key whose value is empty, which ReadString cannot tell from an empty
    // default.
    return FindKey(FindSection(section), ident) >= 0;
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
    keys.Clear();
    int s = FindSection(section);
    if (s < 0)
        return;
    // Keys go in through Add, so a sorted list given by the caller applies its own order and
    // duplicate rule.
    for (int i = s + 1, end = SectionEnd(s); i < end; ++i)
        if (lines_[static_cast<size_t>(i)].kind == Line::Key)
            keys.Add(lines_[static_cast<size_t>(i)].key);
}

void TIniFile::ReadSections(TStringList& sections) const {
    sections.Clear();
    for (const Line& l : lines_)
        if (l.kind == Line::Section)
            sections.Add(l.section);
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& out) const {
    out.Clear();
    int s = FindSection(section);
    if (s < 0)
        return;
    for (int i = s + 1, end = SectionEnd(s); i < end; ++i)
        if (lines_[static_cast<size_t>(i)].kind == Line::Key)
            out.Add(lines_[static_cast<size_t>(i)].key + "=" + lines_[static_cast<size_t>(i)].value);
}

void TIniFile::EraseSection(const std::string& section) {
    int s = FindSection(section);
    if (s < 0)
        return;
    // Takes the header and everything up to the next one, comments and blank lines included. An
    // absent section returns earlier, without rewriting the file.
    lines_.erase(lines_.begin() + s, lines_.begin() + SectionEnd(s));
    Save();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    int k = FindKey(FindSection(section), ident);
    if (k < 0)
        return;
    // Removes the first match only; a repeated key further down then becomes the one that is read.
    lines_.erase(lines_.begin() + k);
    Save();
}
