/*
 * Builds XML by appending to one string, FText, with no tree behind it. OpenGroup pushes the name
 * on FOpen and holds back the ">" of the start tag so that Attribute can still add to it; calls
 * that write anything else first go through EndStartTag. The number, date and boolean methods make
 * their text and hand it to RawValue, which does not escape, while Value sends its text through
 * Prepare first. Names are written as given, and only an empty element name is refused.
 */
#include "platform/xml/TXMLWriter.h"

#include "platform/rtl/Accents.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/XmlError.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// "." as decimal separator and no thousands separator, as the XML schema wants.
constexpr TFormatSettings PointSettings = [] {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
}();

// Must run once per text: a second pass would turn "&amp;" into "&amp;amp;".
std::string EscapeText(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        case '\'':
            r += "&#39;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// Compares with the last character written, so a run keeps its first space: "a   b" becomes "a b".
// Tabs and line breaks are left alone.
std::string ReduceSpaces(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (c != ' ' || r.empty() || r.back() != ' ')
            r += c;
    return r;
}

// A "\r\n" pair counts as one break, so "a\r\nb" gives "a;b" while "a\n\nb" gives "a;;b".
std::string LineBreaks(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            r += ';';
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (s[i] == '\n') {
            r += ';';
        } else {
            r += s[i];
        }
    }
    return r;
}

// True when no step of Prepare changes the text: printable ASCII without the escaped characters, no space at either
// end and no two spaces together.
bool AlreadyPrepared(const std::string& s) {
    // The test need not look at Options: with a step turned off Prepare changes less, so a true
    // answer still holds.
    if (s.empty())
        return true;
    if (s.front() == ' ' || s.back() == ' ')
        return false;
    char before = 0;
    for (char c : s) {
        // The cast makes the range test independent of whether char is signed. The bytes of a
        // multibyte UTF-8 character lie above '~' and send the text to the full Prepare.
        const auto u = static_cast<unsigned char>(c);
        if (u < ' ' || u > '~' || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' ||
            (c == ' ' && before == ' '))
            return false;
        before = c;
    }
    return true;
}

void CheckName(const std::string& name) {
    if (name.empty())
        throw EXMLError("Nome de elemento XML vazio");
}

} // namespace

// Options keep their values, so a writer can be reused with the same settings.
void TXMLWriter::Clear() {
    FText.clear();
    FOpen.clear();
    FStartTagOpen = false;
}

// The text lands wherever the writer stands, and XML allows a declaration only at the very start,
// so this call comes before the first element.
void TXMLWriter::Declaration() {
    EndStartTag();
    FText += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
}

void TXMLWriter::EndStartTag() {
    if (FStartTagOpen) {
        FText += '>';
        FStartTagOpen = false;
    }
}

void TXMLWriter::OpenGroup(const std::string& name) {
    // Checked before anything is written, so an empty name raises with the text and the open
    // groups unchanged.
    CheckName(name);
    EndStartTag();
    FText += '<';
    FText += name;
    FOpen.push_back(name);
    FStartTagOpen = true;
}

void TXMLWriter::Attribute(const std::string& name, const std::string& value) {
    // A Value call after OpenGroup has already ended the start tag, so the attributes of a group
    // come before its content.
    if (!FStartTagOpen)
        throw EXMLError("Atributo \"" + name + "\" fora de uma marca de início");
    FText += ' ';
    FText += name;
    FText += "=\"";
    // With Options.Escape on, Prepare has already escaped the value and a second pass would spoil
    // it. With it off the value is escaped here, since a bare quote would end the attribute.
    FText += Options.Escape ? Prepare(value) : EscapeText(Prepare(value));
    FText += '"';
}

void TXMLWriter::CloseGroup() {
    if (FOpen.empty())
        throw EXMLError("Nenhum grupo XML aberto");
    EndStartTag();
    FText += "</";
    FText += FOpen.back();
    FText += '>';
    FOpen.pop_back();
}

// CloseGroup takes the innermost name from FOpen each time, so the groups end in the reverse of
// the order they were opened.
void TXMLWriter::CloseAll() {
    while (!FOpen.empty())
        CloseGroup();
}

std::string TXMLWriter::Escape(const std::string& text) {
    return EscapeText(text);
}

// With all options on, " A  &  B " is trimmed to "A  &  B", escaped to "A  &amp;  B" and reduced
// to "A &amp; B". Spaces are reduced while line breaks are still in place, so "a \n b" ends as "a
// ; b".
std::string TXMLWriter::Prepare(const std::string& value) const {
    if (AlreadyPrepared(value))
        return value;
    std::string s = value;
    if (Options.Trim)
        s = Trim(s);
    if (Options.StripAccents)
        s = StripAccents(s);
    if (Options.Escape)
        s = EscapeText(s);
    if (Options.ReduceSpaces)
        s = ReduceSpaces(s);
    if (Options.LineBreaksToSemicolon)
        s = LineBreaks(s);
    if (Options.Trim)
        s = Trim(s);
    return s;
}

// The text must already be fit for XML. The element is complete in itself and never enters FOpen,
// so Depth stays as it was.
void TXMLWriter::RawValue(const std::string& name, const std::string& text) {
    CheckName(name);
    EndStartTag();
    FText += '<';
    FText += name;
    if (text.empty()) {
        FText += "/>";
        return;
    }
    FText += '>';
    FText += text;
    FText += "</";
    FText += name;
    FText += '>';
}

void TXMLWriter::Value(const std::string& name, const std::string& value) {
    // Prepare makes the same test but returns a copy; asking here first spares that copy for plain
    // text.
    if (AlreadyPrepared(value))
        RawValue(name, value);
    else
        RawValue(name, Prepare(value));
}

std::string TXMLWriter::IntegerText(int64_t value, int width) {
    std::string digits;
    // For INT64_MIN, value + 1 negates to 9223372036854775807, which still fits, and the final + 1
    // is done unsigned.
    if (value < 0) {
        // -(INT64_MIN) does not fit; go through the unsigned magnitude.
        uint64_t magnitude = static_cast<uint64_t>(-(value + 1)) + 1;
        digits = std::to_string(magnitude);
    } else {
        digits = std::to_string(value);
    }
    // The width counts digits and not the sign: -5 with width 3 gives "-005". A width of zero or
    // less pads nothing.
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

void TXMLWriter::Integer(const std::string& name, int64_t value, int width) {
    RawValue(name, IntegerText(value, width));
}

std::string TXMLWriter::AmountText(double value, const std::string& pattern) {
    return FormatFloat(pattern, value, PointSettings);
}

std::string TXMLWriter::AmountText(Currency value, const std::string& pattern) {
    return FormatCurr(pattern, value, PointSettings);
}

void TXMLWriter::Amount(const std::string& name, double value, const std::string& pattern) {
    RawValue(name, AmountText(value, pattern));
}

void TXMLWriter::Amount(const std::string& name, Currency value, const std::string& pattern) {
    RawValue(name, AmountText(value, pattern));
}

// The last two digits are the hundredths: 12.5 with width 6 goes from "12.50" to "1250" to
// "001250". A minus sign is dropped with the point.
std::string TXMLWriter::DigitsText(double value, int width) {
    std::string digits = OnlyDigits(AmountText(value, "0.00"));
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

void TXMLWriter::Digits(const std::string& name, double value, int width) {
    RawValue(name, DigitsText(value, width));
}

// Up to four decimals, and only those needed: 12.5 is written as "12.5" and 3 as "3".
void TXMLWriter::Decimal(const std::string& name, Currency value) {
    RawValue(name, FormatCurr("0.####", value, PointSettings));
}

void TXMLWriter::Decimal(const std::string& name, double value, int maxDecimals) {
    // An XML schema decimal has no form for NaN or infinity, so they are refused before
    // formatting.
    if (!std::isfinite(value))
        throw EXMLError("Valor decimal inválido no elemento \"" + name + "\"");
    // A maxDecimals of 3 gives the mask "0.###"; zero or less gives "0", with no decimal point.
    std::string mask = "0";
    if (maxDecimals > 0)
        mask += "." + std::string(static_cast<size_t>(maxDecimals), '#');
    RawValue(name, FormatFloat(mask, value, PointSettings));
}

std::string TXMLWriter::DateText(TDateTime value) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    return fmt::format("{:04}-{:02}-{:02}", y, m, d);
}

// The milliseconds are decoded but left out, so the seconds are cut and not rounded. No time zone
// is written.
std::string TXMLWriter::DateTimeText(TDateTime value) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, mo, d, h, mi, s);
}

void TXMLWriter::Date(const std::string& name, TDateTime value) {
    RawValue(name, DateText(value));
}

void TXMLWriter::DateTime(const std::string& name, TDateTime value) {
    RawValue(name, DateTimeText(value));
}

void TXMLWriter::Boolean(const std::string& name, bool value) {
    RawValue(name, value ? "true" : "false");
}

// The value skips Prepare, so it is neither trimmed nor escaped. "a]]>b" becomes
// "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser joins back to the same text.
void TXMLWriter::CData(const std::string& name, const std::string& value) {
    CheckName(name);
    EndStartTag();
    // A "]]>" inside the value splits into two sections.
    std::string body = StringReplace(value, "]]>", "]]]]><![CDATA[>", rfReplaceAll);
    FText += '<' + name + "><![CDATA[" + body + "]]></" + name + '>';
}
