#include "platform/xml/TXMLNode.h"

#include <libxml/tree.h>

#include <cstring>

namespace {

bool SameNamespace(const xmlNode* parent, const xmlNode* child) {
    if (parent->ns == nullptr || parent->ns->href == nullptr)
        return true;
    return child->ns != nullptr && child->ns->href != nullptr && xmlStrEqual(parent->ns->href, child->ns->href);
}

bool NameIs(const xmlNode* n, const std::string& name) {
    if (n->ns != nullptr && n->ns->prefix != nullptr) {
        size_t plen = std::strlen(reinterpret_cast<const char*>(n->ns->prefix));
        if (name.size() > plen && name.compare(0, plen, reinterpret_cast<const char*>(n->ns->prefix)) == 0 &&
            name[plen] == ':' && name.compare(plen + 1, std::string::npos, reinterpret_cast<const char*>(n->name)) == 0)
            return true;
    }
    return name == reinterpret_cast<const char*>(n->name);
}

// Matching child elements of a parent, in document order.
template <class F> void ForEachMatch(xmlNode* parent, const std::string& name, F f) {
    for (xmlNode* c = parent->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && NameIs(c, name) && SameNamespace(parent, c))
            if (!f(c))
                return;
}

xmlNode* NewChild(xmlNode* parent, const std::string& name, xmlNode* before) {
    xmlNode* n;
    if (name.find(':') != std::string::npos) {
        TXMLElement p(parent);
        return p.InsertElement(name, TXMLElement(before)).Handle();
    }
    n = xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
    if (n == nullptr)
        throw EXMLError("Erro ao criar o elemento \"" + name + "\"");
    if (before != nullptr)
        xmlAddPrevSibling(before, n);
    else
        xmlAddChild(parent, n);
    return n;
}

} // namespace

TXMLNode::TXMLNode() = default;
TXMLNode::~TXMLNode() = default;

void TXMLNode::BindTo(TXMLDocument* document, _xmlNode* element) {
    FDocument = document;
    FElement = TXMLElement(element);
    AfterConstruction();
}

void TXMLNode::RebindDocument(TXMLDocument* document) {
    FDocument = document;
    for (auto& [name, child] : FChildren)
        child->RebindDocument(document);
}

std::string TXMLNode::NodeName() const {
    return FElement.IsNull() ? std::string() : FElement.Name();
}

void TXMLNode::RegisterChildNode(const std::string& name, TXMLNodeFactory factory) {
    FChildTypes[name] = factory;
}

void TXMLNode::RegisterChildNodes(std::initializer_list<TChildType> types) {
    for (const TChildType& t : types)
        FChildTypes[t.Name] = t.Factory;
}

_xmlNode* TXMLNode::FindChild(const std::string& name, bool create) {
    if (FElement.IsNull())
        return nullptr;
    xmlNode* found = nullptr;
    ForEachMatch(FElement.Handle(), name, [&](xmlNode* c) {
        found = c;
        return false;
    });
    if (found == nullptr && create && !FDocument->ReadOnly())
        found = NewChild(FElement.Handle(), name, nullptr);
    return found;
}

void TXMLNode::ThrowWrongType(const std::string& name) {
    throw EXMLError("O nó \"" + name + "\" não tem o tipo pedido");
}

std::string TXMLNode::GetAttribute(const std::string& name) {
    if (FElement.IsNull())
        return "";
    if (!FElement.HasAttribute(name)) {
        if (!FDocument->ReadOnly())
            FElement.SetAttribute(name, "");
        return "";
    }
    return FElement.Attribute(name);
}

void TXMLNode::SetAttribute(const std::string& name, const std::string& value) {
    FDocument->CheckWritable();
    if (FElement.IsNull())
        throw EXMLError("Elemento XML inexistente");
    FElement.SetAttribute(name, value);
}

std::string TXMLNode::GetChildValue(const std::string& name) {
    TXMLElement child(FindChild(name, true));
    if (child.IsNull())
        return "";
    if (!child.HoldsSingleText())
        throw EXMLError("O elemento \"" + child.Name() + "\" não contém um único nó de texto (" + child.Path() + ")");
    return child.Text();
}

void TXMLNode::SetChildValue(const std::string& name, const std::string& value) {
    FDocument->CheckWritable();
    TXMLElement child(FindChild(name, true));
    if (child.IsNull())
        throw EXMLError("Elemento XML inexistente");
    if (!child.HoldsSingleText())
        throw EXMLError("O elemento \"" + child.Name() + "\" não contém um único nó de texto (" + child.Path() + ")");
    child.SetText(value);
}

TXMLNode* TXMLNode::ChildNode(const std::string& name) {
    auto it = FChildren.find(name);
    xmlNode* element = FindChild(name, true);
    if (it != FChildren.end()) {
        // A read-only document never changes, so an absent member stays absent.
        if (it->second->FElement.Handle() == element)
            return it->second.get();
        FChildren.erase(it);
    }
    auto type = FChildTypes.find(name);
    std::unique_ptr<TXMLNode> node = type != FChildTypes.end() ? type->second() : std::make_unique<TXMLNode>();
    node->BindTo(FDocument, element);
    TXMLNode* r = node.get();
    FChildren.emplace(name, std::move(node));
    return r;
}

// ---- TXMLNodeCollection

void TXMLNodeCollection::RegisterItem(const std::string& itemName, TXMLNodeFactory itemFactory) {
    FItemName = itemName;
    FItemFactory = itemFactory;
}

std::vector<_xmlNode*> TXMLNodeCollection::ItemElements() {
    std::vector<_xmlNode*> r;
    if (FElement.IsNull())
        return r;
    if (FItemName.empty())
        throw EXMLError("Lista XML \"" + NodeName() + "\" sem nome de item registrado");
    ForEachMatch(FElement.Handle(), FItemName, [&](xmlNode* c) {
        r.push_back(c);
        return true;
    });
    return r;
}

TXMLNode* TXMLNodeCollection::NodeFor(_xmlNode* element) {
    auto it = FItems.find(element);
    if (it != FItems.end())
        return it->second.get();
    std::unique_ptr<TXMLNode> node = FItemFactory != nullptr ? FItemFactory() : std::make_unique<TXMLNode>();
    node->BindTo(FDocument, element);
    TXMLNode* r = node.get();
    FItems.emplace(element, std::move(node));
    return r;
}

void TXMLNodeCollection::RebindDocument(TXMLDocument* document) {
    TXMLNode::RebindDocument(document);
    for (auto& [element, item] : FItems)
        item->RebindDocument(document);
}

int TXMLNodeCollection::Count() {
    return static_cast<int>(ItemElements().size());
}

TXMLNode* TXMLNodeCollection::Node(int index) {
    std::vector<_xmlNode*> items = ItemElements();
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw EListError("Índice fora dos limites da lista \"" + FItemName + "\" (" + std::to_string(index) + ")");
    return NodeFor(items[static_cast<size_t>(index)]);
}

TXMLNode* TXMLNodeCollection::Add() {
    return Insert(Count());
}

TXMLNode* TXMLNodeCollection::Insert(int index) {
    FDocument->CheckWritable();
    if (FElement.IsNull())
        throw EXMLError("Elemento XML inexistente");
    std::vector<_xmlNode*> items = ItemElements();
    if (index < 0 || index > static_cast<int>(items.size()))
        throw EListError("Índice fora dos limites da lista \"" + FItemName + "\" (" + std::to_string(index) + ")");
    xmlNode* element;
    if (index < static_cast<int>(items.size()))
        element = NewChild(FElement.Handle(), FItemName, items[static_cast<size_t>(index)]);
    else if (!items.empty())
        element = NewChild(FElement.Handle(), FItemName, items.back()->next);
    else
        element = NewChild(FElement.Handle(), FItemName, nullptr);
    return NodeFor(element);
}

void TXMLNodeCollection::Delete(int index) {
    FDocument->CheckWritable();
    std::vector<_xmlNode*> items = ItemElements();
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw EListError("Índice fora dos limites da lista \"" + FItemName + "\" (" + std::to_string(index) + ")");
    xmlNode* element = items[static_cast<size_t>(index)];
    FItems.erase(element);
    xmlUnlinkNode(element);
    xmlFreeNode(element);
}

void TXMLNodeCollection::Clear() {
    FDocument->CheckWritable();
    for (xmlNode* element : ItemElements()) {
        FItems.erase(element);
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }
}
