// The program's tree view: its own text list and its own node class.
#include "sales/shell/uTreeViewKorvel.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TreeViewKorvel, ListNodesKeepsACopyOfTheLastListOnly) {
    // Qt needs an application object before any widget is built.
    korvel::test::UiApp();
    TfcTreeViewKORVEL tree;
    TStringList primeira, segunda;
    primeira.SetText("um\ndois\ntres");
    segunda.SetText("quatro");
    tree.SetListNodes(primeira);
    // The second list must replace the first, not follow it.
    tree.SetListNodes(segunda);
    segunda.Add("cinco"); // the caller's list stays its own
    // Text() closes each line with CR LF, the last one included.
    EXPECT_EQ(tree.ListNodes().Text(), "quatro\r\n");
}

TEST(TreeViewKorvel, EveryNodeIsOfTheTreesClassAndAnnounced) {
    korvel::test::UiApp();
    TfcTreeViewKORVEL tree;
    std::vector<TfcTreeNodeKORVEL*> anunciados;
    tree.OnCreateNode = [&anunciados](TfcTreeNodeKORVEL& pNo) {
        anunciados.push_back(&pNo);
        // Numbers the nodes in order of creation: raiz 1, filho 2, irmao 3, outraRaiz 4.
        pNo.Dados = static_cast<int>(anunciados.size());
    };
    TfcTreeNodeKORVEL* raiz = tree.AddChild(nullptr, "Pontos");
    TfcTreeNodeKORVEL* filho = tree.AddChild(raiz, "Janeiro");
    // Add takes a sibling, so this node lands under raiz; the next call, given the top-level raiz,
    // makes a second top-level node.
    TfcTreeNodeKORVEL* irmao = tree.Add(filho, "Fevereiro");
    TfcTreeNodeKORVEL* outraRaiz = tree.Add(raiz, "Resgates");

    EXPECT_EQ(anunciados, (std::vector<TfcTreeNodeKORVEL*>{raiz, filho, irmao, outraRaiz}));
    EXPECT_EQ(irmao->parent(), raiz);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    int nos = 0;
    // The iterator visits every depth, so an item of another class anywhere in the tree would stop
    // the test.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++nos)
        ASSERT_NE(TfcTreeViewKORVEL::No(*it), nullptr) << (*it)->text(0).toStdString();
    EXPECT_EQ(nos, 4);
    // Top-level item 1 is outraRaiz, the fourth node announced.
    EXPECT_EQ(std::any_cast<int>(TfcTreeViewKORVEL::No(tree.topLevelItem(1))->Dados), 4);
}

} // namespace
