/*
 * Binds C++ objects to elements of a libxml2 tree, so that reads and writes go straight to the
 * tree and the wrappers hold no values of their own. Look-ups of child elements by name go through
 * FindChild, which uses a sorted index for unprefixed names, walks the children for prefixed ones,
 * and can create a missing element. ChildNode keeps its wrappers by name and NodeFor by element
 * address, so repeated access gives the same object. BindTo has to run before reads or writes,
 * since it sets the document and element. The index counts as current while its stored generation
 * equals the document's.
 */
#include "platform/xml/TXMLNode.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

namespace {

// A parent without a namespace accepts children of whatever namespace; otherwise the child must
// carry an equal URI. Prefixes play no part here.
bool SameNamespace(const xmlNode* parent, const xmlNode* child) {
    if (parent->ns == nullptr || parent->ns->href == nullptr)
        return true;
    return child->ns != nullptr && child->ns->href != nullptr && xmlStrEqual(parent->ns->href, child->ns->href);
}

// Accepts the bare local name or "prefix:local". For "ds:Item" on an element Item with prefix ds,
// the first test fails, then name[2] is the colon and the rest, "Item", is compared with the local
// name. An empty name matches nothing.
bool NameIs(const xmlNode* n, std::string_view name) {
    const char* local = reinterpret_cast<const char*>(n->name);
    // Most children differ from the name in its first character.
    if (!name.empty() && local[0] == name[0] && std::strncmp(local, name.data(), name.size()) == 0 &&
        local[name.size()] == '\0')
        return true;
    if (n->ns == nullptr || n->ns->prefix == nullptr)
        return false;
    std::string_view prefix(reinterpret_cast<const char*>(n->ns->prefix));
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix && name[prefix.size()] == ':' &&
           name.substr(prefix.size() + 1) == local;
}

// Matching child elements of a parent, in document order.
template <class F> void ForEachMatch(xmlNode* parent, std::string_view name, F f) {
    // The next pointer is read after f has run, so f must not unlink or free the element it gets.
    // Callers that delete collect the elements first.
    for (xmlNode* c = parent->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && NameIs(c, name) && SameNamespace(parent, c))
            if (!f(c))
                return;
}

xmlNode* NewChild(xmlNode* parent, std::string_view name, xmlNode* before) {
    xmlNode* n;
    const std::string text(name);
    if (name.find(':') != std::string::npos) {
        TXMLElement p(parent);
        return p.InsertElement(text, TXMLElement(before)).Handle();
    }
    // The new element takes the parent's namespace; without it SameNamespace would reject the
    // element on the next look-up.
    n = xmlNewDocNode(parent->doc, parent->ns, reinterpret_cast<const xmlChar*>(text.c_str()), nullptr);
    if (n == nullptr)
        throw EXMLError("Erro ao criar o elemento \"" + text + "\"");
    if (before != nullptr)
        xmlAddPrevSibling(before, n);
    else
        xmlAddChild(parent, n);
    return n;
}

} // namespace

TXMLNode::TXMLNode() = default;
TXMLNode::~TXMLNode() = default;

// AfterConstruction comes last because an override may already use the document and the element.
void TXMLNode::BindTo(TXMLDocument* document, _xmlNode* element) {
    FDocument = document;
    FElement = TXMLElement(element);
    AfterConstruction();
}

// Walks down the cached child wrappers. The element pointers stay as they are, so the moved
// document must still own the same tree.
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

// The keys are views into the names held by the tree's own nodes, not copies, so an entry may be
// used just as long as its element exists. The first pass counts elements to reserve room; the
// count can exceed the entries, because the second pass also filters by namespace.
void TXMLNode::IndexChildren() {
    FIndex.clear();
    std::size_t count = 0;
    for (xmlNode* c = FElement.Handle()->children; c != nullptr; c = c->next)
        count += c->type == XML_ELEMENT_NODE ? 1 : 0;
    FIndex.reserve(count);
    for (xmlNode* c = FElement.Handle()->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && SameNamespace(FElement.Handle(), c))
            FIndex.emplace_back(reinterpret_cast<const char*>(c->name), c);
    // Stable, so that of several children of one name the first in the document leads.
    std::stable_sort(FIndex.begin(), FIndex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    FIndexGeneration = FDocument->Generation();
}

// The static table is searched before the registered map, so it wins when both hold a name. A null
// result makes ChildNode build a plain TXMLNode.
TXMLNodeFactory TXMLNode::ChildFactory(std::string_view name) const {
    for (std::size_t i = 0; i < FChildTableSize; ++i)
        if (name == FChildTable[i].Name)
            return FChildTable[i].Factory;
    auto type = FChildTypes.find(name);
    return type != FChildTypes.end() ? type->second : nullptr;
}

_xmlNode* TXMLNode::FindChild(std::string_view name, bool create) {
    if (FElement.IsNull())
        return nullptr;
    xmlNode* found = nullptr;
    if (name.find(':') != std::string_view::npos) {
        ForEachMatch(FElement.Handle(), name, [&](xmlNode* c) {
            found = c;
            return false;
        });
    } else {
        // A name without prefix matches a child's local name only.
        if (FIndexGeneration != FDocument->Generation())
            IndexChildren();
        // Finds the first entry not less than the name. With children b, a, b the index is a, b,
        // b, and a search for b lands on the one that comes first in the document.
        auto it = std::lower_bound(FIndex.begin(), FIndex.end(), name,
                                   [](const auto& entry, std::string_view n) { return entry.first < n; });
        if (it != FIndex.end() && it->first == name)
            found = it->second;
    }
    if (found == nullptr && create && !FDocument->ReadOnly()) {
        // Read before CheckWritable and the insertion, so it tells whether the index was current
        // before this write. Only then can one entry be added in place; otherwise the next
        // unprefixed look-up compares generations and rebuilds when they differ.
        const bool indexed = FIndexGeneration == FDocument->Generation();
        FDocument->CheckWritable();
        found = NewChild(FElement.Handle(), name, nullptr);
        if (indexed && name.find(':') == std::string_view::npos) {
            // The key is taken from the new element and not from the argument, whose characters
            // may be gone once the caller returns.
            std::string_view local(reinterpret_cast<const char*>(found->name));
            auto at = std::lower_bound(FIndex.begin(), FIndex.end(), local,
                                       [](const auto& entry, std::string_view n) { return entry.first < n; });
            FIndex.emplace(at, local, found);
            FIndexGeneration = FDocument->Generation();
        }
    }
    return found;
}

void TXMLNode::ThrowWrongType(std::string_view name) {
    throw EXMLError("O nó \"" + std::string(name) + "\" não tem o tipo pedido");
}

std::string TXMLNode::GetAttribute(std::string_view name) {
    if (FElement.IsNull())
        return "";
    const std::string text(name);
    // Testing for presence keeps an absent attribute apart from an empty one: the first is added
    // as empty on a writable document, the second is left alone.
    if (!FElement.HasAttribute(text)) {
        if (!FDocument->ReadOnly())
            FElement.SetAttribute(text, "");
        return "";
    }
    return FElement.Attribute(text);
}

void TXMLNode::SetAttribute(std::string_view name, const std::string& value) {
    FDocument->CheckWritable();
    if (FElement.IsNull())
        throw EXMLError("Elemento XML inexistente");
    FElement.SetAttribute(std::string(name), value);
}

std::string TXMLNode::GetChildValue(std::string_view name) {
    // Asks for creation, so reading an absent child of a writable document adds an empty element.
    // Null remains for an unbound node or for an absent child of a read-only document.
    TXMLElement child(FindChild(name, true));
    if (child.IsNull())
        return "";
    if (!child.HoldsSingleText())
        throw EXMLError("O elemento \"" + child.Name() + "\" não contém um único nó de texto (" + child.Path() + ")");
    // One text or CDATA node, or none.
    const xmlNode* text = child.Handle()->children;
    return text != nullptr && text->content != nullptr ? std::string(reinterpret_cast<const char*>(text->content))
                                                       : std::string();
}

void TXMLNode::SetChildValue(std::string_view name, const std::string& value) {
    FDocument->CheckWritable();
    TXMLElement child(FindChild(name, true));
    if (child.IsNull())
        throw EXMLError("Elemento XML inexistente");
    // Checked before the write, so an element with nested elements raises an error instead of
    // losing its content to SetText.
    if (!child.HoldsSingleText())
        throw EXMLError("O elemento \"" + child.Name() + "\" não contém um único nó de texto (" + child.Path() + ")");
    child.SetText(value);
}

// The element is looked up on each call and compared with the one the cached wrapper holds. The
// iterator taken first stays valid, because FindChild changes the tree and FIndex but not
// FChildren.
TXMLNode* TXMLNode::ChildNode(std::string_view name) {
    auto it = FChildren.find(name);
    xmlNode* element = FindChild(name, true);
    if (it != FChildren.end()) {
        // A read-only document never changes, so an absent member stays absent.
        if (it->second->FElement.Handle() == element)
            return it->second.get();
        // The name now leads to another element. Erasing destroys the old wrapper together with
        // its cached children, so pointers to them obtained earlier must no longer be used.
        FChildren.erase(it);
    }
    TXMLNodeFactory factory = ChildFactory(name);
    std::unique_ptr<TXMLNode> node = factory != nullptr ? factory() : std::make_unique<TXMLNode>();
    node->BindTo(FDocument, element);
    TXMLNode* r = node.get();
    FChildren.emplace(std::string(name), std::move(node));
    return r;
}

// ---- TXMLNodeCollection

void TXMLNodeCollection::RegisterItem(const std::string& itemName, TXMLNodeFactory itemFactory) {
    FItemName = itemName;
    FItemFactory = itemFactory;
}

void TXMLNodeCollection::CheckItemName() const {
    if (FItemName.empty())
        throw EXMLError("Lista XML \"" + NodeName() + "\" sem nome de item registrado");
}

// Answers a snapshot in document order, which lets Delete and Clear free elements without
// disturbing a walk in progress. An unbound list gives an empty result even before an item name is
// registered.
std::vector<_xmlNode*> TXMLNodeCollection::ItemElements() {
    std::vector<_xmlNode*> r;
    if (FElement.IsNull())
        return r;
    CheckItemName();
    ForEachMatch(FElement.Handle(), FItemName, [&](xmlNode* c) {
        r.push_back(c);
        return true;
    });
    return r;
}

// Items are keyed by element address, not by position, so an item keeps its object when insertions
// or deletions shift its index.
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

// Counted from the tree on each call, so elements added by other means are included; the cost
// grows with the number of children.
int TXMLNodeCollection::Count() {
    int count = 0;
    if (!FElement.IsNull()) {
        CheckItemName();
        ForEachMatch(FElement.Handle(), FItemName, [&](xmlNode*) {
            ++count;
            return true;
        });
    }
    return count;
}

TXMLNode* TXMLNodeCollection::Node(int index) {
    xmlNode* found = nullptr;
    if (!FElement.IsNull() && index >= 0) {
        CheckItemName();
        int i = 0;
        // For index 2 the counter meets 0, 1 and 2, the third match is kept, and the false result
        // ends the walk. A negative index or an unbound list leaves found null and ends in the
        // same error as an index past the end.
        ForEachMatch(FElement.Handle(), FItemName, [&](xmlNode* c) {
            if (i++ == index)
                found = c;
            return found == nullptr;
        });
    }
    if (found == nullptr)
        throw EListError("Índice fora dos limites da lista \"" + FItemName + "\" (" + std::to_string(index) + ")");
    return NodeFor(found);
}

TXMLNode* TXMLNodeCollection::Add() {
    return Insert(Count());
}

TXMLNode* TXMLNodeCollection::Insert(int index) {
    FDocument->CheckWritable();
    if (FElement.IsNull())
        throw EXMLError("Elemento XML inexistente");
    std::vector<_xmlNode*> items = ItemElements();
    // An index equal to the size is allowed and means appending: with 3 items, 0 to 3 are valid
    // here, while Delete takes 0 to 2.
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
    // The wrapper goes before its element is freed. A leftover entry could later be found for a
    // new element that the allocator put at the same address.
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
