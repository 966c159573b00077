#pragma once

#include "platform/rtl/TDateTime.h"
#include "platform/rtl/TStringList.h"

#include <string>
#include <string_view>
#include <vector>

// An INI file with the Windows behaviour: sections and keys match ignoring case, the file's
// order and comments are kept, blanks around keys and values are dropped, and every write goes
// to disk at once (Windows-1252 on disk, or UTF-8 for a file that begins with its marker). A missing file
// reads as empty. The memory form holds a text given by its caller and never touches a file.
class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    // The memory form over a UTF-8 INI text.
    static TIniFile FromText(std::string_view text);

    bool InMemory() const { return memory_; }
    // The text as it stands, every line ended by CR LF (UTF-8).
    std::string Text() const;

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    // Any integer other than 0 is true; "1"/"0" are written.
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    void WriteBool(const std::string& section, const std::string& ident, bool value);
    double ReadFloat(const std::string& section, const std::string& ident, double def) const;
    void WriteFloat(const std::string& section, const std::string& ident, double value);
    TDateTime ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const;
    void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;
    void ReadSection(const std::string& section, TStringList& keys) const;
    void ReadSections(TStringList& sections) const;
    void ReadSectionValues(const std::string& section, TStringList& lines) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);
    // Re-reads the file; the memory form keeps its text.
    void Reload();

private:
    struct Line {
        std::string text;    // as in the file, for comments and blank lines
        std::string section; // for section headers
        std::string key;     // for key lines
        std::string value;
        enum Kind { Other, Section, Key } kind = Other;
        bool asRead = false; // unchanged since it was read
    };

    // Index of the section header, -1 when absent.
    int FindSection(const std::string& section) const;
    // Index of the key within the section, -1 when absent.
    int FindKey(int sectionIndex, const std::string& ident) const;
    int SectionEnd(int sectionIndex) const;
    void Parse(std::string_view utf8);
    void Save() const;

    std::string fileName_;
    std::vector<Line> lines_;
    bool utf8_ = false; // read with a UTF-8 marker, and written back so
    bool memory_ = false;
};
