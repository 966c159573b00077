// Plan arithmetic: entry, installments and discount or surcharge of a plan for the totals of a DAV.
#include "sales/dav/CalculoPlano.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* Nome;
    int ParIde;
    double PriIde, De1Ide;
    bool JurTot, EntVlr;
    double Itens, Promocao;
    // PLA_PRIIDE of the DAV's own plan.
    double PriIdeDav;
    bool Arredonda;
    int Parcelas;
    double Entrada, Parcela, DescAcr;
};

TEST(CalculoPlano, PlanValuesForTheTotalsOfADav) {
    const Caso casos[] = {
        {"entry percent", 4, 25, 0, false, false, 1000, 0, 0, true, 3, 250.00, 250.00, 0},
        {"remainder into entry", 3, 0, 0, false, false, 100, 0, 0, true, 3, 0.01, 33.33, 0},
        {"installment rounded down", 3, 0, 0, false, false, 200, 0, 0, true, 3, 0.02, 66.66, 0},
        {"three equal payments", 3, 33, 0, false, false, 100, 0, 0, true, 2, 33.32, 33.34, 0},
        {"entry as an installment", 3, -1, 0, false, false, 300, 0, 0, true, 3, 99.99, 66.67, 0},
        {"cash discount", 1, 100, -5, true, false, 200, 50, 0, true, 0, 192.50, 0, -7.50},
        {"surcharge without planned entry", 5, 20, 3, false, false, 1000, 0, 20, true, 4, 204.80, 204.80, 24.00},
        {"surcharge on the whole", 5, 20, 3, true, false, 1000, 0, 20, true, 4, 206.00, 206.00, 30.00},
        {"promoted part paid in the entry", 4, 0, 0, false, false, 1000, 200, 0, true, 4, 200.00, 200.00, 0},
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
        p.EntradaPlanejada = c.Itens * c.PriIdeDav / 100;
        p.Divisor = DivisorPlano(p.Parcelas, c.PriIde, c.ParIde);
        const TValoresPlano v = CalculaValoresPlano(p);
        EXPECT_EQ(p.Parcelas, c.Parcelas) << c.Nome;
        EXPECT_DOUBLE_EQ(v.Entrada, c.Entrada) << c.Nome;
        EXPECT_DOUBLE_EQ(v.Parcela, c.Parcela) << c.Nome;
        EXPECT_DOUBLE_EQ(v.DescAcr, c.DescAcr) << c.Nome;
    }
}

TEST(CalculoPlano, DiscountTypedLeavesPromotedItemsOutAndFreightIsSplit) {
    TParametrosPlano p;
    p.Desconto = true;
    p.Parcelas = 2;
    p.PercDescAcr = 10;
    p.Totais = {500, 0, 0, 100};
    p.Frete = 20;
    const TValoresPlano v = CalculaValoresPlano(p);
    // 10 % of the 400.00 not promoted, subtracted; 480.00 less the promoted 100.00 split in two, the promoted
    // part in the entry.
    EXPECT_DOUBLE_EQ(v.DescAcr, 40.00);
    EXPECT_DOUBLE_EQ(v.Parcela, 190.00);
    EXPECT_DOUBLE_EQ(v.Entrada, 100.00);
}

TEST(CalculoPlano, DivisorForEqualPayments) {
    EXPECT_EQ(DivisorPlano(4, -1, 4), 4);
    EXPECT_EQ(DivisorPlano(2, 33, 3), 3);
    EXPECT_EQ(DivisorPlano(2, 34, 3), 3);
    EXPECT_EQ(DivisorPlano(3, 33, 4), 0);
    EXPECT_EQ(DivisorPlano(3, 25, 3), 0);
    EXPECT_EQ(ParcelasIdeais(-2, 10), 0);
    EXPECT_EQ(ParcelasIdeais(1, 100), 0);
}

TEST(CalculoPlano, EntryAboveTheAmountGivesANegativeInstallment) {
    TParametrosPlano p;
    p.Parcelas = 2;
    p.EntradaValor = true;
    p.PercEntrada = 500;
    p.Totais.TotalItens = 300;
    EXPECT_LT(CalculaValoresPlano(p).Parcela, 0);
}

} // namespace
