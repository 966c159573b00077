/*
 * Returns a transaction's XML text with passwords emptied and manually typed card data starred
 * out. MascaraXMLTransacao parses the text and visits every element, Mask picks the elements that
 * hold such data, and MaskChildren rewrites their direct children.
 */
#include "fiscal/intake/KVUCopiaTransacao.h"

#include "platform/rtl/StrUtils.h"
#include "platform/xml/TXMLDocument.h"

#include <string_view>
#include <vector>

namespace {

// Compares the name without its namespace prefix.
bool Named(const TXMLElement& e, std::string_view name) {
    return e.LocalName() == name;
}

// The last four characters kept, every earlier one "*".
std::string LastFour(const std::string& value) {
    // "1234567890" has length 10: six stars, then the four characters from position 7, giving
    // "******7890".
    const int length = Length(value);
    if (length <= 4)
        return value;
    return std::string(static_cast<size_t>(length - 4), '*') + Copy(value, length - 3, 4);
}

std::string Stars(const std::string& value) {
    return std::string(static_cast<size_t>(Length(value)), '*');
}

// A null mask empties the text, which hides even its length; Stars would keep that.
void MaskChildren(TXMLElement parent, std::string_view name, std::string (*mask)(const std::string&)) {
    for (TXMLElement child : parent.Elements())
        if (Named(child, name))
            child.SetText(mask ? mask(child.Text()) : std::string());
}

void Mask(TXMLElement e) {
    if (Named(e, "TrocaDeSenha")) {
        MaskChildren(e, "Atual", nullptr);
        MaskChildren(e, "Nova", nullptr);
    } else if (Named(e, "CartaoManual")) {
        MaskChildren(e, "Cartao", LastFour);
        MaskChildren(e, "AnoValidade", Stars);
        MaskChildren(e, "MesValidade", Stars);
    }
}

// A byte order mark before the declaration is skipped. Text shorter than the compared parts simply
// does not match.
bool HasDeclaration(const std::string& text) {
    std::string_view t(text);
    if (t.substr(0, 3) == "\xEF\xBB\xBF")
        t.remove_prefix(3);
    return t.substr(0, 5) == "<?xml";
}

} // namespace

std::string MascaraXMLTransacao(const std::string& text) {
    // Walked element by element, never through the binding, so that no absent member is created.
    TXMLDocument doc = TXMLDocument::Parse(text);
    // An explicit stack replaces recursion, so nesting depth does not load the call stack. The
    // visiting order is irrelevant because each element is masked on its own.
    std::vector<TXMLElement> pending;
    if (TXMLElement root = doc.DocumentElement())
        pending.push_back(root);
    while (!pending.empty()) {
        TXMLElement e = pending.back();
        pending.pop_back();
        Mask(e);
        for (TXMLElement child : e.Elements())
            pending.push_back(child);
    }
    return doc.SaveToText(HasDeclaration(text));
}
