// The tree combo: nodes with pictures and keys, the choice by click and Enter, the shown text.
#include "platform/ui/TreeComboBox.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using korvel::test::UiApp;

TEST(TreeComboBox, NodesInTreeOrderAndChoiceByClickAndEnter) {
    UiApp();
    TTreeComboBox combo;
    int mudancas = 0;
    combo.OnChange = [&](TTreeComboBox&) { ++mudancas; };
    QPixmap figura(16, 16);
    figura.fill(Qt::red);
    TTreeComboNode* raiz = combo.AddNode(nullptr, "Informática", figura, "001         1");
    TTreeComboNode* filho = combo.AddNode(raiz, "Computador", QPixmap(), "001         2");
    TTreeComboNode* neto = combo.AddNode(filho, "Placa-mãe", figura, "001         3");
    TTreeComboNode* outra = combo.AddNode(nullptr, "Veículos", QPixmap(), "001         5");
    combo.AddNode(raiz, "Impressora", QPixmap(), "001         4");
    std::vector<std::string> textos;
    for (TTreeComboNode* n : combo.Nodes())
        textos.push_back(n->Key + " " + n->text(0).toStdString());
    EXPECT_EQ(textos, (std::vector<std::string>{"001         1 Informática", "001         2 Computador",
                                                "001         3 Placa-mãe", "001         4 Impressora",
                                                "001         5 Veículos"}));
    EXPECT_FALSE(raiz->icon(0).isNull());
    EXPECT_EQ(combo.SelectedNode(), nullptr);
    EXPECT_EQ(combo.Text(), "");

    combo.show();
    combo.ShowPopup();
    ASSERT_TRUE(combo.PopupVisible());
    combo.Tree()->expandAll();
    QApplication::processEvents();
    // a click on a node chooses it and closes the list
    const QRect r = combo.Tree()->visualItemRect(neto);
    QTest::mouseClick(combo.Tree()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(combo.SelectedNode(), neto);
    EXPECT_EQ(combo.Text(), "Placa-mãe");
    EXPECT_FALSE(combo.PopupVisible());
    EXPECT_EQ(mudancas, 1);

    // Enter on the current node of the open list
    combo.ShowPopup();
    combo.Tree()->setCurrentItem(outra);
    QTest::keyClick(combo.Tree(), Qt::Key_Return);
    EXPECT_EQ(combo.SelectedNode(), outra);
    EXPECT_FALSE(combo.PopupVisible());
    EXPECT_EQ(mudancas, 2);
    // Esc closes the list and keeps the choice; choosing the same node again is no change
    combo.ShowPopup();
    QTest::keyClick(combo.Tree(), Qt::Key_Escape);
    EXPECT_FALSE(combo.PopupVisible());
    combo.SetSelectedNode(outra);
    EXPECT_EQ(mudancas, 2);

    // a disabled box does not open; clearing forgets the choice
    combo.setEnabled(false);
    combo.ShowPopup();
    EXPECT_FALSE(combo.PopupVisible());
    combo.Clear();
    EXPECT_EQ(combo.SelectedNode(), nullptr);
    EXPECT_EQ(combo.Text(), "");
    EXPECT_TRUE(combo.Nodes().empty());
}

TEST(TreeComboBox, ChildMarkFollowsTheNodesKnownChildren) {
    UiApp();
    TTreeComboBox combo;
    TTreeComboNode* n = combo.AddNode(nullptr, "Tipo", QPixmap(), "k");
    n->SetHasChildren(true);
    EXPECT_EQ(n->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    n->SetHasChildren(false);
    EXPECT_EQ(n->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

} // namespace
