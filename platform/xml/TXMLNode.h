#pragma once

#include "platform/xml/TXMLDocument.h"

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Base of the typed bindings of an element. Members are found by qualified name, then local name,
// letter case counting; child elements in the element's namespace (any when it has none),
// attributes in any namespace; of several children of one name the first counts. An absent member
// reads as empty and, unless the document is read-only, is created empty on that read.
class TXMLNode {
public:
    TXMLNode();
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // Registrations of child and item types; called once, after the node is bound.
    virtual void AfterConstruction() {}

    // The bound element; null for an absent member of a read-only document.
    TXMLElement Element() const { return FElement; }
    TXMLDocument* OwnerDocument() const { return FDocument; }
    std::string NodeName() const;

    // Attribute values.
    std::string GetAttribute(std::string_view name);
    void SetAttribute(std::string_view name, const std::string& value);
    // Text elements: a child holding one text or CDATA node, or nothing; anything else fails
    // with EXMLError naming the element.
    std::string GetChildValue(std::string_view name);
    void SetChildValue(std::string_view name, const std::string& value);
    // Element and list members: the object of the registered type (a plain TXMLNode when none is
    // registered), the same object on every access.
    TXMLNode* ChildNode(std::string_view name);
    // Whether the element holds a child element of that name; creates nothing.
    bool HasChild(std::string_view name) { return FindChild(name, false) != nullptr; }
    template <class T> T* Child(std::string_view name) { return CastNode<T>(ChildNode(name), name); }

    // Re-points this node and its children at a moved document.
    virtual void RebindDocument(TXMLDocument* document);
    // Binds to an element of the document (null for an absent member); used by documents and lists.
    void BindTo(TXMLDocument* document, _xmlNode* element);

    template <class T> static T* CastNode(TXMLNode* node, std::string_view name) {
        T* typed = dynamic_cast<T*>(node);
        if (typed == nullptr)
            ThrowWrongType(name);
        return typed;
    }

protected:
    struct TChildType {
        const char* Name;
        TXMLNodeFactory Factory;
    };
    void RegisterChildNode(const std::string& name, TXMLNodeFactory factory);
    void RegisterChildNodes(std::initializer_list<TChildType> types);
    // A table that lives as long as the program (a generated binding's), used in place without a copy.
    template <std::size_t N> void RegisterChildNodes(const TChildType (&types)[N]) {
        FChildTable = types;
        FChildTableSize = N;
    }

    // The child element of that name: found, created (writable documents) or null.
    _xmlNode* FindChild(std::string_view name, bool create);
    [[noreturn]] static void ThrowWrongType(std::string_view name);

    TXMLElement FElement;
    TXMLDocument* FDocument = nullptr;

private:
    void IndexChildren();
    // The first child element of each local name (in the element's namespace), sorted by name; built on
    // the first look-up and again after the document changed.
    std::vector<std::pair<std::string_view, _xmlNode*>> FIndex;
    unsigned long FIndexGeneration = 0;
    TXMLNodeFactory ChildFactory(std::string_view name) const;
    std::map<std::string, TXMLNodeFactory, std::less<>> FChildTypes;
    const TChildType* FChildTable = nullptr;
    std::size_t FChildTableSize = 0;
    std::map<std::string, std::unique_ptr<TXMLNode>, std::less<>> FChildren;
};

template <class T> std::unique_ptr<TXMLNode> MakeXMLNode() {
    return std::make_unique<T>();
}

// A list member: its items are the child elements named by the registered item name, in
// document order. Positions are 0-based.
class TXMLNodeCollection : public TXMLNode {
public:
    int Count();
    TXMLNode* Node(int index);
    TXMLNode* Add();
    TXMLNode* Insert(int index);
    void Delete(int index);
    void Clear();
    template <class T> T* ItemAs(int index) { return CastNode<T>(Node(index), FItemName); }
    void RebindDocument(TXMLDocument* document) override;
    const std::string& ItemName() const { return FItemName; }

    // A list whose items are children of the host element itself (no wrapper element); L is the list's
    // own class, one that registers nothing after construction.
    template <class L = TXMLNodeCollection>
    static std::unique_ptr<L> OnElement(TXMLNode& host, const std::string& itemName, TXMLNodeFactory itemFactory) {
        auto list = std::make_unique<L>();
        list->RegisterItem(itemName, itemFactory);
        list->BindTo(host.OwnerDocument(), host.Element().Handle());
        return list;
    }

protected:
    void RegisterItem(const std::string& itemName, TXMLNodeFactory itemFactory);

private:
    void CheckItemName() const;
    std::vector<_xmlNode*> ItemElements();
    TXMLNode* NodeFor(_xmlNode* element);
    std::string FItemName;
    TXMLNodeFactory FItemFactory = nullptr;
    std::map<_xmlNode*, std::unique_ptr<TXMLNode>> FItems;
};

// The document element bound as T (typed bindings' accessors).
template <class T> T* BindDocumentElement(TXMLDocument& document, const std::string& name) {
    return TXMLNode::CastNode<T>(document.DocumentNode(name, MakeXMLNode<T>), name);
}
