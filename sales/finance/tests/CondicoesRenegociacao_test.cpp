// Renegotiation conditions: plan total, conditions, limits, changed discounts and the new schedule.
#include "sales/finance/CondicoesRenegociacao.h"

#include "platform/rtl/MessageAnswerer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starting plan that each test adjusts. Its limits are wide: 1 to 6 payments, an entry of 0 to
// 100, a rate of -10 to 5 and a first date 0 to 30 days ahead. Fields not set here keep the type's
// own defaults, so a test that relies on one of them should set it itself.
TPlanoRenegociacao PlanoBase() {
    TPlanoRenegociacao p;
    p.RenSob = "O";
    p.ParIde = 3, p.ParMin = 1, p.ParMax = 6;
    p.PriMin = 0, p.PriMax = 100;
    p.De1Min = -10, p.De1Max = 5;
    p.PraIde = 0, p.PraMin = 0, p.PraMax = 30;
    return p;
}

// Records the boxes asked and answers Yes.
struct Caixas {
    // Declared before Escopo, so the list already exists when the answerer is installed and is
    // destroyed after it.
    std::vector<TMessageRequest> Pedidos;
    // The lambda holds this, so a Caixas must stay where it was built. The first button means Yes
    // for a question and also answers a plain warning that follows one.
    TMessageAnswererScope Escopo{[this](const TMessageRequest& r) {
        Pedidos.push_back(r);
        return FirstButton(r.Buttons);
    }};
};

// With "O" the total grows from V: 1000 plus 10% is 1100. With "A" it starts from U, and DesJur
// waives part of the difference U - V: half of 200 leaves 1100, all of it leaves 1000. JurRen then
// applies to the base: 1200 plus 10% is 1320.
TEST(CondicoesRenegociacao, PlanTotal) {
    struct Caso {
        const char* Nome;
        const char* RenSob;
        double DesJur, JurRen, V, U, T;
    } casos[] = {
        {"own values with renegotiation interest", "O", 0, 10, 1000, 1200, 1100},
        {"updated values, half the interest waived", "A", 50, 0, 1000, 1200, 1100},
        {"updated values with interest on the base", "A", 0, 10, 1000, 1200, 1320},
        {"all the interest waived", "A", 100, 0, 1000, 1200, 1000},
    };
    for (const Caso& c : casos) {
        TPlanoRenegociacao p = PlanoBase();
        p.RenSob = c.RenSob, p.DesJur = c.DesJur, p.JurRen = c.JurRen;
        EXPECT_NEAR(TotalPlano(p, c.V, c.U), c.T, 1e-9) << c.Nome;
    }
}

// ParIde counts payments including the entry, so 5 gives 4 instalments, except with PriIde -1,
// where 3 gives 3 instalments besides the entry. Rounding of the instalments falls on the entry:
// 300 less 3 x 66.6667 is 99.9999. JurTot decides the base of the rate: on 1000 with a 20% entry
// and 10%, true charges 100 and raises the entry to 220, while false charges 80 on the remaining
// 800 and keeps the entry at 200.
TEST(CondicoesRenegociacao, ConditionsOfAPlan) {
    struct Caso {
        const char* Nome;
        double PriIde;
        int ParIde;
        bool JurTot, EntVlr;
        double T, Taxa;
        int QtdPar;
        double VlrEnt, VlrPar, VlrDes;
    } casos[] = {
        {"a third each, the entry takes the remainder", 33, 3, true, false, 100, 0, 2, 33.3334, 33.3333, 0},
        {"one payment with an entry: the entry is the whole", 50, 1, false, false, 200, 5, 0, 210, 0, 10},
        {"no entry, three instalments", 0, 3, false, false, 300, 0, 3, 0, 100, 0},
        {"rate on the total less the entry", 20, 5, false, false, 1000, 10, 4, 200, 220, 80},
        {"rate on the whole", 20, 5, true, false, 1000, 10, 4, 220, 220, 100},
        {"entry as an amount", 150, 3, false, true, 450, 0, 2, 150, 150, 0},
        {"entry as an N-th part", -1, 3, false, false, 300, 0, 3, 99.9999, 66.6667, 0},
    };
    for (const Caso& c : casos) {
        TPlanoRenegociacao p = PlanoBase();
        p.PriIde = c.PriIde, p.ParIde = c.ParIde, p.JurTot = c.JurTot, p.EntVlr = c.EntVlr, p.De1Ide = c.Taxa;
        p.PraIde = 5;
        // Noon is added to show that the time of day is dropped: 10 March plus the 5 days of
        // PraIde must be exactly midnight of 15 March.
        const TDateTime hoje = EncodeDate(2025, 3, 10) + 0.5;
        const std::optional<TCondicoes> r = CondicoesPadrao(p, c.T, hoje);
        ASSERT_TRUE(r) << c.Nome;
        EXPECT_EQ(r->QtdPar, c.QtdPar) << c.Nome;
        EXPECT_NEAR(r->VlrEnt, c.VlrEnt, 1e-9) << c.Nome;
        EXPECT_NEAR(r->VlrPar, c.VlrPar, 1e-9) << c.Nome;
        EXPECT_NEAR(r->VlrDes, c.VlrDes, 1e-9) << c.Nome;
        EXPECT_EQ(r->DatPri.Val, EncodeDate(2025, 3, 15).Val) << c.Nome;
    }
}

// An entry given as the amount 500 on a total of 100 leaves -400 to split over 2 instalments. The
// calculation then returns no conditions instead of negative ones.
TEST(CondicoesRenegociacao, NegativeInstalmentFails) {
    TPlanoRenegociacao p = PlanoBase();
    p.EntVlr = true, p.PriIde = 500;
    EXPECT_FALSE(CalculaCondicoes(p, 100, 2, 0, EncodeDate(2025, 3, 10)));

    // The discount change that would lead there keeps the accepted values.
    Caixas caixas;
    // Values in order: instalment count, entry, instalment, discount and first date. They add up
    // to the total, 50 + 2 x 25 = 100, and must come back unchanged.
    const TCondicoes atual{2, 50, 25, 0, EncodeDate(2025, 3, 10)};
    // -1 lies inside the -10 to 5 limits and permission is given, so the refusal can come only
    // from the failed recalculation.
    const TResultadoDesconto r = AlteraDesconto(p, 100, atual, -1, true);
    EXPECT_FALSE(r.Aceito);
    EXPECT_EQ(r.Condicoes.VlrEnt, 50);
    EXPECT_EQ(r.Condicoes.VlrPar, 25);
    EXPECT_EQ(r.Condicoes.VlrDes, 0);
}

// Both ends of each range are accepted, and each check is tried just inside and just outside.
TEST(CondicoesRenegociacao, Limits) {
    TPlanoRenegociacao p = PlanoBase();
    p.PriMin = 10, p.PriMax = 50, p.ParMin = 2, p.ParMax = 4, p.PraMin = 5, p.PraMax = 30;
    EXPECT_TRUE(EntradaDentroDoLimite(p, 10, 100));
    EXPECT_TRUE(EntradaDentroDoLimite(p, 50, 100));
    EXPECT_FALSE(EntradaDentroDoLimite(p, 9.99, 100));
    EXPECT_FALSE(EntradaDentroDoLimite(p, 50.01, 100));
    // A zero total has no percentage to compare, so a zero entry passes even though PriMin is 10,
    // and any other entry tried here fails.
    EXPECT_TRUE(EntradaDentroDoLimite(p, 0, 0));
    EXPECT_FALSE(EntradaDentroDoLimite(p, 1, 0));
    // With EntVlr the same 10 to 50 limits are read as amounts: 30 passes although it is just 3%
    // of 1000, and 60 fails.
    p.EntVlr = true;
    EXPECT_TRUE(EntradaDentroDoLimite(p, 30, 1000));
    EXPECT_FALSE(EntradaDentroDoLimite(p, 60, 1000));

    // The rate limits have a slack of 0.02 on both sides, so 5.02 passes against a maximum of 5
    // and 5.03 does not.
    EXPECT_TRUE(DescontoDentroDoLimite(p, 5.02));
    EXPECT_FALSE(DescontoDentroDoLimite(p, 5.03));
    EXPECT_TRUE(DescontoDentroDoLimite(p, -10.02));
    EXPECT_FALSE(DescontoDentroDoLimite(p, -10.03));

    // The entry counts as a payment.
    EXPECT_FALSE(ParcelasDentroDoLimite(p, 0));
    // With 2 to 4 payments allowed, 1 to 3 instalments fit once the entry is added.
    EXPECT_TRUE(ParcelasDentroDoLimite(p, 1));
    EXPECT_TRUE(ParcelasDentroDoLimite(p, 3));
    EXPECT_FALSE(ParcelasDentroDoLimite(p, 4));

    // The days are counted between dates, without the time. At 18:00 on 10 March the 15th is under
    // five full days away and still meets PraMin 5; 9 April is day 30, the last one allowed.
    const TDateTime hoje = EncodeDate(2025, 3, 10) + 0.75;
    EXPECT_FALSE(PrimeiraDataDentroDoLimite(p, EncodeDate(2025, 3, 14), hoje));
    EXPECT_TRUE(PrimeiraDataDentroDoLimite(p, EncodeDate(2025, 3, 15), hoje));
    EXPECT_TRUE(PrimeiraDataDentroDoLimite(p, EncodeDate(2025, 4, 9), hoje));
    EXPECT_FALSE(PrimeiraDataDentroDoLimite(p, EncodeDate(2025, 4, 10), hoje));
}

// The last argument tells whether the user holds the permission. A rate inside the limits never
// asks; beyond them the question comes first, and the permission is checked after the Yes.
TEST(CondicoesRenegociacao, RateBeyondTheLimitNeedsAYesAndPermission213) {
    TPlanoRenegociacao p = PlanoBase();
    p.JurTot = true, p.PriIde = 0, p.ParIde = 2;
    const TCondicoes atual{2, 0, 50, 0, EncodeDate(2025, 3, 10)};
    {
        Caixas caixas;
        // 100 plus 5.02 split over 2 instalments is 52.51. The slack of the limit check keeps this
        // rate from raising a box.
        const TResultadoDesconto r = AlteraTaxa(p, 100, atual, 5.02, false);
        EXPECT_TRUE(r.Aceito);
        EXPECT_TRUE(caixas.Pedidos.empty());
        EXPECT_NEAR(r.Condicoes.VlrDes, 5.02, 1e-9);
        EXPECT_NEAR(r.Condicoes.VlrPar, 52.51, 1e-9);
        EXPECT_NEAR(r.TaxDes, 5.02, 1e-9);
    }
    {
        Caixas caixas;
        // The Yes is not enough without the permission: a second box follows and the accepted
        // conditions are returned as they were.
        const TResultadoDesconto r = AlteraTaxa(p, 100, atual, 5.03, false);
        EXPECT_FALSE(r.Aceito);
        EXPECT_EQ(r.Condicoes.VlrDes, 0);
        EXPECT_EQ(r.Condicoes.VlrPar, 50);
        ASSERT_EQ(caixas.Pedidos.size(), 2U);
        EXPECT_EQ(caixas.Pedidos[0].Caption, "Confirmação");
        EXPECT_EQ(caixas.Pedidos[0].Text,
                  "O valor do desconto/acréscimo \r\nestá fora dos limites para este plano\r\nContinuar?");
        EXPECT_EQ(caixas.Pedidos[1].Caption, "Aviso Permissão");
        EXPECT_EQ(caixas.Pedidos[1].Text, "Usuário sem permissão \"213 - Aceitar venda fora do plano\"");
    }
    {
        Caixas caixas;
        // On a total of 100 an amount of 5.03 is also a rate of 5.03, so the same limit applies.
        // With permission the question is the sole box.
        const TResultadoDesconto r = AlteraDesconto(p, 100, atual, 5.03, true);
        EXPECT_TRUE(r.Aceito);
        EXPECT_EQ(caixas.Pedidos.size(), 1U);
        EXPECT_NEAR(r.Condicoes.VlrDes, 5.03, 1e-9);
    }
}

// With JurTot false the rate applies to the total less the entry. Here the entry takes everything,
// leaving nothing to discount, so both ways of changing it are refused without a box.
TEST(CondicoesRenegociacao, DiscountRefusedWhenTheEntryIsTheWholeTotal) {
    TPlanoRenegociacao p = PlanoBase();
    p.JurTot = false, p.PriIde = 100, p.ParIde = 1;
    const TCondicoes atual{0, 100, 0, 0, EncodeDate(2025, 3, 10)};
    Caixas caixas;
    // Both calls run while the list is built, before the first pass of the loop, so caixas has to
    // be declared above it.
    for (const TResultadoDesconto& r : {AlteraDesconto(p, 100, atual, -5, true), AlteraTaxa(p, 100, atual, -5, true)}) {
        EXPECT_FALSE(r.Aceito);
        EXPECT_EQ(r.Condicoes.VlrEnt, 100);
        EXPECT_EQ(r.Condicoes.VlrDes, 0);
    }
    EXPECT_TRUE(caixas.Pedidos.empty());
}

// Three ways to rebalance the same total: from a new entry, a new count or a new instalment. The
// entry and the instalments must add up to the total again.
TEST(CondicoesRenegociacao, ChangedEntryCountAndInstalment) {
    const std::optional<TEntradaParcela> e = EntradaAlterada(100, 3, 10);
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->VlrPar, 30, 1e-9);
    EXPECT_NEAR(e->VlrEnt, 10, 1e-9);
    EXPECT_FALSE(EntradaAlterada(100, 0, 10));
    EXPECT_FALSE(EntradaAlterada(100, 3, -1));
    EXPECT_FALSE(EntradaAlterada(100, 3, 100.01));

    // The instalment is kept to cents and the entry takes what is left: 100 - 3 x 33.33 = 0.01.
    const TEntradaParcela n = ParcelasAlteradas(100, 3, 0);
    EXPECT_NEAR(n.VlrPar, 33.33, 1e-9);
    EXPECT_NEAR(n.VlrEnt, 0.01, 1e-9);
    // Without instalments the entry becomes the whole total, whatever it was before.
    const TEntradaParcela z = ParcelasAlteradas(100, 0, 20);
    EXPECT_EQ(z.VlrPar, 0);
    EXPECT_EQ(z.VlrEnt, 100);

    // 3 x 30 leaves an entry of 10. 3 x 34 is 102, more than the total, so there is no valid
    // entry, nor is there one for a count of zero.
    EXPECT_NEAR(EntradaDaParcela(100, 3, 30).value(), 10, 1e-9);
    EXPECT_FALSE(EntradaDaParcela(100, 3, 34));
    EXPECT_FALSE(EntradaDaParcela(100, 0, 10));
}

// The day is cut to the last one of the target month, and December must neither roll over early
// nor be lost when whole years are added.
TEST(CondicoesRenegociacao, AddingMonths) {
    struct Caso {
        int Meses;
        TDateTime De, Para;
    } casos[] = {
        {1, EncodeDate(2025, 1, 31), EncodeDate(2025, 2, 28)},
        {1, EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
        {2, EncodeDate(2025, 11, 15), EncodeDate(2026, 1, 15)},
        {0, EncodeDate(2025, 12, 15), EncodeDate(2025, 12, 15)},
        {12, EncodeDate(2025, 12, 15), EncodeDate(2026, 12, 15)},
        {3, EncodeDate(2025, 1, 31), EncodeDate(2025, 4, 30)},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SomaMeses(c.Meses, c.De).Val, c.Para.Val) << c.De.Val << " + " << c.Meses;

    TPlanoRenegociacao p = PlanoBase();
    EXPECT_EQ(SegundoVencimento(p, EncodeDate(2025, 1, 31)).Val, EncodeDate(2025, 2, 28).Val);
    // A Period of 15 counts days instead of a calendar month: 31 January plus 15 is 15 February.
    p.Period = 15;
    EXPECT_EQ(SegundoVencimento(p, EncodeDate(2025, 1, 31)).Val, EncodeDate(2025, 2, 15).Val);
}

TEST(CondicoesRenegociacao, NewSchedule) {
    const TDateTime agora = EncodeDate(2025, 1, 10) + 0.5;
    {
        const TCondicoes c{3, 40, 20, 0, EncodeDate(2025, 1, 15)};
        // Each instalment is counted from DATSEG, not from the one before. That is why March
        // returns to the 31st after February was cut to the 28th.
        const std::vector<TParcelaApos> linhas = MontaParcelasApos(c, EncodeDate(2025, 1, 31), agora);
        ASSERT_EQ(linhas.size(), 4U);
        const char* numeros[] = {" 1", " 2", " 3", " 4"};
        const TDateTime datas[] = {EncodeDate(2025, 1, 15), EncodeDate(2025, 1, 31), EncodeDate(2025, 2, 28),
                                   EncodeDate(2025, 3, 31)};
        const double valores[] = {40, 20, 20, 20};
        for (size_t i = 0; i < linhas.size(); ++i) {
            EXPECT_EQ(linhas[i].NumPar, numeros[i]);
            EXPECT_EQ(linhas[i].DatVen.Val, datas[i].Val) << i;
            EXPECT_EQ(linhas[i].VlrPar, valores[i]) << i;
        }
    }
    {
        // No entry: the first instalment is numbered " 1" and dated DATSEG.
        const TCondicoes c{2, 0, 50, 0, EncodeDate(2025, 1, 15)};
        const std::vector<TParcelaApos> linhas = MontaParcelasApos(c, EncodeDate(2025, 2, 15), agora);
        ASSERT_EQ(linhas.size(), 2U);
        EXPECT_EQ(linhas[0].NumPar, " 1");
        EXPECT_EQ(linhas[0].DatVen.Val, EncodeDate(2025, 2, 15).Val);
        EXPECT_EQ(linhas[1].DatVen.Val, EncodeDate(2025, 3, 15).Val);
    }
    {
        // Without DATSEG the instalments fall months after now.
        const TCondicoes c{1, 10, 90, 0, EncodeDate(2025, 1, 15)};
        const std::vector<TParcelaApos> linhas = MontaParcelasApos(c, TDateTime(), agora);
        ASSERT_EQ(linhas.size(), 2U);
        // DateOf leaves the time out of the comparison, since agora is at noon.
        EXPECT_EQ(DateOf(linhas[1].DatVen).Val, EncodeDate(2025, 2, 10).Val);
    }
    // A negative count yields no lines at all. Numbers are padded with a blank to two characters,
    // so 12 needs none.
    EXPECT_TRUE(MontaParcelasApos(TCondicoes{-1, 0, 0, 0, agora}, TDateTime(), agora).empty());
    EXPECT_EQ(NumeroParcelaApos(12), "12");
}

TEST(CondicoesRenegociacao, ChecksBeforeSaving) {
    const std::string limite = "Renegociação não pode gerar mais que 99 parcelas!";
    const std::vector<TParcelaConferida> boas = {{" 1", true, 10.0}, {" 2", true, 20.0}};
    struct Caso {
        const char* Nome;
        std::string Serie, Unidade;
        int QtdPar;
        double VlrEnt;
        std::vector<TParcelaConferida> Parcelas;
        std::vector<std::string> Mensagens;
    };
    // The limit of 99 counts the entry, so 99 instalments with an entry of 0.01 are already too
    // many; it looks at the count passed, not at the lines. A value of 0.004 is taken as zero, a
    // blank series as missing, and the messages pile up in order instead of stopping at the first.
    const Caso casos[] = {
        {"99 without entry", "RN", "1", 99, 0, boas, {}},
        {"99 with an entry", "RN", "1", 99, 0.01, boas, {limite}},
        {"100", "RN", "1", 100, 0, boas, {limite}},
        {"zero instalment",
         "RN",
         "1",
         2,
         10,
         {{" 1", true, 10.0}, {" 2", true, 0.004}},
         {"O Valor da Parcela nº  2 tem que ser diferente de 0,00!"}},
        {"missing date and value",
         "RN",
         "1",
         1,
         0,
         {{" 1", false, std::nullopt}},
         {"Faltou informar o Vencimento da Parcela nº  1!", "Faltou informar o Valor da Parcela nº  1!"}},
        {"no series nor unit", " ", "", 2, 0, boas, {"Informe a Série!", "Informe a Unidade de Negócio!"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereRenegociacao(c.Serie, c.Unidade, c.QtdPar, c.VlrEnt, c.Parcelas), c.Mensagens) << c.Nome;
    EXPECT_EQ(JuntaMensagens({"Informe a Série!", "Informe a Unidade de Negócio!"}),
              "Informe a Série!\n\rInforme a Unidade de Negócio!");
}

} // namespace
