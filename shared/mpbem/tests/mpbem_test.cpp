/*
 * Exercises the classifier without a database, so the built-in ceilings apply. Classifica turns
 * short sale rows into AddNew calls, runs Calcular and flattens the kits into plain records that
 * the tests compare. The cases cover how pieces combine, which dates, kinds and PPB flags are
 * accepted, the edge of a ceiling and the lifetime of results.
 */
#include "shared/mpbem/KVUMPBem.h"

#include <gtest/gtest.h>

namespace {

// Rows are filled by position, so the field order must match the braces in the tests.
struct Venda {
    int ncm;
    double valor;
    int qtd;
    const char* codigo;
    TDateTime data;
    const char* tipo;
    bool ppb;
};

struct Kit {
    std::string inciso;
    std::string chave;
    int qtd;
    double valor;
};

// Leaves the classifier loaded, so a test can go on to inspect its items; a new scenario needs a
// new TMPBem.
std::vector<Kit> Classifica(TMPBem& mpb, std::initializer_list<Venda> vendas) {
    for (const auto& v : vendas)
        mpb.AddNew(v.ncm, v.valor, v.qtd, "item", v.codigo, v.data, v.tipo, v.ppb);
    mpb.Calcular();
    std::vector<Kit> kits;
    for (const auto& c : mpb.GetConjuntosFormados())
        kits.push_back({c->Inciso(), c->Chave, c->QTDITE, c->GetValorConjunto()});
    return kits;
}

// Lies after the 2013 PPB change for notebooks and before the 2016 cut-off, so dates do not
// disturb the tests that use it.
const TDateTime Em2014 = EncodeDate(2014, 6, 10);

TEST(MPBem, TwoEqualCpusMakeOneKitOfIncisoIWithQuantityTwo) {
    TMPBem mpb;
    auto kits = Classifica(mpb, {{84715010, 1500, 2, "CPU1", Em2014, "", true}});
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].inciso, "I");
    EXPECT_EQ(kits[0].chave, "CPU1");
    EXPECT_EQ(kits[0].qtd, 2);
    // Both units come from one sale row, so the item is listed once, with its used quantity at 2.
    ASSERT_EQ(mpb.GetItensAproveitados().size(), 1u);
    EXPECT_EQ(mpb.GetItensAproveitados()[0]->QuantidadeAproveitada, 2);
}

TEST(MPBem, CpuKeyboardMouseItemWithMonitorMakesOneKitOfIncisoIII) {
    TMPBem mpb;
    auto kits =
        Classifica(mpb, {{84714900, 1800, 1, "CTM", Em2014, "C", true}, {84716071, 600, 1, "MON", Em2014, "", false}});
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].inciso, "III");
    // The key lists the monitor first, then CPU, keyboard and mouse, the last three all from the
    // combined item.
    EXPECT_EQ(kits[0].chave, "MON|CTM|CTM|CTM");
    // 600 for the monitor plus 1800 for the combined item; its keyboard and mouse add nothing.
    EXPECT_DOUBLE_EQ(kits[0].valor, 2400);
    // The combined item supplies three pieces to the kit but is counted as used once.
    for (const auto& item : mpb.GetItensAproveitados())
        EXPECT_EQ(item->QuantidadeAproveitada, 1) << item->Codigo;
}

// The sum of 1580 is within the inciso IV ceiling of 2100.
TEST(MPBem, StandaloneCpuKeyboardAndMouseMakeIncisoIV) {
    TMPBem mpb;
    auto kits = Classifica(mpb, {{84715010, 1500, 1, "CPU", Em2014, "", true},
                                 {84716052, 50, 1, "TEC", Em2014, "", false},
                                 {84716053, 30, 1, "MOU", Em2014, "", false}});
    ASSERT_EQ(kits.size(), 1u);
    EXPECT_EQ(kits[0].inciso, "IV");
    EXPECT_EQ(kits[0].chave, "CPU|TEC|MOU");
    for (const auto& item : mpb.GetItensAproveitados())
        EXPECT_EQ(item->QuantidadeAproveitada, 1) << item->Codigo;
}

TEST(MPBem, KeyboardOfACpuKeyboardMouseItemNeverJoinsAnotherCpu) {
    TMPBem mpb;
    // The combined item's free keyboard and mouse cannot go with the standalone CPU, so that CPU stays inciso I.
    auto kits =
        Classifica(mpb, {{84714900, 1800, 1, "CTM", Em2014, "C", true}, {84715010, 1000, 1, "CPU", Em2014, "", true}});
    ASSERT_EQ(kits.size(), 2u);
    // The kit of inciso IV comes ahead of the one of inciso I, and the assertions rely on that
    // order.
    EXPECT_EQ(kits[0].inciso, "IV");
    EXPECT_EQ(kits[0].chave, "CTM|CTM|CTM");
    EXPECT_EQ(kits[1].inciso, "I");
    EXPECT_EQ(kits[1].chave, "CPU");
}

// Each row sits near one rule's edge. Notebooks without PPB pass on 1 March 2013 but not on 1 May.
// A sale at 23:00 on 31 December 2015 still counts, so the end date must not be compared as
// midnight of that day. The 2012 modem is kept at exactly 150 and dropped at 149.99.
TEST(MPBem, DatesAndPpbDecideWhatIsKept) {
    struct Caso {
        const char* nome;
        Venda venda;
        size_t kits;
    } casos[] = {
        {"notebook before the PPB rule", {84713090, 3000, 1, "NB", EncodeDate(2013, 3, 1), "", false}, 1},
        {"notebook after the PPB rule without PPB", {84713090, 3000, 1, "NB", EncodeDate(2013, 5, 1), "", false}, 0},
        {"sale from 2016 on", {84715010, 1000, 1, "CPU", EncodeDate(2016, 1, 1), "", true}, 0},
        {"last day of 2015", {84715010, 1000, 1, "CPU", EncodeDateTime(2015, 12, 31, 23, 0, 0, 0), "", true}, 1},
        {"old modem priced 150", {85176255, 150, 1, "MOD", EncodeDate(2012, 6, 1), "", false}, 1},
        {"old modem priced under 150", {85176255, 149.99, 1, "MOD", EncodeDate(2012, 6, 1), "", false}, 0},
        {"new modem above the ceiling", {85176255, 200.01, 1, "MOD", Em2014, "", false}, 0},
        {"router needs its kind", {85176241, 100, 1, "ROT", Em2014, "", true}, 0},
        {"router", {85176241, 100, 1, "ROT", Em2014, "R", true}, 1},
        {"smartphone", {85171231, 1000, 1, "SMA", Em2014, "S", true}, 1},
        {"tablet without PPB", {84714150, 1000, 1, "TAB", Em2014, "T", false}, 0},
    };
    for (const auto& c : casos) {
        // A fresh classifier per row keeps kits of earlier rows out of the count.
        TMPBem mpb;
        EXPECT_EQ(Classifica(mpb, {c.venda}).size(), c.kits) << c.nome;
    }
}

TEST(MPBem, BuiltInCeilingOfIncisoI) {
    TMPBem dentro;
    EXPECT_EQ(Classifica(dentro, {{84715010, 2000, 1, "CPU", Em2014, "", true}}).size(), 1u);
    TMPBem fora;
    EXPECT_EQ(Classifica(fora, {{84715010, 2000.01, 1, "CPU", Em2014, "", true}}).size(), 0u);
    EXPECT_EQ(fora.TipoConn(), TTipoConn::tpSemDB);
}

TEST(MPBem, ResultsOutliveReiniciar) {
    TMPBem mpb;
    Classifica(mpb, {{84715010, 1000, 1, "CPU", Em2014, "", true}});
    // A copy, not a reference: the list inside the classifier is emptied by the next call, while
    // the copied shared pointers keep the kits.
    TConjuntoList kits = mpb.GetConjuntosFormados();
    mpb.Reiniciar();
    EXPECT_TRUE(mpb.GetConjuntosFormados().empty());
    ASSERT_EQ(kits.size(), 1u);
    // Walks from kit to piece to item, proving that the whole chain survived.
    EXPECT_EQ(kits[0]->Pecas().front()->ItemPai().Codigo, "CPU");
}

} // namespace
