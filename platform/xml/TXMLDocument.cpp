/*
 * Wraps a libxml2 tree in two classes: TXMLDocument owns the tree, and TXMLElement is a light
 * handle that holds only a node pointer. The document stores its own address in the _private field
 * of the libxml2 document, so a handle can find it again. Each editing method passes through
 * CheckWritable, which counts the attempt and refuses it on a read-only document. A handle does
 * not keep its node alive: it dangles once the node or the document is freed. The document may
 * also hold a typed root node, which must be dropped before the tree it is bound to.
 */
#include "platform/xml/TXMLDocument.h"

#include "platform/xml/TXMLNode.h"
#include "platform/xml/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The pointer is valid only while the string lives unchanged, and libxml2 reads it up to the first
// NUL.
const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::string S(const xmlChar* s) {
    return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Takes over a string allocated by libxml2: copies it, then frees it.
std::string TakeXmlString(xmlChar* s) {
    std::string r = S(s);
    xmlFree(s);
    return r;
}

std::string QualifiedName(const xmlNode* n) {
    if (n->ns != nullptr && n->ns->prefix != nullptr)
        return S(n->ns->prefix) + ":" + S(n->name);
    return S(n->name);
}

std::string QualifiedName(const xmlAttr* a) {
    if (a->ns != nullptr && a->ns->prefix != nullptr)
        return S(a->ns->prefix) + ":" + S(a->name);
    return S(a->name);
}

// Accepts either form of the name: "p:item" is found by "p:item" and by "item", so a name without
// prefix matches in whatever namespace.
bool NameMatches(const std::string& qualified, const xmlChar* local, const std::string& name) {
    return qualified == name || std::strcmp(reinterpret_cast<const char*>(local), name.c_str()) == 0;
}

// _private points to the wrapping TXMLDocument, which is why the constructors and moves must keep
// it up to date.
void CheckWritable(const xmlNode* n) {
    if (n->doc != nullptr && n->doc->_private != nullptr)
        static_cast<const TXMLDocument*>(n->doc->_private)->CheckWritable();
}

void CheckNotNull(const xmlNode* n) {
    if (n == nullptr)
        throw EXMLError("Elemento XML inexistente");
}

// libxml2 ends its messages with a line break, which would split the exception text.
std::string TrimMessage(const char* msg) {
    std::string s = msg != nullptr ? msg : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Splits a name and finds its namespace in scope at parent: "p:item" gives the namespace of p and
// "item" in local. Without a colon the result is the default namespace, or null where there is
// none. An undeclared prefix throws.
xmlNs* NamespaceForName(xmlNode* parent, const std::string& name, std::string& local) {
    auto colon = name.find(':');
    if (colon == std::string::npos) {
        local = name;
        return xmlSearchNs(parent->doc, parent, nullptr);
    }
    std::string prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
    xmlNs* ns = xmlSearchNs(parent->doc, parent, X(prefix));
    if (ns == nullptr)
        throw EXMLError("Prefixo de namespace não declarado: \"" + prefix + "\"");
    return ns;
}

xmlAttr* FindAttribute(const xmlNode* n, const std::string& name) {
    for (xmlAttr* a = n->properties; a != nullptr; a = a->next)
        if (NameMatches(QualifiedName(a), a->name, name))
            return a;
    return nullptr;
}

// "xmlns" and "xmlns:p" are namespace declarations in libxml2; they read as attributes here.
xmlNs* FindNamespaceDeclaration(const xmlNode* n, const std::string& name, bool& isDeclaration) {
    // Tells two kinds of null result apart: with the flag true the name is a declaration that this
    // element lacks, and callers must not go on to look for an ordinary attribute.
    isDeclaration = false;
    std::string prefix;
    if (name == "xmlns")
        isDeclaration = true;
    else if (name.rfind("xmlns:", 0) == 0) {
        isDeclaration = true;
        prefix = name.substr(6);
    }
    if (!isDeclaration)
        return nullptr;
    // Looks only at declarations made on this element, not at inherited ones.
    for (xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next)
        if (S(ns->prefix) == prefix)
            return ns;
    return nullptr;
}

// Reads the next link before freeing, since the freed node can no longer be asked. Handles to the
// removed children dangle afterwards.
void FreeChildren(xmlNode* n) {
    xmlNode* c = n->children;
    while (c != nullptr) {
        xmlNode* next = c->next;
        xmlUnlinkNode(c);
        xmlFreeNode(c);
        c = next;
    }
}

} // namespace

// ---- TXMLElement

std::string TXMLElement::Name() const {
    CheckNotNull(FNode);
    return QualifiedName(FNode);
}

std::string TXMLElement::LocalName() const {
    CheckNotNull(FNode);
    return S(FNode->name);
}

std::string TXMLElement::Prefix() const {
    CheckNotNull(FNode);
    return FNode->ns != nullptr ? S(FNode->ns->prefix) : std::string();
}

std::string TXMLElement::NamespaceURI() const {
    CheckNotNull(FNode);
    return FNode->ns != nullptr ? S(FNode->ns->href) : std::string();
}

// Climbs from the element to the root, putting each step in front. The second of three "item"
// elements under "doc" gives /doc/item[2], while an only one gives /doc/item. A null handle gives
// an empty path.
std::string TXMLElement::Path() const {
    std::string path;
    for (xmlNode* n = FNode; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
        // A position only where siblings share the name, counted from 1.
        std::string name = QualifiedName(n);
        int position = 0, same = 0;
        if (n->parent != nullptr)
            for (xmlNode* s = n->parent->children; s != nullptr; s = s->next)
                if (s->type == XML_ELEMENT_NODE && QualifiedName(s) == name) {
                    ++same;
                    if (s == n)
                        position = same;
                }
        path.insert(0, "/" + name + (same > 1 ? "[" + std::to_string(position) + "]" : std::string()));
    }
    return path;
}

// Unlike most methods here, this one accepts a null handle and answers 0.
int TXMLElement::Line() const {
    return FNode != nullptr ? static_cast<int>(xmlGetLineNo(FNode)) : 0;
}

// The parent of the root element is the document node, which is no element, so the root gets a
// null handle.
TXMLElement TXMLElement::Parent() const {
    CheckNotNull(FNode);
    xmlNode* p = FNode->parent;
    return TXMLElement(p != nullptr && p->type == XML_ELEMENT_NODE ? p : nullptr);
}

// The handles are collected before returning, so a caller may add or remove children while going
// through the list.
std::vector<TXMLElement> TXMLElement::Elements() const {
    CheckNotNull(FNode);
    std::vector<TXMLElement> r;
    for (xmlNode* c = FNode->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            r.emplace_back(c);
    return r;
}

std::vector<TXMLElement> TXMLElement::Elements(const std::string& name) const {
    CheckNotNull(FNode);
    std::vector<TXMLElement> r;
    for (xmlNode* c = FNode->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && NameMatches(QualifiedName(c), c->name, name))
            r.emplace_back(c);
    return r;
}

TXMLElement TXMLElement::FirstElement(const std::string& name) const {
    CheckNotNull(FNode);
    for (xmlNode* c = FNode->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && NameMatches(QualifiedName(c), c->name, name))
            return TXMLElement(c);
    return TXMLElement();
}

namespace {

// Compares the namespace URI and not the prefix, so elements with different prefixes bound to one
// URI are treated alike.
bool InNamespace(const xmlNode* n, const std::string& localName, const std::string& namespaceUri) {
    if (n->type != XML_ELEMENT_NODE || localName != reinterpret_cast<const char*>(n->name))
        return false;
    const char* href = n->ns != nullptr && n->ns->href != nullptr ? reinterpret_cast<const char*>(n->ns->href) : "";
    return namespaceUri == href;
}

} // namespace

TXMLElement TXMLElement::FirstElementNS(const std::string& localName, const std::string& namespaceUri) const {
    CheckNotNull(FNode);
    for (xmlNode* c = FNode->children; c != nullptr; c = c->next)
        if (InNamespace(c, localName, namespaceUri))
            return TXMLElement(c);
    return TXMLElement();
}

TXMLElement TXMLElement::FindElementNS(const std::string& localName, const std::string& namespaceUri) const {
    CheckNotNull(FNode);
    // Iterative pre-order walk: a deeply nested outside text must not exhaust the stack.
    for (xmlNode* n = FNode; n != nullptr;) {
        if (InNamespace(n, localName, namespaceUri))
            return TXMLElement(n);
        // Only elements are entered: an entity reference's children belong to its declaration.
        if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
            n = n->children;
            continue;
        }
        // With no children left, climbs to the nearest node that has a next sibling, without
        // passing FNode. If a holds b and d, and b holds c, then after c it climbs to b and goes
        // on to d; after d it is back at a and stops. The siblings of FNode are never visited.
        while (n != FNode && n->next == nullptr)
            n = n->parent;
        n = n == FNode ? nullptr : n->next;
    }
    return TXMLElement();
}

// Skips the text and comments between elements; after the last one the handle is null.
TXMLElement TXMLElement::NextElement() const {
    CheckNotNull(FNode);
    for (xmlNode* c = FNode->next; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return TXMLElement(c);
    return TXMLElement();
}

bool TXMLElement::HasAttribute(const std::string& name) const {
    CheckNotNull(FNode);
    bool decl;
    if (FindNamespaceDeclaration(FNode, name, decl) != nullptr)
        return true;
    // Declarations are not in the property list, so an absent "xmlns:p" ends here without a search
    // there.
    return !decl && FindAttribute(FNode, name) != nullptr;
}

std::string TXMLElement::Attribute(const std::string& name) const {
    CheckNotNull(FNode);
    bool decl;
    if (xmlNs* ns = FindNamespaceDeclaration(FNode, name, decl))
        return S(ns->href);
    if (decl)
        return "";
    xmlAttr* a = FindAttribute(FNode, name);
    if (a == nullptr)
        return "";
    // The 1 asks for entity references in the value to be replaced by their text. The string
    // returned is ours to free.
    return TakeXmlString(xmlNodeListGetString(FNode->doc, a->children, 1));
}

// Tries four cases in order: change a declaration present here, add a missing declaration,
// overwrite an attribute, create one. The overwrite also matches by local name, so setting "id"
// changes an existing "p:id".
void TXMLElement::SetAttribute(const std::string& name, const std::string& value) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    bool decl;
    if (xmlNs* ns = FindNamespaceDeclaration(FNode, name, decl)) {
        // The nodes of this namespace share the one xmlNs, so they all move to the new URI with
        // it. The old string belongs to libxml2 and is freed with its own function.
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(X(value));
        return;
    }
    if (decl) {
        DeclareNamespace(name == "xmlns" ? "" : name.substr(6), value);
        return;
    }
    if (xmlAttr* a = FindAttribute(FNode, name)) {
        // xmlSetNsProp takes the value as plain text.
        xmlSetNsProp(FNode, a->ns, a->name, X(value));
        return;
    }
    // A new name with a prefix needs that prefix declared in scope. Without one the attribute gets
    // no namespace, since the default namespace does not apply to attributes; hence
    // NamespaceForName is not used for it.
    auto colon = name.find(':');
    if (colon != std::string::npos) {
        std::string local;
        xmlNs* ns = NamespaceForName(FNode, name, local);
        xmlNewNsProp(FNode, ns, X(local), X(value));
    } else {
        xmlNewProp(FNode, X(name), X(value));
    }
}

// Removes ordinary attributes only; namespace declarations stay, and an absent name changes
// nothing.
void TXMLElement::RemoveAttribute(const std::string& name) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    if (xmlAttr* a = FindAttribute(FNode, name))
        xmlRemoveProp(a);
}

// Namespace declarations are left out here, although Attribute() can read them; Namespaces() lists
// them.
std::vector<std::pair<std::string, std::string>> TXMLElement::Attributes() const {
    CheckNotNull(FNode);
    std::vector<std::pair<std::string, std::string>> r;
    for (xmlAttr* a = FNode->properties; a != nullptr; a = a->next)
        r.emplace_back(QualifiedName(a), TakeXmlString(xmlNodeListGetString(FNode->doc, a->children, 1)));
    return r;
}

std::vector<std::pair<std::string, std::string>> TXMLElement::Namespaces() const {
    CheckNotNull(FNode);
    std::vector<std::pair<std::string, std::string>> r;
    for (xmlNs* ns = FNode->nsDef; ns != nullptr; ns = ns->next)
        r.emplace_back(S(ns->prefix), S(ns->href));
    return r;
}

void TXMLElement::DeclareNamespace(const std::string& prefix, const std::string& uri) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    // xmlNewNs gives null when the prefix is already declared on this element. A new declaration
    // does not move the element itself into the namespace; it only serves names resolved later.
    if (xmlNewNs(FNode, X(uri), prefix.empty() ? nullptr : X(prefix)) == nullptr)
        throw EXMLError("Namespace já declarado no elemento \"" + Name() + "\": \"" + prefix + "\"");
}

// Dumps the node where it stands, so a namespace declared on an ancestor is used in the text
// without being declared there; ElementXml adds such declarations.
std::string TXMLElement::Markup() const {
    if (FNode == nullptr)
        return std::string();
    xmlBufferPtr buf = xmlBufferCreate();
    if (buf == nullptr)
        throw EXMLError("Erro de memória ao gravar o XML");
    const int rc = xmlNodeDump(buf, FNode->doc, FNode, 0, 0);
    if (rc < 0) {
        xmlBufferFree(buf);
        throw EXMLError("Erro ao gravar o XML");
    }
    std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return r;
}

// Joins the text of all descendants: "a" followed by a child holding "b" reads as "ab".
std::string TXMLElement::Text() const {
    CheckNotNull(FNode);
    return TakeXmlString(xmlNodeGetContent(FNode));
}

void TXMLElement::SetText(const std::string& value) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    // Child elements go too, not only text, so handles to them must not be used afterwards.
    FreeChildren(FNode);
    if (!value.empty())
        AddText(value);
}

void TXMLElement::SetCData(const std::string& value) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    FreeChildren(FNode);
    AddCData(value);
}

// An element without children counts as true. A child element, a comment or a second node beside
// the text makes it false.
bool TXMLElement::HoldsSingleText() const {
    CheckNotNull(FNode);
    xmlNode* c = FNode->children;
    if (c == nullptr)
        return true;
    return c->next == nullptr && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE);
}

TXMLElement TXMLElement::AddElement(const std::string& name) {
    return InsertElement(name, TXMLElement());
}

TXMLElement TXMLElement::InsertElement(const std::string& name, TXMLElement before) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    std::string local;
    // A name without prefix joins the default namespace in scope at this element, so children
    // follow their parent's default namespace.
    xmlNs* ns = NamespaceForName(FNode, name, local);
    xmlNode* n = xmlNewDocNode(FNode->doc, ns, X(local), nullptr);
    if (n == nullptr)
        throw EXMLError("Erro ao criar o elemento \"" + name + "\"");
    // A null handle, or one that is not a direct child of this element, means append at the end;
    // AddElement relies on that.
    if (before.FNode != nullptr && before.FNode->parent == FNode)
        xmlAddPrevSibling(before.FNode, n);
    else
        xmlAddChild(FNode, n);
    return TXMLElement(n);
}

// When the last child is already text, xmlAddChild merges the new text into it and frees the new
// node, so two calls in a row leave one text node.
void TXMLElement::AddText(const std::string& value) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    // xmlNewDocTextLen keeps the text as it is; escaping happens when the document is written.
    xmlAddChild(FNode, xmlNewDocTextLen(FNode->doc, X(value), static_cast<int>(value.size())));
}

void TXMLElement::AddCData(const std::string& value) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    xmlAddChild(FNode, xmlNewCDataBlock(FNode->doc, X(value), static_cast<int>(value.size())));
}

void TXMLElement::AddComment(const std::string& value) {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    xmlAddChild(FNode, xmlNewDocComment(FNode->doc, X(value)));
}

void TXMLElement::Remove() {
    CheckNotNull(FNode);
    CheckWritable(FNode);
    // Unlinking comes first because xmlFreeNode does not detach the node, and the tree would keep
    // pointers to freed memory.
    xmlUnlinkNode(FNode);
    xmlFreeNode(FNode);
    // Only this handle is cleared; copies of it and handles to descendants still point to freed
    // nodes.
    FNode = nullptr;
}

// ---- TXMLDocument

TXMLDocument::TXMLDocument() {
    EnsureXmlLibrary();
    FDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (FDoc == nullptr)
        throw EXMLError("Erro de memória ao criar o documento XML");
    FDoc->_private = this;
}

// Takes ownership of a parsed tree, which the destructor frees.
TXMLDocument::TXMLDocument(_xmlDoc* doc, bool readOnly) : FDoc(doc), FReadOnly(readOnly) {
    FDoc->_private = this;
}

TXMLDocument::~TXMLDocument() {
    // The typed root is bound to nodes of the tree, so it goes before the tree is freed.
    FRoot.reset();
    if (FDoc != nullptr)
        xmlFreeDoc(FDoc);
}

TXMLDocument::TXMLDocument(TXMLDocument&& other) noexcept
    : FDoc(other.FDoc), FReadOnly(other.FReadOnly), FGeneration(other.FGeneration), FRoot(std::move(other.FRoot)) {
    // Emptying the source keeps its destructor from freeing the tree. The nodes themselves do not
    // move, so existing element handles stay valid; only the back pointer and the typed root must
    // learn the new address.
    other.FDoc = nullptr;
    if (FDoc != nullptr)
        FDoc->_private = this;
    if (FRoot)
        FRoot->RebindDocument(this);
}

TXMLDocument& TXMLDocument::operator=(TXMLDocument&& other) noexcept {
    if (this != &other) {
        // The old tree is released in the destructor's order, typed root first. The
        // self-assignment test above is needed, or the document would free the tree it is about to
        // take.
        FRoot.reset();
        if (FDoc != nullptr)
            xmlFreeDoc(FDoc);
        FDoc = other.FDoc;
        FReadOnly = other.FReadOnly;
        FGeneration = other.FGeneration;
        FRoot = std::move(other.FRoot);
        other.FDoc = nullptr;
        if (FDoc != nullptr)
            FDoc->_private = this;
        if (FRoot)
            FRoot->RebindDocument(this);
    }
    return *this;
}

TXMLDocument TXMLDocument::Parse(std::string_view text, bool readOnly) {
    EnsureXmlLibrary();
    // xmlCtxtReadMemory takes its length as an int, so a larger size would be cut by the cast.
    if (text.size() > static_cast<size_t>(INT_MAX))
        throw EXMLError("Texto XML grande demais");
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr)
        throw EXMLError("Erro de memória ao ler o XML");
    // No NOENT, DTDLOAD or DTDATTR: entities stay references and no DTD is read.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    if (doc == nullptr || !ctxt->wellFormed) {
        // The error record belongs to the parser context, so the message is put together before
        // the context is freed.
        const xmlError* err = xmlCtxtGetLastError(ctxt);
        std::string msg = "XML mal formado";
        if (err != nullptr)
            msg += ", linha " + std::to_string(err->line) + ": " + TrimMessage(err->message);
        if (doc != nullptr)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        throw EXMLError(msg);
    }
    xmlFreeParserCtxt(ctxt);
    return TXMLDocument(doc, readOnly);
}

TXMLDocument TXMLDocument::LoadFromFile(const std::string& path, bool readOnly) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EXMLError("Não foi possível abrir o arquivo XML \"" + path + "\"");
    std::ostringstream buf;
    buf << in.rdbuf();
    try {
        return Parse(buf.str(), readOnly);
    } catch (EXMLError& e) {
        // Caught by reference and passed on with a bare throw, so the same exception goes on with
        // the path in front of its message.
        e.SetMessage(path + ": " + e.Message());
        throw;
    }
}

TXMLElement TXMLDocument::DocumentElement() const {
    return TXMLElement(FDoc != nullptr ? xmlDocGetRootElement(FDoc) : nullptr);
}

TXMLElement TXMLDocument::CreateDocumentElement(const std::string& name, const std::string& namespaceUri) {
    CheckWritable();
    // The typed root is bound to the element about to be replaced.
    FRoot.reset();
    xmlNode* n = xmlNewDocNode(FDoc, nullptr, X(name), nullptr);
    if (n == nullptr)
        throw EXMLError("Erro ao criar o elemento \"" + name + "\"");
    if (!namespaceUri.empty()) {
        // The node is created with the full name and then split: "p:Nota" becomes "Nota" with p
        // declared on the element itself. This happens only when a URI is given; otherwise the
        // name is kept as passed.
        auto colon = name.find(':');
        std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon);
        if (colon != std::string::npos)
            xmlNodeSetName(n, X(name.substr(colon + 1)));
        xmlNs* ns = xmlNewNs(n, X(namespaceUri), prefix.empty() ? nullptr : X(prefix));
        xmlSetNs(n, ns);
    }
    // The former root comes back detached and without an owner, so it is freed here; handles into
    // it become invalid.
    xmlNode* old = xmlDocSetRootElement(FDoc, n);
    if (old != nullptr)
        xmlFreeNode(old);
    return TXMLElement(n);
}

std::string TXMLDocument::SaveToText(bool declaration) const {
    xmlBufferPtr buf = xmlBufferCreate();
    if (buf == nullptr)
        throw EXMLError("Erro de memória ao gravar o XML");
    int options = declaration ? 0 : XML_SAVE_NO_DECL;
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", options);
    if (save == nullptr) {
        xmlBufferFree(buf);
        throw EXMLError("Erro ao gravar o XML");
    }
    long rc = xmlSaveDoc(save, FDoc);
    // Closing flushes what the save context still holds into the buffer, so it must come before
    // the buffer is read.
    xmlSaveClose(save);
    if (rc < 0) {
        xmlBufferFree(buf);
        throw EXMLError("Erro ao gravar o XML");
    }
    std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return r;
}

void TXMLDocument::SaveToFile(const std::string& path, bool declaration) const {
    // The text is built before the file is opened, so a failure in building it does not truncate
    // an existing file.
    std::string text = SaveToText(declaration);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EXMLError("Não foi possível criar o arquivo XML \"" + path + "\"");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // a short text stays in the stream's buffer: only the close tells whether it reached the disk
    out.close();
    if (!out)
        throw EXMLError("Erro ao gravar o arquivo XML \"" + path + "\"");
}

TXMLNode* TXMLDocument::DocumentNode(const std::string& name, TXMLNodeFactory factory) {
    // The first call decides: later ones return the same node, whatever name and factory they
    // pass, until the root is replaced.
    if (FRoot)
        return FRoot.get();
    TXMLElement root = DocumentElement();
    // An empty writable document gets its root here. An empty read-only one is left alone, and the
    // typed node is then bound to a null handle.
    if (root.IsNull() && !FReadOnly)
        root = CreateDocumentElement(name);
    if (!root.IsNull() && root.Name() != name && root.LocalName() != name)
        throw EXMLError("O elemento de documento \"" + root.Name() + "\" não é \"" + name + "\"");
    FRoot = factory();
    FRoot->BindTo(this, root.Handle());
    return FRoot.get();
}

void TXMLDocument::CheckWritable() const {
    // Counted before the test, so a refused change also raises the number.
    ++FGeneration;
    if (FReadOnly)
        throw EXMLError("O documento XML foi aberto somente para leitura");
}
