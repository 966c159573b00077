/*
 * Creates the nodes of a QTreeWidget and hands them to it. Add only finds the sibling's parent and
 * calls AddChild, which gets every node from CreateNode, so OnCreateNode sees a node before it has
 * text or a place in the tree.
 */
#include "sales/shell/uTreeViewKorvel.h"

TfcTreeViewKORVEL::TfcTreeViewKORVEL(QWidget* pParent) : QTreeWidget(pParent) {
    setHeaderHidden(true);
}

void TfcTreeViewKORVEL::SetListNodes(const TStringList& pLista) {
    listNodes_.Clear();
    listNodes_.AddStrings(pLista);
}

std::unique_ptr<TfcTreeNodeKORVEL> TfcTreeViewKORVEL::CreateNode() {
    auto no = std::make_unique<TfcTreeNodeKORVEL>();
    if (OnCreateNode)
        OnCreateNode(*no);
    return no;
}

TfcTreeNodeKORVEL* TfcTreeViewKORVEL::AddChild(TfcTreeNodeKORVEL* pPai, const std::string& pTexto) {
    std::unique_ptr<TfcTreeNodeKORVEL> no = CreateNode();
    no->setText(0, QString::fromStdString(pTexto));
    // Taken before release(), which leaves the unique_ptr empty.
    TfcTreeNodeKORVEL* criado = no.get();
    // the tree owns its nodes from here on
    if (pPai)
        pPai->addChild(no.release());
    else
        addTopLevelItem(no.release());
    return criado;
}

TfcTreeNodeKORVEL* TfcTreeViewKORVEL::Add(TfcTreeNodeKORVEL* pIrmao, const std::string& pTexto) {
    // A top-level sibling has a null parent, and No() gives null for null, so the new node goes to
    // the top level too.
    return AddChild(pIrmao ? No(pIrmao->parent()) : nullptr, pTexto);
}
