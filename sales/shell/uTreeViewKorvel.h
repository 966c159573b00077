#pragma once

#include "platform/rtl/TStringList.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <any>
#include <functional>
#include <memory>
#include <string>

// A node of the program's tree view, with room for the screen's own data (the tree never reads it).
class TfcTreeNodeKORVEL : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    std::any Dados;
};

// The program's tree view: a text list kept with the tree, and nodes of its own class.
class TfcTreeViewKORVEL : public QTreeWidget {
public:
    explicit TfcTreeViewKORVEL(QWidget* pParent = nullptr);

    const TStringList& ListNodes() const { return listNodes_; }
    // Copies the lines of the list; the caller keeps its own.
    void SetListNodes(const TStringList& pLista);

    // Fired for every node the tree creates.
    std::function<void(TfcTreeNodeKORVEL&)> OnCreateNode;

    // The node collection: a node after the last child of pPai (null: at the top), or after the last node of
    // pIrmao's level.
    TfcTreeNodeKORVEL* AddChild(TfcTreeNodeKORVEL* pPai, const std::string& pTexto);
    TfcTreeNodeKORVEL* Add(TfcTreeNodeKORVEL* pIrmao, const std::string& pTexto);
    // The node at an item of the tree; null when the item is not one.
    static TfcTreeNodeKORVEL* No(QTreeWidgetItem* pItem) { return dynamic_cast<TfcTreeNodeKORVEL*>(pItem); }

protected:
    virtual std::unique_ptr<TfcTreeNodeKORVEL> CreateNode();

private:
    TStringList listNodes_;
};
