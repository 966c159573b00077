/*
 * Turns the text of a processed event into a TProcEventoNFe and keeps it in the list.
 * LoadFromString insists on the root procEventoNFe and on the request's infEvento, while the
 * fields inside it and the authority's whole answer may be missing. The helpers look names up in
 * the NF-e namespace, so an element of the same name in another namespace is not taken.
 */
#include "platform/dfe/NFeEvents.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/NFeNote.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/xml/TXMLDocument.h"

namespace {

// Accepts a null parent, which lets the caller read optional groups such as detEvento without
// testing them first.
std::string Text(TXMLElement parent, const char* name) {
    TXMLElement e = parent.IsNull() ? TXMLElement() : parent.FirstElementNS(name, NFeNamespace);
    return e.IsNull() ? std::string() : e.Text();
}

// Text that is missing or not a number gives 0.
int Int(TXMLElement parent, const char* name) {
    int value = 0;
    return TryStrToInt(Text(parent, name), value) ? value : 0;
}

// Needs a parent that is not null; when a or b is missing the result is a null element.
TXMLElement Group(TXMLElement parent, const char* a, const char* b) {
    TXMLElement e = parent.FirstElementNS(a, NFeNamespace);
    return e.IsNull() ? e : e.FirstElementNS(b, NFeNamespace);
}

} // namespace

const TProcEventoNFe& TEventosNFe::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("Índice de evento fora dos limites: " + std::to_string(index));
    return *FItems[static_cast<size_t>(index)];
}

const TProcEventoNFe& TEventosNFe::LoadFromString(std::string text) {
    TXMLDocument document;
    try {
        document = TXMLDocument::Parse(text, true);
    } catch (const EXMLError& e) {
        throw EDFeError("XML do evento inválido: " + e.Message());
    }
    TXMLElement root = document.DocumentElement();
    if (!root || root.LocalName() != "procEventoNFe" || root.NamespaceURI() != NFeNamespace)
        throw EDFeError("XML não contém um evento processado <procEventoNFe>.");
    TXMLElement pedido = Group(root, "evento", "infEvento");
    if (pedido.IsNull())
        throw EDFeError("Evento sem o grupo <evento><infEvento>.");
    // Filled completely before it joins the list, so a raise on the way leaves FItems unchanged.
    auto ev = std::make_unique<TProcEventoNFe>();
    ev->chNFe = Text(pedido, "chNFe");
    ev->tpEvento = Text(pedido, "tpEvento");
    ev->nSeqEvento = Int(pedido, "nSeqEvento");
    ev->dhEvento = XmlToDateTimeDef(Text(pedido, "dhEvento"));
    TXMLElement det = pedido.FirstElementNS("detEvento", NFeNamespace);
    ev->xJust = Text(det, "xJust");
    TXMLElement resposta = Group(root, "retEvento", "infEvento");
    ev->cStat = Int(resposta, "cStat");
    ev->xMotivo = Text(resposta, "xMotivo");
    ev->nProt = Text(resposta, "nProt");
    ev->dhRegEvento = XmlToDateTimeDef(Text(resposta, "dhRegEvento"));
    ev->XMLOriginal = std::move(text);
    FItems.push_back(std::move(ev));
    // Each event has its own allocation, so this reference survives later loads; Clear ends it.
    return *FItems.back();
}
