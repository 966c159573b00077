// The layout panel's rules, solved and evaluated without widgets.
#include "sales/shell/LOPanel.h"
#include "sales/shell/LOPanelWidget.h"

#include "platform/ui/tests/UiTestApp.h"

#include <gtest/gtest.h>

namespace {

// Builds one rule with the parameters in order of use, not of the fields. A pRefBorda of -1 means
// the same edge as the rule's own, and a null pRef means the panel itself.
TLayoutRegra R(int pBorda, int pTipo, int pValor = 0, int pRefBorda = -1, TLayoutControle* pRef = nullptr,
               bool pFonte = false) {
    return TLayoutRegra{pRef, pBorda, pFonte, pRefBorda < 0 ? pBorda : pRefBorda, pTipo, pValor};
}

// The panel is given the addresses of A and B inside this same object, so a Painel is used where
// it was made and not copied.
struct Painel {
    TLayoutPanel P;
    TLayoutControle A{"Botao", 10, 20, 30, 40}, B{"Memo", 100, 20, 30, 40};
    Painel(int pW, int pH) {
        P.ClientWidth = pW;
        P.ClientHeight = pH;
        P.AdicionaFilho(&A);
        P.AdicionaFilho(&B);
    }
};

// The four places are fixed: 0 and 2 settle the horizontal, 1 and 3 the vertical. Two rules for
// each direction are what it takes to fix both position and size.
const TLayoutRegra kMantem[4] = {R(lbEsquerda, ltManter), R(lbTopo, ltManter), R(lbLargura, ltManter),
                                 R(lbAltura, ltManter)};

TEST(LayoutPanel, FiguresOfTheRules) {
    struct Caso {
        const char* Nome;
        int W, H;
        TLayoutControle Filho;
        TLayoutRegra Regras[4];
        // The first two are the minimum and the maximum width; 0 sets no limit. The minimum moves
        // the right edge: left 10 and right 39 give 30, so the right goes to 59. The maximum moves
        // the left edge: 149 to 200 is 52 wide, so the left goes to 151.
        int Limites[4];
        // Right and Bottom are the last pixel inside. "After" adds 1 to the edge: the right edge
        // of a panel 748 wide is 747, and 747 + 1 - 6 = 742; with a width of 399 the left is 742 -
        // 399 + 1 = 344.
        int Left, Top, Right, Bottom;
    } casos[] = {
        {"right after the panel's right -6, kept width",
         748,
         100,
         {"X", 0, 5, 399, 20},
         {R(lbDireita, ltDepois, -6), R(lbTopo, ltManter), R(lbLargura, ltManter), R(lbAltura, ltManter)},
         {0, 0, 0, 0},
         344,
         5,
         742,
         24},
        {"centred with a kept size",
         501,
         301,
         {"X", 7, 9, 200, 100},
         {R(lbCentro, ltEm), R(lbCentro, ltEm), R(lbLargura, ltManter), R(lbAltura, ltManter)},
         {0, 0, 0, 0},
         150,
         100,
         349,
         199},
        {"minimum width against a computed right",
         400,
         100,
         {"X", 10, 0, 5, 5},
         {R(lbEsquerda, ltManter), R(lbTopo, ltManter), R(lbDireita, ltEm, 39, lbEsquerda), R(lbAltura, ltManter)},
         {50, 0, 0, 0},
         10,
         0,
         59,
         4},
        {"maximum width against a right at 200",
         400,
         100,
         {"X", 0, 0, 5, 5},
         {R(lbEsquerda, ltEm, 149), R(lbTopo, ltManter), R(lbDireita, ltAbsoluto, 200), R(lbAltura, ltManter)},
         {0, 50, 0, 0},
         151,
         0,
         200,
         4},
        {"percent of the panel's width",
         400,
         100,
         {"X", 0, 0, 5, 5},
         {R(lbEsquerda, ltManter), R(lbTopo, ltManter), R(lbLargura, ltPercentual, 50), R(lbAltura, ltManter)},
         {0, 0, 0, 0},
         0,
         0,
         199,
         4},
        {"font units truncated toward zero",
         400,
         100,
         {"X", 0, 0, 5, 5},
         {R(lbEsquerda, ltAbsoluto, 8, lbEsquerda, nullptr, true), R(lbTopo, ltManter), R(lbLargura, ltManter),
          R(lbAltura, ltManter)},
         {0, 0, 0, 0},
         -10,
         0,
         -6,
         4},
    };
    for (Caso& c : casos) {
        TLayoutPanel p;
        p.ClientWidth = c.W;
        p.ClientHeight = c.H;
        // Matters to the font rule alone: the negative font height makes its left edge negative.
        p.AlturaFonte = -11;
        p.AdicionaFilho(&c.Filho);
        p.DefineRegras(&c.Filho, c.Regras, c.Limites);
        p.Layout();
        EXPECT_EQ(c.Filho.Left, c.Left) << c.Nome;
        EXPECT_EQ(c.Filho.Top, c.Top) << c.Nome;
        EXPECT_EQ(c.Filho.Left + c.Filho.Width - 1, c.Right) << c.Nome;
        EXPECT_EQ(c.Filho.Top + c.Filho.Height - 1, c.Bottom) << c.Nome;
    }
}

TEST(LayoutPanel, SiblingsFollowAndCyclesOrMissingMetricsFail) {
    Painel t(400, 100);
    t.P.DefineRegras(&t.A, kMantem);
    const TLayoutRegra aposA[4] = {R(lbEsquerda, ltDepois, 6, lbDireita, &t.A), R(lbTopo, ltManter),
                                   R(lbLargura, ltManter), R(lbAltura, ltManter)};
    t.P.DefineRegras(&t.B, aposA);
    t.P.Layout();
    // Right edge 10 + 30 - 1 = 39, then 1 for "after" and 6 for the rule's value: 46.
    EXPECT_EQ(t.B.Left, 39 + 7) << "A's right edge is 39";
    // The counter tells a real solving from a Layout that found nothing changed.
    const int resolucoes = t.P.Resolucoes();
    t.P.Layout();
    EXPECT_EQ(t.P.Resolucoes(), resolucoes) << "nothing changed: no new solving";

    // moved by code: kept as the new place, and the sibling follows
    t.A.Left = 77;
    t.P.Layout();
    EXPECT_EQ(t.A.Left, 77);
    EXPECT_EQ(t.B.Left, 106 + 7);
    EXPECT_EQ(t.P.Resolucoes(), resolucoes + 1);

    // the child that referred to the removed one takes over its rule's reference: the panel's left
    t.P.RemoveFilho(&t.A);
    t.P.Layout();
    EXPECT_EQ(t.P.MetricasDe(&t.B)->Regras[0].Ref, nullptr);
    EXPECT_EQ(t.P.MetricasDe(&t.B)->Regras[0].Tipo, ltDepois);
    EXPECT_EQ(t.B.Left, 0 + 7);

    Painel ciclo(400, 100);
    const TLayoutRegra aposB[4] = {R(lbEsquerda, ltDepois, 0, lbEsquerda, &ciclo.B), R(lbTopo, ltManter),
                                   R(lbLargura, ltManter), R(lbAltura, ltManter)};
    const TLayoutRegra aposA2[4] = {R(lbEsquerda, ltDepois, 0, lbEsquerda, &ciclo.A), R(lbTopo, ltManter),
                                    R(lbLargura, ltManter), R(lbAltura, ltManter)};
    // Each left edge waits for the other, so neither can be worked out. The rules are accepted
    // here; the error comes from Layout.
    ciclo.P.DefineRegras(&ciclo.A, aposB);
    ciclo.P.DefineRegras(&ciclo.B, aposA2);
    try {
        ciclo.P.Layout();
        ADD_FAILURE() << "cycle accepted";
    } catch (const ELayoutIncomplete& e) {
        EXPECT_STREQ(e.what(), "Too complicated layout metrics !");
    }
    EXPECT_EQ(ciclo.A.Left, 10) << "children stay where they were";

    Painel semRef(400, 100);
    // Never added to the panel. Defining the rule does not fail; writing does, since the list
    // names controls among the panel's children and has no entry for this one.
    TLayoutControle fora{"Fora", 0, 0, 1, 1};
    const TLayoutRegra refFora[4] = {R(lbEsquerda, ltManter, 0, lbEsquerda, &fora), R(lbTopo, ltManter),
                                     R(lbLargura, ltManter), R(lbAltura, ltManter)};
    semRef.P.DefineRegras(&semRef.A, refFora);
    EXPECT_THROW(semRef.P.GravaChildMetrics(), ELayoutBadRelCtl);
}

TEST(LayoutPanel, ChildMetricsWrittenAndReadBackGiveTheSameRules) {
    Painel t(400, 100);
    const TLayoutRegra regrasB[4] = {R(lbEsquerda, ltDepois, 6, lbDireita, &t.A), R(lbBase, ltAntes, 10, lbBase),
                                     R(lbDireita, ltAbsoluto, 300, lbDireita, nullptr, true), R(lbAltura, ltManter)};
    const int limites[4] = {5, 500, 0, 60};
    t.P.DefineRegras(&t.B, regrasB, limites);
    const auto lista = t.P.GravaChildMetrics();
    ASSERT_GE(lista.size(), 2u);
    // The newer form starts with the mark -10, then the number of children and their names. The
    // older form further down starts with the count itself.
    EXPECT_EQ(std::get<int>(lista[0]), -10);
    EXPECT_EQ(std::get<int>(lista[1]), 2);
    EXPECT_EQ(std::get<std::string>(lista[2]), "Botao");

    // read into a panel whose children come in the other order: bound by name
    TLayoutPanel outro;
    // The names differ from the written ones in upper and lower case as well as in order, so the
    // binding must ignore both.
    TLayoutControle memo{"MEMO", 0, 0, 1, 1}, botao{"botao", 0, 0, 1, 1};
    outro.ClientWidth = 400;
    outro.ClientHeight = 100;
    outro.AdicionaFilho(&memo);
    outro.AdicionaFilho(&botao);
    outro.LeChildMetrics(lista);
    const TChildMetrics* m = outro.MetricasDe(&memo);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 4; ++k) {
        TLayoutRegra esperada = regrasB[k];
        // References are pointers to controls. What pointed to A in the first panel must point to
        // the control of that name in the second.
        if (esperada.Ref == &t.A)
            esperada.Ref = &botao;
        EXPECT_EQ(m->Regras[k], esperada) << k;
        EXPECT_EQ(m->Limites[k], limites[k]) << k;
    }
    // A was given no rules of its own; being referred to by B is enough for it to be written with
    // rules that keep its edges.
    EXPECT_EQ(outro.MetricasDe(&botao)->Regras[2], R(lbDireita, ltManter)) << "keep-edge metrics of the referred child";

    // the older form: the count first, no names, bound by position
    std::vector<TLayoutPanel::TItemStream> antigo{1};
    // Four rules of six numbers and four limits make 28. A rule is reference, edge, font flag,
    // reference edge, kind and value, with -1 for the panel: the first one, ending in 5, 12, puts
    // the left at 12, and the second, ending in 5, 3, the top at 3.
    for (int v : {-1, 0, 0, 0, 5, 12, -1, 1, 0, 1, 5, 3, -1, 5, 0, 5, 0, 0, -1, 6, 0, 6, 0, 0, 0, 0, 0, 0})
        antigo.emplace_back(v);
    TLayoutPanel velho;
    TLayoutControle c{"Qualquer", 0, 0, 8, 9};
    velho.ClientWidth = 100;
    velho.ClientHeight = 100;
    velho.AdicionaFilho(&c);
    velho.LeChildMetrics(antigo);
    // No Layout call comes before this: reading the metrics already places the children. The width
    // of 8 stays because its rule keeps it.
    EXPECT_EQ(c.Left, 12);
    EXPECT_EQ(c.Top, 3);
    EXPECT_EQ(c.Width, 8);
}

TEST(LayoutPanel, AWidgetPanelPlacesItsChildrenWhenResized) {
    korvel::test::UiApp();
    TLayoutPanelWidget painel;
    painel.resize(748, 100);
    auto* botao = new QWidget(&painel);
    botao->setObjectName("Botao");
    botao->setGeometry(0, 5, 399, 20);
    const TLayoutRegra regras[4] = {R(lbDireita, ltDepois, -6), R(lbTopo, ltManter), R(lbLargura, ltManter),
                                    R(lbAltura, ltManter)};
    // Rules are tied to the panel's own record of the widget, which Controle looks up; Realinha
    // then moves the real widget to the solved place.
    painel.Layout().DefineRegras(painel.Controle(botao), regras);
    painel.Realinha();
    EXPECT_EQ(botao->geometry(), QRect(344, 5, 399, 20));
    painel.show();
    painel.resize(848, 100);
    // The panel grew by 100 and the button hangs on its right edge, so 344 becomes 444 without a
    // call to Realinha.
    EXPECT_EQ(botao->geometry(), QRect(444, 5, 399, 20));
    // Deleting the widget must also remove its metrics: the resize below lays out again and would
    // otherwise reach a widget that no longer exists.
    delete botao;
    EXPECT_TRUE(painel.Layout().Metrics().empty());
    painel.resize(700, 100);
}

} // namespace
