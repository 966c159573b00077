/*
 * Writes one element as text that can stand alone. The element is copied into a temporary
 * document, dumped from there to a buffer and returned as a string, so the source tree stays
 * unchanged; a null element gives an empty result.
 */
#include "platform/xml/ElementXml.h"

#include <libxml/tree.h>

#include <memory>

namespace {

struct TFreeDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct TFreeBuffer {
    void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};

} // namespace

std::string ElementXml(const TXMLElement& element) {
    if (element.IsNull())
        return {};
    // A copy in a document of its own declares on its root the namespaces the element inherited.
    std::unique_ptr<xmlDoc, TFreeDoc> doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    // The 1 asks for a deep copy, with attributes and descendants.
    xmlNodePtr copy = doc ? xmlDocCopyNode(element.Handle(), doc.get(), 1) : nullptr;
    if (copy == nullptr)
        throw EXMLError("Erro de memória ao gravar o XML");
    // From here the temporary document owns the copy and frees it together with itself.
    xmlDocSetRootElement(doc.get(), copy);
    std::unique_ptr<xmlBuffer, TFreeBuffer> buf(xmlBufferCreate());
    if (!buf || xmlNodeDump(buf.get(), doc.get(), copy, 0, 0) < 0)
        throw EXMLError("Erro ao gravar o XML");
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())),
                       static_cast<size_t>(xmlBufferLength(buf.get())));
}
