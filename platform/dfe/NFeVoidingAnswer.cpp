/*
 * Extracts the fields of a voiding answer from an XML text, wherever in it the answer element
 * sits. LoadFromText empties the object, reads into a local copy through Field and Number, and
 * moves that copy into place only after the checks pass, so a refused text leaves no half-read
 * values.
 */
#include "platform/dfe/NFeVoidingAnswer.h"

#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLDocument.h"

#include <limits>

namespace {

constexpr const char* kNFeNamespace = "http://www.portalfiscal.inf.br/nfe";

// The text of a child in the NF-e namespace, trimmed; "" when absent.
std::string Field(const TXMLElement& parent, const char* name) {
    TXMLElement e = parent.FirstElementNS(name, kNFeNamespace);
    return e ? Trim(e.Text()) : std::string();
}

// Absent reads as 0; anything but decimal digits refuses the answer.
bool Number(const TXMLElement& parent, const char* name, int& out) {
    const std::string text = Field(parent, name);
    // The limit is checked after each digit, so the wider type cannot overflow however long the
    // text is. 2147483648 is refused at its tenth digit, and out keeps its former value.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

void TNFeVoidingAnswer::Clear() {
    *this = TNFeVoidingAnswer();
}

bool TNFeVoidingAnswer::LoadFromText(std::string_view text) {
    Clear();
    if (Trim(text).empty())
        return false;
    TXMLDocument doc;
    try {
        doc = TXMLDocument::Parse(text, true);
    } catch (const EXMLError&) {
        return false; // not XML
    }
    TXMLElement answer = doc.DocumentElement().FindElementNS("retInutNFe", kNFeNamespace);
    TXMLElement info = answer ? answer.FirstElementNS("infInut", kNFeNamespace) : TXMLElement();
    if (!info)
        return false;

    TNFeVoidingAnswer read;
    read.Environment = Field(info, "tpAmb");
    read.Reason = Field(info, "xMotivo");
    read.CNPJ = Field(info, "CNPJ");
    read.Protocol = Field(info, "nProt");
    const bool numbers = Number(info, "cStat", read.StatusCode) && Number(info, "mod", read.Model) &&
                         Number(info, "serie", read.Series) && Number(info, "nNFIni", read.FirstNumber) &&
                         Number(info, "nNFFin", read.LastNumber);
    // Number lets an absent cStat through as 0, so its presence is tested separately. The model,
    // the series and the range may be missing and then stay 0.
    if (!numbers || (read.Environment != "1" && read.Environment != "2") || Field(info, "cStat").empty())
        return false;

    // The request beside the answer in the processed form holds the justification.
    if (TXMLElement request = doc.DocumentElement().FindElementNS("inutNFe", kNFeNamespace))
        if (TXMLElement requestInfo = request.FirstElementNS("infInut", kNFeNamespace))
            read.Justification = Field(requestInfo, "xJust");
    *this = std::move(read);
    return true;
}
