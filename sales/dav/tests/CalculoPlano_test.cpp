// Plan arithmetic: entry, installments and discount or surcharge of a plan for the totals of a DAV.
#include "sales/dav/CalculoPlano.h"

#include <gtest/gtest.h>

namespace {

// One plan applied to one DAV: the fields down to Arredonda are input, the rest is the expected
// result. Parcelas counts the payments after the entry, so a ParIde of 4 with 25 % down expects 3.
struct Caso {
    const char* Nome;
    int ParIde;
    // PriIde is a percentage, or an amount when EntVlr is set; -1 makes the entry one more equal
    // share. A negative De1Ide is a discount, a positive one a surcharge.
    double PriIde, De1Ide;
    // JurTot applies the percentage to the entry as well: 3 % on 1000 with 200 planned as entry
    // gives 24.00 without it and 30.00 with it.
    bool JurTot, EntVlr;
    double Itens, Promocao;
    // PLA_PRIIDE of the DAV's own plan.
    double PriIdeDav;
    bool Arredonda;
    int Parcelas;
    double Entrada, Parcela, DescAcr;
};

// Promoted items are paid in full with the entry when the plan has one: for 1000 with 200 promoted
// and 25 % down, 250 + 200 leaves 550, three payments of 183.33, and the missing cent makes the
// entry 450.01.
TEST(CalculoPlano, PlanValuesForTheTotalsOfADav) {
    const Caso casos[] = {
        {"entry percent", 4, 25, 0, false, false, 1000, 0, 0, true, 3, 250.00, 250.00, 0},
        // a plan without an entry: its own three payments share the amount, the first taking the remainder in the
        // entry's place
        {"no entry, remainder in the first payment", 3, 0, 0, false, false, 100, 0, 0, true, 2, 33.34, 33.33, 0},
        {"no entry, remainder below the installment", 3, 0, 0, false, false, 200, 0, 0, true, 2, 66.66, 66.67, 0},
        {"three equal payments", 3, 33, 0, false, false, 100, 0, 0, true, 2, 33.34, 33.33, 0},
        {"three equal payments of 358.00", 3, 34, 0, false, false, 358, 224, 0, false, 2, 119.34, 119.33, 0},
        {"entry as an installment", 3, -1, 0, false, false, 300, 0, 0, true, 3, 99.99, 66.67, 0},
        {"cash discount", 1, 100, -5, true, false, 200, 50, 0, true, 0, 192.50, 0, -7.50},
        {"no installments: the entry is the amount", 0, 0, 0, false, false, 358, 224, 0, false, 0, 358.00, 0, 0},
        {"surcharge without planned entry", 5, 20, 3, false, false, 1000, 0, 20, true, 4, 204.80, 204.80, 24.00},
        {"surcharge on the whole", 5, 20, 3, true, false, 1000, 0, 20, true, 4, 206.00, 206.00, 30.00},
        {"promoted items without an entry are split", 4, 0, 0, false, false, 1000, 200, 0, true, 3, 250.00, 250.00, 0},
        {"promoted items paid in the entry", 4, 25, 0, false, false, 1000, 200, 0, true, 3, 450.01, 183.33, 0},
        {"promoted items leave nothing to split", 4, 25, 0, false, false, 300, 300, 0, true, 0, 300.00, 0, 0},
        {"entry value", 3, 150, 0, false, true, 450, 0, 0, true, 2, 150.00, 150.00, 0},
        {"surcharge base keeps the dav's own entry", 5, 50, 10, false, false, 1000, 0, 20, true, 4, 540.00, 135.00,
         80.00},
    };
    for (const Caso& c : casos) {
        TParametrosPlano p;
        p.Parcelas = ParcelasIdeais(c.ParIde, c.PriIde);
        p.PercEntrada = c.PriIde;
        p.PercDescAcr = c.De1Ide;
        p.JurosTotal = c.JurTot;
        p.EntradaValor = c.EntVlr;
        p.EntradaArredondada = c.Arredonda;
        p.Totais.TotalItens = c.Itens;
        p.Totais.TotalPromocao = c.Promocao;
        // Taken from the DAV's own plan, not from the plan under test. In the last case 20 % of
        // 1000 leaves 800 as the base, so 10 % adds 80.00, although the tested plan asks for 50 %
        // down.
        p.EntradaPlanejada = c.Itens * c.PriIdeDav / 100;
        // Needs p.Parcelas from ParcelasIdeais above, so that assignment has to come first.
        p.Divisor = DivisorPlano(p.Parcelas, c.PriIde, c.ParIde);
        p.ParcelasDoPlano = true;
        const TValoresPlano v = CalculaValoresPlano(p);
        EXPECT_EQ(v.Parcelas, c.Parcelas) << c.Nome;
        EXPECT_DOUBLE_EQ(v.Entrada, c.Entrada) << c.Nome;
        EXPECT_DOUBLE_EQ(v.Parcela, c.Parcela) << c.Nome;
        EXPECT_DOUBLE_EQ(v.DescAcr, c.DescAcr) << c.Nome;
        // entry and installments pay the amount with its discount or surcharge, to the cent
        EXPECT_NEAR(v.Entrada + v.Parcelas * v.Parcela, c.Itens + v.DescAcr, 0.001) << c.Nome;
    }
}

TEST(CalculoPlano, DiscountTypedLeavesPromotedItemsOutAndFreightIsSplit) {
    TParametrosPlano p;
    p.Desconto = true;
    p.Parcelas = 2;
    p.PercDescAcr = 10;
    p.Totais = {500, 0, 0, 100};
    p.Frete = 20;
    // With Desconto set, a positive 10 means a discount and DescAcr comes back positive, unlike
    // the -7.50 of a plan's discount. The amount to split is 500 - 40 + 20.
    const TValoresPlano v = CalculaValoresPlano(p);
    // 10 % of the 400.00 not promoted, subtracted; without an entry the whole 480.00 is split in two.
    EXPECT_DOUBLE_EQ(v.DescAcr, 40.00);
    EXPECT_EQ(v.Parcelas, 2);
    EXPECT_DOUBLE_EQ(v.Parcela, 240.00);
    EXPECT_DOUBLE_EQ(v.Entrada, 0);
}

// ParcelasDoPlano is not set here, so the first payment does not absorb the remainder: three times
// 33.33 is 99.99 and the entry holds the last cent.
TEST(CalculoPlano, ATypedNumberOfInstallmentsLeavesTheRemainderAloneInTheEntry) {
    TParametrosPlano p;
    p.Parcelas = 3;
    p.Totais.TotalItens = 100;
    TValoresPlano v = CalculaValoresPlano(p);
    EXPECT_EQ(v.Parcelas, 3);
    EXPECT_DOUBLE_EQ(v.Parcela, 33.33);
    EXPECT_DOUBLE_EQ(v.Entrada, 0.01);
    // rounded up past the amount: one cent less, the remainder in the entry
    p.Totais.TotalItens = 200;
    // 66.67 three times would be 200.01, above the 200, so the installment drops to 66.66 and 0.02
    // remains.
    v = CalculaValoresPlano(p);
    EXPECT_DOUBLE_EQ(v.Parcela, 66.66);
    EXPECT_DOUBLE_EQ(v.Entrada, 0.02);
}

// The divisor is the number of payments when the entry is -1 or close to an equal share: 33 and 34
// both pass for three payments. 33 for four or 25 for three gives 0.
TEST(CalculoPlano, DivisorForEqualPayments) {
    EXPECT_EQ(DivisorPlano(4, -1, 4), 4);
    EXPECT_EQ(DivisorPlano(2, 33, 3), 3);
    EXPECT_EQ(DivisorPlano(2, 34, 3), 3);
    EXPECT_EQ(DivisorPlano(3, 33, 4), 0);
    EXPECT_EQ(DivisorPlano(3, 25, 3), 0);
    // A negative count yields 0 installments, and so does a single payment of 100 %.
    EXPECT_EQ(ParcelasIdeais(-2, 10), 0);
    EXPECT_EQ(ParcelasIdeais(1, 100), 0);
}

// The entry is an amount here, so 300 - 500 leaves -200 to split. The installment turns negative
// instead of being held at zero, and callers can recognise the case by its sign.
TEST(CalculoPlano, EntryAboveTheAmountGivesANegativeInstallment) {
    TParametrosPlano p;
    p.Parcelas = 2;
    p.EntradaValor = true;
    p.PercEntrada = 500;
    p.Totais.TotalItens = 300;
    EXPECT_LT(CalculaValoresPlano(p).Parcela, 0);
}

} // namespace
