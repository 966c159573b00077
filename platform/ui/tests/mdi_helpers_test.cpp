#include "platform/ui/MdiHelpers.h"

#include "platform/ui/tests/UiTestApp.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(MdiHelpers, AFormIsActivatedAsTheAreasActiveChildOrAsAWindowOfItsOwn) {
    korvel::test::UiApp();
    QMdiArea area;
    auto* primeiro = new QWidget;
    auto* segundo = new QWidget;
    int ativacoesPrimeiro = 0, ativacoesSegundo = 0;
    OnFormActivate(primeiro, [&] { ++ativacoesPrimeiro; });
    OnFormActivate(segundo, [&] { ++ativacoesSegundo; });
    QMdiSubWindow* subPrimeiro = area.addSubWindow(primeiro);
    QMdiSubWindow* subSegundo = area.addSubWindow(segundo);
    area.show();
    subPrimeiro->show();
    subSegundo->show();
    // each child counts its own activations in the area, the main window never holding the keyboard
    area.setActiveSubWindow(subSegundo);
    ativacoesPrimeiro = ativacoesSegundo = 0;
    area.setActiveSubWindow(subPrimeiro);
    EXPECT_EQ(ativacoesPrimeiro, 1);
    EXPECT_EQ(ativacoesSegundo, 0);
    area.setActiveSubWindow(subSegundo);
    area.setActiveSubWindow(subPrimeiro);
    EXPECT_EQ(ativacoesPrimeiro, 2);
    EXPECT_EQ(ativacoesSegundo, 1);

    // a form of its own window: when the window is activated
    QWidget janela;
    int ativacoesJanela = 0;
    OnFormActivate(&janela, [&] { ++ativacoesJanela; });
    janela.show();
    janela.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ativacoesJanela > 0; }));
}

} // namespace
