#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>
#include <vector>

// Writer of the fiscal XML documents: elements in call order, no indentation or line breaks.
// A value element with an empty value is an empty-element tag; a group opened and closed with
// nothing inside is a start tag directly followed by its end tag.
class TXMLWriter {
public:
    // Steps applied to every text value, in this order; all on by default.
    struct TOptions {
        bool Trim = true;
        bool StripAccents = true;
        bool Escape = true; // "&amp;", "&lt;", "&gt;", "&quot;", "&#39;"
        bool ReduceSpaces = true;
        bool LineBreaksToSemicolon = true;
    };
    TOptions Options;

    void Clear();
    const std::string& Text() const { return FText; }

    // <?xml version="1.0" encoding="UTF-8"?>
    void Declaration();

    // The start tag stays open for Attribute calls until the next element or the end tag.
    void OpenGroup(const std::string& name);
    void Attribute(const std::string& name, const std::string& value);
    void CloseGroup();
    // Closes every open group.
    void CloseAll();
    int Depth() const { return static_cast<int>(FOpen.size()); }

    void Value(const std::string& name, const std::string& value);
    // Zero-padded to width digits (a longer value is written whole).
    void Integer(const std::string& name, int64_t value, int width = 0);
    // Pattern of the "0.00" family, "." as decimal separator.
    void Amount(const std::string& name, double value, const std::string& pattern = "0.00");
    void Amount(const std::string& name, Currency value, const std::string& pattern = "0.00");
    // The "0.00" text with every character that is not a digit removed, left-padded with zeros.
    void Digits(const std::string& name, double value, int width);
    // XML schema decimal: "." as separator, no exponent, no trailing zeros.
    void Decimal(const std::string& name, Currency value);
    void Decimal(const std::string& name, double value, int maxDecimals = 10);
    void Date(const std::string& name, TDateTime value);     // yyyy-mm-dd
    void DateTime(const std::string& name, TDateTime value); // yyyy-mm-ddThh:nn:ss
    void Boolean(const std::string& name, bool value);       // true / false
    void CData(const std::string& name, const std::string& value);

    // The value processing alone, as the writer applies it (attributes are always escaped).
    std::string Prepare(const std::string& value) const;
    // The five characters as "&amp;", "&lt;", "&gt;", "&quot;", "&#39;".
    static std::string Escape(const std::string& text);

    // The texts written for the number and date forms.
    static std::string IntegerText(int64_t value, int width);
    static std::string AmountText(double value, const std::string& pattern);
    static std::string AmountText(Currency value, const std::string& pattern);
    static std::string DigitsText(double value, int width);
    static std::string DateText(TDateTime value);
    static std::string DateTimeText(TDateTime value);

private:
    void EndStartTag();
    void RawValue(const std::string& name, const std::string& text);
    std::string FText;
    std::vector<std::string> FOpen;
    bool FStartTagOpen = false;
};
