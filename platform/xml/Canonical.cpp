/*
 * Produces the canonical bytes of an XML document or of one element's subtree by calling the C14N
 * functions of libxml2. Both overloads translate the requested form into a libxml2 mode and a
 * comments flag. The whole document is dumped to memory in one call, while the subtree goes
 * through a visibility callback that is asked about the nodes. Failures come out as EXMLError.
 */
#include "platform/xml/Canonical.h"

#include "platform/xml/XmlLibrary.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

namespace {

struct TMode {
    int Mode;
    int WithComments;
};

TMode ModeOf(TCanonicalForm form) {
    switch (form) {
    case TCanonicalForm::C14N10:
        return {XML_C14N_1_0, 0};
    case TCanonicalForm::C14N10Comments:
        return {XML_C14N_1_0, 1};
    case TCanonicalForm::ExcC14N10:
        return {XML_C14N_EXCLUSIVE_1_0, 0};
    case TCanonicalForm::ExcC14N10Comments:
        return {XML_C14N_EXCLUSIVE_1_0, 1};
    case TCanonicalForm::C14N11:
        return {XML_C14N_1_1, 0};
    case TCanonicalForm::C14N11Comments:
        return {XML_C14N_1_1, 1};
    }
    // Reached only by a value outside the enumeration, which is then treated as plain C14N 1.0.
    return {XML_C14N_1_0, 0};
}

// A node is visible when it lies in the subtree of the chosen element (attributes and namespace
// nodes by their element).
int InSubtree(void* userData, xmlNodePtr node, xmlNodePtr parent) {
    auto* root = static_cast<xmlNodePtr>(userData);
    // A namespace declaration is an xmlNs, a struct without a parent link, so the climb has to
    // start from the element passed as parent.
    xmlNodePtr n =
        (node == nullptr || node->type == XML_NAMESPACE_DECL || node->type == XML_ATTRIBUTE_NODE) ? parent : node;
    // Climbs until it meets the chosen element; running past the top leaves n null, which means
    // outside the subtree.
    while (n != nullptr && n != root)
        n = n->parent;
    return n != nullptr ? 1 : 0;
}

} // namespace

std::string Canonicalize(const TXMLDocument& document, TCanonicalForm form) {
    EnsureXmlLibrary();
    TMode m = ModeOf(form);
    xmlChar* out = nullptr;
    // The null node set selects the whole document. The result is allocated by libxml2, so it is
    // copied and then given back with xmlFree.
    int size = xmlC14NDocDumpMemory(document.Handle(), nullptr, m.Mode, nullptr, m.WithComments, &out);
    if (size < 0 || out == nullptr)
        throw EXMLError("Erro ao gerar a forma canônica do XML");
    std::string r(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return r;
}

std::string Canonicalize(const TXMLDocument& document, TXMLElement element, TCanonicalForm form,
                         const std::vector<std::string>& inclusivePrefixes) {
    EnsureXmlLibrary();
    if (element.IsNull())
        throw EXMLError("Elemento XML inexistente");
    TMode m = ModeOf(form);
    // Holds pointers into the caller's strings, not copies, and libxml2 finds the end of the list
    // by the null entry added last.
    std::vector<xmlChar*> prefixes;
    for (const std::string& p : inclusivePrefixes)
        prefixes.push_back(const_cast<xmlChar*>(reinterpret_cast<const xmlChar*>(p.c_str())));
    prefixes.push_back(nullptr);
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
    if (buf == nullptr)
        throw EXMLError("Erro de memória ao gerar a forma canônica do XML");
    int rc = xmlC14NExecute(document.Handle(), InSubtree, element.Handle(), m.Mode,
                            inclusivePrefixes.empty() ? nullptr : prefixes.data(), m.WithComments, buf);
    // The content belongs to the buffer and must be copied before the close frees it. The error is
    // thrown only after the close, so the buffer does not leak.
    std::string r;
    if (rc >= 0)
        r.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
    xmlOutputBufferClose(buf);
    if (rc < 0)
        throw EXMLError("Erro ao gerar a forma canônica do elemento \"" + element.Name() + "\"");
    return r;
}
