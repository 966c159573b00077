// The splitter's button: collapsing and expanding the control beside it.
#include "sales/shell/KVSpliter.h"

#include "platform/ui/tests/UiTestApp.h"

#include <gtest/gtest.h>

namespace {

TEST(Splitter, ARightSplitterCollapsesItsNeighbourAndEndsBesideItAgain) {
    korvel::test::UiApp();
    QWidget pai;
    pai.resize(400, 300);
    auto* painel = new QWidget(&pai);
    painel->setGeometry(300, 0, 100, 300);
    auto* barra = new TkvSplitter("Divisor", TAlinhamento::Direita, &pai);
    // The bar covers x 292 to 299 and the panel starts at 300. This contact on the right side is
    // what makes the panel its neighbour.
    barra->setGeometry(292, 0, 8, 300);
    pai.show();
    EXPECT_EQ(barra->Botao()->objectName().toStdString(), "sbDivisor");
    EXPECT_EQ(barra->Botao()->size(), QSize(11, 12));
    // The arrow points to where the control will go: right while expanded, left once it is
    // collapsed.
    EXPECT_EQ(barra->Botao()->arrowType(), Qt::RightArrow);

    barra->Botao()->click();
    EXPECT_TRUE(barra->Recolhido());
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(barra->Botao()->arrowType(), Qt::LeftArrow);

    barra->Botao()->click();
    EXPECT_FALSE(barra->Recolhido());
    EXPECT_TRUE(painel->isVisible());
    // QRect::right() is the last column inside, so 1 is added: 292 + 8 - 1 = 299, and the panel is
    // at 300.
    EXPECT_EQ(barra->geometry().right() + 1, painel->x()) << "on the left of the control, as before";
    EXPECT_EQ(barra->Botao()->arrowType(), Qt::RightArrow);

    // the button follows the splitter's name and parent, and a click still finds it
    QWidget outro;
    outro.resize(400, 300);
    auto* painel2 = new QWidget(&outro);
    painel2->setGeometry(300, 0, 100, 300);
    barra->setObjectName("Outro");
    // Changing the parent hides a widget; it appears again with outro.show() below. From here on
    // outro owns the bar and deletes it.
    barra->setParent(&outro);
    barra->setGeometry(292, 0, 8, 300);
    outro.show();
    EXPECT_EQ(barra->Botao()->objectName().toStdString(), "sbOutro");
    // The button is a child of the bar's parent, not of the bar, so it has to move along when the
    // parent changes.
    EXPECT_EQ(barra->Botao()->parentWidget(), &outro);
    barra->Botao()->click();
    EXPECT_TRUE(barra->Recolhido());
    // The collapse works on the neighbour in the new parent, so the neighbour is looked up there
    // and not remembered from the old one.
    EXPECT_TRUE(painel2->isHidden());
}

TEST(Splitter, AClickWithoutANeighbourDoesNothing) {
    korvel::test::UiApp();
    QWidget pai;
    pai.resize(400, 300);
    auto* longe = new QWidget(&pai);
    // Not a neighbour: the bar ends at y 199, so a control below it would have to start at 200,
    // and this one spans 0 to 149.
    longe->setGeometry(300, 0, 100, 150);
    auto* desligado = new QWidget(&pai);
    desligado->setGeometry(0, 200, 400, 100);
    // Its place fits exactly, at y 200 over the full width; being disabled is what rules it out.
    desligado->setEnabled(false);
    auto* barra = new TkvSplitter("Divisor", TAlinhamento::Base, &pai);
    barra->setGeometry(0, 192, 400, 8);
    pai.show();
    EXPECT_EQ(barra->Vizinho(), nullptr);
    barra->Botao()->click();
    // Without a neighbour the click changes neither the state nor the arrow, which would otherwise
    // show a collapse that did not happen.
    EXPECT_FALSE(barra->Recolhido());
    EXPECT_TRUE(desligado->isVisible());
    EXPECT_EQ(barra->Botao()->arrowType(), Qt::DownArrow);
}

} // namespace
