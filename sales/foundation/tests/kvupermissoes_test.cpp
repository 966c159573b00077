// Permission flags on toolbar and menu items.
#include "sales/foundation/KVUPermissoes.h"

#include "platform/ui/Controls.h"
#include "platform/ui/tests/UiTestApp.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class Permissoes : public ::testing::Test {
protected:
    void SetUp() override { korvel::test::UiApp(); }
    // The action belongs to dono through its parent, so the tests never delete it. The tag is what
    // ties the item to its permission flag.
    QAction* Item(QWidget& dono, int tag) {
        auto* a = new QAction(QString::number(tag), &dono);
        SetTag(a, tag);
        dono.addAction(a);
        return a;
    }
};

TEST_F(Permissoes, ToolbarItemsFollowTheirFlags) {
    QToolBar barra;
    QAction* livre = Item(barra, 0);
    QAction* um = Item(barra, 1);
    QAction* dois = Item(barra, 2);
    QAction* alem = Item(barra, 9);
    // Flags count from tag 1: tag 1 takes the first flag, false, and is hidden, while tag 2 takes
    // the second, true. Tag 0 has no flag and tag 9 lies past the end of the list, so both stay
    // visible.
    AplicaPermissoesBarra(barra, {false, true, true});
    EXPECT_TRUE(livre->isVisible());
    EXPECT_FALSE(um->isVisible());
    EXPECT_TRUE(dois->isVisible());
    EXPECT_TRUE(alem->isVisible());

    int fechou = 0;
    FechaBarraVazia(barra, [&] { ++fechou; });
    EXPECT_EQ(fechou, 0);
    QToolBar vazia;
    Item(vazia, 1);
    Item(vazia, 3);
    // Tags 1 and 3 take the first and third flags, both false. No item is left visible, so the
    // close callback runs this time.
    AplicaPermissoesBarra(vazia, {false, true, false});
    FechaBarraVazia(vazia, [&] { ++fechou; });
    EXPECT_EQ(fechou, 1);
}

TEST_F(Permissoes, MenusAreSearchedBelowUngovernedItems) {
    QMenuBar barra;
    QMenu cadastro("Cadastro");
    QMenu relatorios("Relatórios");
    SetTag(barra.addMenu(&cadastro), 0);
    QAction* comTag = barra.addMenu(&relatorios);
    SetTag(comTag, 5);
    QAction* cliente = Item(cadastro, 2);
    QAction* produto = Item(cadastro, 3);
    QAction* vendas = Item(relatorios, 2);
    // Tag 2 takes the second flag, false. It disables cliente, while vendas carries the same tag
    // and stays enabled, which shows that the menu under tag 5 was not entered.
    AplicaPermissoesMenu(barra, {true, false, true, true, false});
    // Tag 0 with sub-items: its items get their flags.
    EXPECT_FALSE(cliente->isEnabled());
    EXPECT_TRUE(produto->isEnabled());
    // Tag 5 with sub-items: only flag 5, its items are not visited.
    EXPECT_FALSE(comTag->isEnabled());
    EXPECT_TRUE(vendas->isEnabled());
}

} // namespace
