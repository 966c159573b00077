#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <vector>

// Reader of small answer documents by groups: the whole text is the starting group; finding the
// n-th occurrence of an element anywhere in the current group makes its content the current group
// at the next depth. A field is the content of the first child element of that name in the current
// group; a missing field reads as 0, false, the zero date or "".
class TXMLGroupReader {
public:
    TXMLGroupReader() = default;
    explicit TXMLGroupReader(std::string text) { SetArquivo(std::move(text)); }

    // The whole text; resets to the starting group.
    void SetArquivo(std::string text);
    const std::string& Arquivo() const { return FText; }

    // True when found; the group then is its content. Occurrences count from 1.
    bool FindGroup(const std::string& name, int occurrence = 1);
    // Back to the group of the level above (no effect at the start).
    void GoUp();
    int Depth() const { return static_cast<int>(FLevels.size()) - 1; }
    // Content of the current group, and an attribute of its start tag ("" at the start).
    std::string Group() const;
    std::string GroupAttribute(const std::string& name) const;

    bool HasField(const std::string& name) const;
    // Entities decoded and CDATA sections unwrapped; not trimmed.
    std::string ReadText(const std::string& name) const;
    // A field that is present but does not fit its form raises EConvertError naming the field.
    int ReadInteger(const std::string& name) const;
    int64_t ReadInt64(const std::string& name) const;
    Currency ReadCurrency(const std::string& name) const;  // "." decimal separator
    bool ReadBoolean(const std::string& name) const;       // true/false in any case, or a number
    TDateTime ReadDate(const std::string& name) const;     // yyyy-mm-dd
    TDateTime ReadDateTime(const std::string& name) const; // yyyy-mm-ddThh:nn:ss, a zone suffix ignored

    // The text forms alone, for values read elsewhere.
    static TDateTime ParseDate(const std::string& text);
    static TDateTime ParseDateTime(const std::string& text);
    // An xs:dateTime with its zone ("Z", ±hh:mm) answered as the local time of that instant; without a zone
    // the clock time as written. A malformed text raises EConvertError.
    static TDateTime ParseDateTimeLocal(const std::string& text);
    static std::string DecodeContent(const std::string& raw);

private:
    struct TLevel {
        size_t Begin, End;       // content of the group within FText
        size_t TagBegin, TagEnd; // its start tag
    };
    // Offsets of the content of the n-th element of that name inside [begin, end).
    bool Locate(const std::string& name, int occurrence, size_t begin, size_t end, TLevel& found) const;
    bool RawField(const std::string& name, std::string& raw) const;
    std::string FText;
    std::vector<TLevel> FLevels{{0, 0, 0, 0}};
};
