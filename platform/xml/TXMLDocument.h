#pragma once

#include "platform/xml/XmlError.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
class TXMLNode;
using TXMLNodeFactory = std::unique_ptr<TXMLNode> (*)();

// A handle to an element of a document; it does not own the node and is valid while the node is.
class TXMLElement {
public:
    TXMLElement() = default;
    explicit TXMLElement(_xmlNode* node) : FNode(node) {}

    bool IsNull() const { return FNode == nullptr; }
    explicit operator bool() const { return FNode != nullptr; }
    _xmlNode* Handle() const { return FNode; }
    friend bool operator==(const TXMLElement& a, const TXMLElement& b) { return a.FNode == b.FNode; }

    // Qualified name as written ("p:local"), local name, prefix and namespace address ("" when none).
    std::string Name() const;
    std::string LocalName() const;
    std::string Prefix() const;
    std::string NamespaceURI() const;
    // Where the element stands, for messages ("/NFe/infNFe/det[2]").
    std::string Path() const;
    int Line() const;

    TXMLElement Parent() const;
    // Child elements, all or those whose qualified or local name is the one given.
    std::vector<TXMLElement> Elements() const;
    std::vector<TXMLElement> Elements(const std::string& name) const;
    TXMLElement FirstElement(const std::string& name) const;
    // By local name in one namespace ("" for none), whatever the prefix: the first child, and this
    // element or the first element below it in document order.
    TXMLElement FirstElementNS(const std::string& localName, const std::string& namespaceUri) const;
    TXMLElement FindElementNS(const std::string& localName, const std::string& namespaceUri) const;
    TXMLElement NextElement() const;

    // Attributes by qualified or local name, in any namespace; an absent one reads as "".
    bool HasAttribute(const std::string& name) const;
    std::string Attribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    void RemoveAttribute(const std::string& name);
    std::vector<std::pair<std::string, std::string>> Attributes() const;
    // Namespace declarations on this element: prefix ("" for the default) and address.
    std::vector<std::pair<std::string, std::string>> Namespaces() const;
    void DeclareNamespace(const std::string& prefix, const std::string& uri);

    // Text and CDATA content of the whole subtree.
    std::string Text() const;
    // The element's own markup (start tag, content, end tag) as UTF-8, without a declaration.
    std::string Markup() const;
    // Replaces the content by one text node (none for ""), or by one CDATA section.
    void SetText(const std::string& value);
    void SetCData(const std::string& value);
    // True when the element's content is exactly one text or CDATA node, or nothing.
    bool HoldsSingleText() const;

    // New child element at the end, or before another child; a name without prefix takes the
    // default namespace in scope, a prefixed one the namespace its prefix names in scope.
    TXMLElement AddElement(const std::string& name);
    TXMLElement InsertElement(const std::string& name, TXMLElement before);
    void AddText(const std::string& value);
    void AddCData(const std::string& value);
    void AddComment(const std::string& value);
    // Unlinks the element from its document and frees it; the handle becomes null.
    void Remove();

private:
    _xmlNode* FNode = nullptr;
};

// An XML document in memory (libxml2). Outside input is parsed without network, without loading
// a DTD and without expanding entities. One document is used by one thread at a time.
class TXMLDocument {
public:
    TXMLDocument(); // empty, no document element
    ~TXMLDocument();
    TXMLDocument(TXMLDocument&& other) noexcept;
    TXMLDocument& operator=(TXMLDocument&& other) noexcept;
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // A malformed text raises EXMLError with libxml2's message and line.
    static TXMLDocument Parse(std::string_view text, bool readOnly = false);
    static TXMLDocument LoadFromFile(const std::string& path, bool readOnly = false);

    // A read-only document refuses changes; its bindings answer absent members as empty.
    bool ReadOnly() const { return FReadOnly; }

    TXMLElement DocumentElement() const;
    // Replaces any document element by a new, empty one.
    TXMLElement CreateDocumentElement(const std::string& name, const std::string& namespaceUri = "");

    // UTF-8, no indentation added; with or without the declaration.
    std::string SaveToText(bool declaration = true) const;
    void SaveToFile(const std::string& path, bool declaration = true) const;

    // The binding object of the document element, made once by the factory. With no document
    // element an empty one of that name is created; a document element of another name raises EXMLError.
    TXMLNode* DocumentNode(const std::string& name, TXMLNodeFactory factory);

    _xmlDoc* Handle() const { return FDoc; }
    // Throws EXMLError when the document is read-only. Every change made through this layer passes here and
    // moves the generation on, so that bindings know when to look their children up again; a change made
    // straight through libxml2 on a bound document is not seen.
    void CheckWritable() const;
    unsigned long Generation() const { return FGeneration; }

private:
    explicit TXMLDocument(_xmlDoc* doc, bool readOnly);
    _xmlDoc* FDoc = nullptr;
    bool FReadOnly = false;
    mutable unsigned long FGeneration = 1;
    std::unique_ptr<TXMLNode> FRoot;
};
