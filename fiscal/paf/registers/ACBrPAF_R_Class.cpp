/*
 * Turns the records of each fiscal printer into fixed-column lines R01 to R07. A constexpr table
 * per record type gives the start column, width, format and source of its fields, and MontaLinha
 * applies that table to one record. Values owned by the printer or a parent record reach the child
 * lines through TContextoR. WriteRegistroR01 drives the whole block and sorts parents before it
 * walks to their children, so R03 and R05 lines follow the sorted order of the records above them.
 * The sorts of R01 to R06 reorder the caller's own lists.
 */
#include "fiscal/paf/registers/ACBrPAF_R_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <utility>

using namespace paf;

// FProprios owns the new record, while FItens holds a plain pointer to it in working order. When
// FProprios grows, only the unique_ptr moves, so pointers in FItens and references already
// returned stay valid.
TRegistroR07& TRegistroR07xList::New() {
    FProprios.push_back(std::make_unique<TRegistroR07>("x", this));
    FItens.push_back(FProprios.back().get());
    return *FProprios.back();
}

// Builds the keys before sorting, so Chave runs once per record and not at every comparison. Only
// the pointers in FItens are rearranged; FProprios keeps its order.
void TRegistroR07xList::SortByKey(std::string (*Chave)(const TRegistroR07&)) {
    std::vector<std::pair<std::string, TRegistroR07*>> itens;
    itens.reserve(FItens.size());
    for (TRegistroR07* r : FItens)
        itens.emplace_back(Chave(*r), r);
    // Stable, so records whose keys compare equal keep the order they had before.
    std::stable_sort(itens.begin(), itens.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    for (size_t i = 0; i < itens.size(); ++i)
        FItens[i] = itens[i].second;
}

namespace {

// What the lines below the printer take from it and from their parent record.
struct TContextoR {
    // Must be set in every context, since NumFab, MfAdicional and ModeloEcf dereference it without
    // a test.
    const TRegistroR01* R01 = nullptr;
    int32_t NUM_USU = 0;
    int32_t CRZ = 0;
    int32_t COO = 0;
    int32_t NUM_CONT = 0;
};

template <class R> TValorCampo NumFab(const R&, const TContextoR& c) {
    return TValorCampo(c.R01->NUM_FAB);
}
template <class R> TValorCampo MfAdicional(const R&, const TContextoR& c) {
    return TValorCampo(c.R01->MF_ADICIONAL);
}
template <class R> TValorCampo ModeloEcf(const R&, const TContextoR& c) {
    return TValorCampo(c.R01->MODELO_ECF);
}
template <class R> TValorCampo NumUsuPai(const R&, const TContextoR& c) {
    return TValorCampo(c.NUM_USU);
}

using LR01 = TLayout<TRegistroR01>;
// The text R01 fills columns 1 to 3, so the first field starts at 4. Each start is the previous
// start plus the previous width: NUM_FAB at 4 with 20 columns puts MF_ADICIONAL at 24.
constexpr LR01::TCampo kR01[] = {
    {4, 20, X, LR01::De<&TRegistroR01::NUM_FAB>},
    {24, 1, X, LR01::De<&TRegistroR01::MF_ADICIONAL>},
    {25, 7, X, LR01::De<&TRegistroR01::TIPO_ECF>},
    {32, 20, X, LR01::De<&TRegistroR01::MARCA_ECF>},
    {52, 20, X, LR01::De<&TRegistroR01::MODELO_ECF>, TMarca::Validade},
    {72, 10, X, LR01::De<&TRegistroR01::VERSAO_SB>},
    {82, 8, D8, LR01::De<&TRegistroR01::DT_INST_SB>},
    {90, 6, T6, LR01::De<&TRegistroR01::HR_INST_SB>},
    {96, 3, I, LR01::De<&TRegistroR01::NUM_SEQ_ECF>},
    {99, 14, N, LR01::De<&TRegistroR01::CNPJ>},
    {113, 14, X, LR01::De<&TRegistroR01::IE>},
    {127, 14, N, LR01::De<&TRegistroR01::CNPJ_SH>},
    {141, 14, X, LR01::De<&TRegistroR01::IE_SH>},
    {155, 14, X, LR01::De<&TRegistroR01::IM_SH>},
    {169, 40, X, LR01::De<&TRegistroR01::NOME_SH>, TMarca::Alteracao},
    {209, 40, X, LR01::De<&TRegistroR01::NOME_PAF>},
    {249, 10, X, LR01::De<&TRegistroR01::VER_PAF>},
    {259, 32, X, LR01::De<&TRegistroR01::COD_MD5>},
    {291, 8, D8, LR01::De<&TRegistroR01::DT_INI>},
    {299, 8, D8, LR01::De<&TRegistroR01::DT_FIN>},
    {307, 4, X, LR01::De<&TRegistroR01::ER_PAF_ECF>},
};
// 310 is the last column, taken from the final field: 307 + 4 - 1. After a change of width, all
// later starts and this number have to move too, or the build stops.
static_assert(Contiguo<LR01::TCampo>(kR01, 310, 4));

using LR02 = TLayout<TRegistroR02, TContextoR>;
constexpr LR02::TCampo kR02[] = {
    {4, 20, X, NumFab<TRegistroR02>},
    {24, 1, X, MfAdicional<TRegistroR02>},
    {25, 20, X, ModeloEcf<TRegistroR02>, TMarca::Validade},
    {45, 2, I, LR02::De<&TRegistroR02::NUM_USU>},
    {47, 6, I, LR02::De<&TRegistroR02::CRZ>},
    {53, 9, I, LR02::De<&TRegistroR02::COO>},
    {62, 6, I, LR02::De<&TRegistroR02::CRO>},
    {68, 8, D8, LR02::De<&TRegistroR02::DT_MOV>},
    {76, 8, D8, LR02::De<&TRegistroR02::DT_EMI>},
    {84, 6, T6,
     [](const TRegistroR02& r, const TContextoR&) {
         // A time of exactly 0 is handed over as the text of six zeros instead of as a time value.
         return r.HR_EMI.Val == 0 ? TValorCampo("000000") : TValorCampo(r.HR_EMI);
     }},
    {90, 14, V2, LR02::De<&TRegistroR02::VL_VBD>},
    {104, 1, X, LR02::De<&TRegistroR02::PAR_ECF>},
};
static_assert(Contiguo<LR02::TCampo>(kR02, 104, 4));

using LR03 = TLayout<TRegistroR03, TContextoR>;
constexpr LR03::TCampo kR03[] = {
    {4, 20, X, NumFab<TRegistroR03>},
    {24, 1, X, MfAdicional<TRegistroR03>},
    {25, 20, X, ModeloEcf<TRegistroR03>, TMarca::Validade},
    {45, 2, I, NumUsuPai<TRegistroR03>},
    {47, 6, I, [](const TRegistroR03&, const TContextoR& c) { return TValorCampo(c.CRZ); }},
    {53, 7, X, LR03::De<&TRegistroR03::TOT_PARCIAL>},
    {60, 13, V2, LR03::De<&TRegistroR03::VL_ACUM>},
};
static_assert(Contiguo<LR03::TCampo>(kR03, 72, 4));

using LR04 = TLayout<TRegistroR04, TContextoR>;
constexpr LR04::TCampo kR04[] = {
    {4, 20, X, NumFab<TRegistroR04>},
    {24, 1, X, MfAdicional<TRegistroR04>},
    {25, 20, X, ModeloEcf<TRegistroR04>, TMarca::Validade},
    {45, 2, I, LR04::De<&TRegistroR04::NUM_USU>},
    {47, 9, I, LR04::De<&TRegistroR04::NUM_CONT>},
    {56, 9, I, LR04::De<&TRegistroR04::COO>},
    {65, 8, D8, LR04::De<&TRegistroR04::DT_INI>},
    {73, 14, V2, LR04::De<&TRegistroR04::SUB_DOCTO>},
    {87, 13, V2, LR04::De<&TRegistroR04::SUB_DESCTO>},
    {100, 1, X, LR04::De<&TRegistroR04::TP_DESCTO>},
    {101, 13, V2, LR04::De<&TRegistroR04::SUB_ACRES>},
    {114, 1, X, LR04::De<&TRegistroR04::TP_ACRES>},
    {115, 14, V2, LR04::De<&TRegistroR04::VL_TOT>},
    {129, 1, X, LR04::De<&TRegistroR04::CANC>},
    {130, 13, V2, LR04::De<&TRegistroR04::VL_CA>},
    {143, 1, X, LR04::De<&TRegistroR04::ORDEM_DA>},
    {144, 40, X, LR04::De<&TRegistroR04::NOME_CLI>},
    {184, 14, N, LR04::De<&TRegistroR04::CNPJ_CPF>},
};
static_assert(Contiguo<LR04::TCampo>(kR04, 197, 4));

using LR05 = TLayout<TRegistroR05, TContextoR>;
// QTDE_DECIMAL and VL_DECIMAL serve twice: they set the decimal places of quantity and unit price,
// and are written themselves in columns 273 and 274, so a reader of the line can tell how those
// two were formatted.
constexpr LR05::TCampo kR05[] = {
    {4, 20, X, NumFab<TRegistroR05>},
    {24, 1, X, MfAdicional<TRegistroR05>},
    {25, 20, X, ModeloEcf<TRegistroR05>, TMarca::Validade},
    {45, 2, I, NumUsuPai<TRegistroR05>},
    {47, 9, I, [](const TRegistroR05&, const TContextoR& c) { return TValorCampo(c.COO); }},
    {56, 9, I,
     [](const TRegistroR05& r, const TContextoR& c) {
         // -1 means the item has no number of its own and takes the one of its R04; other values,
         // 0 included, are kept. Under an R04 with NUM_CONT 15, an item holding -1 prints 15 and
         // one holding 0 prints 0.
         return TValorCampo(r.NUM_CONT == -1 ? c.NUM_CONT : r.NUM_CONT);
     }},
    {65, 3, I, LR05::De<&TRegistroR05::NUM_ITEM>},
    {68, 14, X, LR05::De<&TRegistroR05::COD_ITEM>},
    {82, 100, X, LR05::De<&TRegistroR05::DESC_ITEM>},
    {182, 7, Vd, [](const TRegistroR05& r, const TContextoR&) { return TValorCampo(r.QTDE_ITEM, r.QTDE_DECIMAL); }},
    {189, 3, X, LR05::De<&TRegistroR05::UN_MED>},
    {192, 8, Vd, [](const TRegistroR05& r, const TContextoR&) { return TValorCampo(r.VL_UNIT, r.VL_DECIMAL); }},
    {200, 8, V2, LR05::De<&TRegistroR05::DESCTO_ITEM>},
    {208, 8, V2, LR05::De<&TRegistroR05::ACRES_ITEM>},
    {216, 14, V2, LR05::De<&TRegistroR05::VL_TOT_ITEM>},
    {230, 7, X, LR05::De<&TRegistroR05::COD_TOT_PARC>},
    {237, 1, X, LR05::De<&TRegistroR05::IND_CANC>},
    {238, 7, V2, LR05::De<&TRegistroR05::QTDE_CANC>},
    {245, 13, V2, LR05::De<&TRegistroR05::VL_CANC>},
    {258, 13, V2, LR05::De<&TRegistroR05::VL_CANC_ACRES>},
    {271, 1, X, LR05::De<&TRegistroR05::IAT>},
    {272, 1, X, LR05::De<&TRegistroR05::IPPT>},
    {273, 1, I, LR05::De<&TRegistroR05::QTDE_DECIMAL>},
    {274, 1, I, LR05::De<&TRegistroR05::VL_DECIMAL>},
};
static_assert(Contiguo<LR05::TCampo>(kR05, 274, 4));

using LR06 = TLayout<TRegistroR06, TContextoR>;
constexpr LR06::TCampo kR06[] = {
    {4, 20, X, NumFab<TRegistroR06>},
    {24, 1, X, MfAdicional<TRegistroR06>},
    {25, 20, X, ModeloEcf<TRegistroR06>, TMarca::Validade},
    {45, 2, I, LR06::De<&TRegistroR06::NUM_USU>},
    {47, 9, I, LR06::De<&TRegistroR06::COO>},
    {56, 6, I, LR06::De<&TRegistroR06::GNF>},
    {62, 6, I, LR06::De<&TRegistroR06::GRG>},
    {68, 4, I, LR06::De<&TRegistroR06::CDC>},
    {72, 2, X, LR06::De<&TRegistroR06::DENOM>},
    {74, 8, D8, LR06::De<&TRegistroR06::DT_FIN>},
    {82, 6, T6, LR06::De<&TRegistroR06::HR_FIN>},
};
static_assert(Contiguo<LR06::TCampo>(kR06, 87, 4));

using LR07 = TLayout<TRegistroR07, TContextoR>;
constexpr LR07::TCampo kR07[] = {
    {4, 20, X, NumFab<TRegistroR07>},
    {24, 1, X, MfAdicional<TRegistroR07>},
    {25, 20, X, ModeloEcf<TRegistroR07>, TMarca::Validade},
    {45, 2, I, NumUsuPai<TRegistroR07>},
    {47, 9, I, LR07::De<&TRegistroR07::COO>},
    {56, 9, I, LR07::De<&TRegistroR07::CCF>},
    {65, 6, I, LR07::De<&TRegistroR07::GNF>},
    {71, 15, X, LR07::De<&TRegistroR07::MP>},
    {86, 13, V2, LR07::De<&TRegistroR07::VL_PAGTO>},
    {99, 1, X, LR07::De<&TRegistroR07::IND_EST>},
    {100, 13, V2, LR07::De<&TRegistroR07::VL_EST>},
};
static_assert(Contiguo<LR07::TCampo>(kR07, 112, 4));

// User number and COO of the coupon or other document a means of payment belongs to.
std::pair<int32_t, int32_t> DadosPai(const TRegistroR07& r) {
    // get_if gives null when the variant holds another type, and the second test covers a stored
    // pointer that is null. In both cases the next parent type is tried, and without a parent both
    // numbers are 0.
    if (auto* r04 = std::get_if<TRegistroR04*>(&r.RegistroPai); r04 && *r04)
        return {(*r04)->NUM_USU, (*r04)->COO};
    if (auto* r06 = std::get_if<TRegistroR06*>(&r.RegistroPai); r06 && *r06)
        return {(*r06)->NUM_USU, (*r06)->COO};
    return {0, 0};
}

std::string ChaveR01(const TRegistroR01& r) {
    return ChaveInteiro(r.NUM_SEQ_ECF, 2);
}

std::string ChaveR02(const TRegistroR02& r) {
    return ChaveInteiro(r.NUM_USU, 2) + ChaveInteiro(r.CRZ, 6) + ChaveInteiro(r.CRO, 6);
}

std::string ChaveR03(const TRegistroR03& r) {
    return ChaveTexto(r.TOT_PARCIAL, 7);
}

std::string ChaveR04(const TRegistroR04& r) {
    return ChaveInteiro(r.NUM_USU, 2) + ChaveInteiro(r.NUM_CONT, 6);
}

// A number, not text, so WriteRegistroR05 has to pair it with MenorInteiro where the other lists
// use MenorTexto.
int64_t ChaveR05(const TRegistroR05& r) {
    return r.NUM_ITEM;
}

std::string ChaveR06(const TRegistroR06& r) {
    return ChaveInteiro(r.NUM_USU, 2) + ChaveInteiro(r.COO, 6);
}

// Starts with the user number and COO of the parent, so payments of one document come together
// although those of R04 and R06 share a list. GNF, CCF and MP then order them within the document.
std::string ChaveR07(const TRegistroR07& r) {
    const auto [numUsu, coo] = DadosPai(r);
    return ChaveInteiro(numUsu, 2) + ChaveInteiro(coo, 6) + ChaveInteiro(r.GNF, 6) + ChaveInteiro(r.CCF, 6) +
           ChaveTexto(r.MP, 15);
}

} // namespace

TPAF_R::TPAF_R() {
    LimpaRegistros();
}

TPAF_R::~TPAF_R() = default;

void TPAF_R::LimpaRegistros() {
    // The old list is destroyed here with its records, so references taken earlier from
    // RegistroR01() must not be used afterwards.
    FRegistroR01 = std::make_unique<TRegistroR01List>();
    FRegistroR03Count = 0;
    FRegistroR05Count = 0;
    FRegistroR07Count = 0;
}

void TPAF_R::WriteRegistroR01() {
    if (!FRegistroR01)
        return;
    // Has to come first: this order decides which record is checked below and how the printers
    // follow each other in all later loops.
    FRegistroR01->SortByKey(ChaveR01, MenorTexto);
    if (FRegistroR01->Count() > 0) {
        // Only the first printer after sorting has its two CNPJs checked. The test on Count keeps
        // Items(0) from being asked of an empty list.
        const TRegistroR01& primeiro = FRegistroR01->Items(0);
        Check(CNPJValido(primeiro.CNPJ), "(R01) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", primeiro.CNPJ);
        Check(CNPJValido(primeiro.CNPJ_SH), "(R01) SOFTHOUSE: O CNPJ \"%s\" digitado é inválido!", primeiro.CNPJ_SH);
    }
    for (const auto& r : *FRegistroR01)
        Add(MontaLinha<TRegistroR01, TSemContexto>(*this, "R01", kR01, *r, {}, r->RegistroValido, r->InclusaoExclusao));
    // WriteRegistroR02 also sorts each R02 list, so it must run before the next loop walks those
    // lists to write R03. The R04 and R05 loops depend on each other in the same way.
    for (const auto& r01 : *FRegistroR01)
        WriteRegistroR02(*r01);
    for (const auto& r01 : *FRegistroR01)
        for (const auto& r02 : r01->RegistroR02())
            WriteRegistroR03(*r02, *r01);
    for (const auto& r01 : *FRegistroR01)
        WriteRegistroR04(*r01);
    for (const auto& r01 : *FRegistroR01)
        for (const auto& r04 : r01->RegistroR04())
            WriteRegistroR05(*r04, *r01);
    for (const auto& r01 : *FRegistroR01)
        WriteRegistroR06(*r01);
    // Runs after the R04 and R06 lists are sorted, because payments with equal keys keep the order
    // in which they are gathered from them.
    for (const auto& r01 : *FRegistroR01)
        WriteRegistroR07(*r01);
}

void TPAF_R::WriteRegistroR02(TRegistroR01& RegR01) {
    RegR01.RegistroR02().SortByKey(ChaveR02, MenorTexto);
    const TContextoR c{&RegR01};
    for (const auto& r : RegR01.RegistroR02())
        Add(MontaLinha<TRegistroR02, TContextoR>(*this, "R02", kR02, *r, c, r->RegistroValido));
}

void TPAF_R::WriteRegistroR03(TRegistroR02& RegR02, const TRegistroR01& RegR01) {
    RegR02.RegistroR03.SortByKey(ChaveR03, MenorTexto);
    const TContextoR c{&RegR01, RegR02.NUM_USU, RegR02.CRZ};
    for (const auto& r : RegR02.RegistroR03)
        Add(MontaLinha<TRegistroR03, TContextoR>(*this, "R03", kR03, *r, c, r->RegistroValido));
    // Adds the size of the whole list, so records with RegistroValido false count too. Two R02
    // with 3 and 4 R03 records bring the counter to 7.
    FRegistroR03Count += RegR02.RegistroR03.Count();
}

void TPAF_R::WriteRegistroR04(TRegistroR01& RegR01) {
    RegR01.RegistroR04().SortByKey(ChaveR04, MenorTexto);
    const TContextoR c{&RegR01};
    for (const auto& r : RegR01.RegistroR04())
        Add(MontaLinha<TRegistroR04, TContextoR>(*this, "R04", kR04, *r, c, r->RegistroValido));
}

void TPAF_R::WriteRegistroR05(TRegistroR04& RegR04, const TRegistroR01& RegR01) {
    RegR04.RegistroR05.SortByKey(ChaveR05, MenorInteiro);
    // Members are filled by position: the 0 holds the place of CRZ, which no R05 field reads, so
    // that COO and NUM_CONT land in their own members.
    const TContextoR c{&RegR01, RegR04.NUM_USU, 0, RegR04.COO, RegR04.NUM_CONT};
    for (const auto& r : RegR04.RegistroR05)
        Add(MontaLinha<TRegistroR05, TContextoR>(*this, "R05", kR05, *r, c, r->RegistroValido));
    FRegistroR05Count += RegR04.RegistroR05.Count();
}

void TPAF_R::WriteRegistroR06(TRegistroR01& RegR01) {
    RegR01.RegistroR06().SortByKey(ChaveR06, MenorTexto);
    const TContextoR c{&RegR01};
    for (const auto& r : RegR01.RegistroR06())
        Add(MontaLinha<TRegistroR06, TContextoR>(*this, "R06", kR06, *r, c, r->RegistroValido));
}

void TPAF_R::WriteRegistroR07(const TRegistroR01& RegR01) {
    // Only this temporary list is sorted, which lets payments of R04 and R06 mix by key while the
    // lists inside those records keep their order.
    TRegistroR07xList juntos;
    for (const auto& r04 : RegR01.RegistroR04())
        for (const auto& r07 : r04->RegistroR07)
            juntos.Add(*r07);
    for (const auto& r06 : RegR01.RegistroR06())
        for (const auto& r07 : r06->RegistroR07)
            juntos.Add(*r07);
    juntos.SortByKey(ChaveR07);
    for (TRegistroR07* r : juntos) {
        // This test reads TipoRegistroPai, whereas DadosPai reads RegistroPai; a payment marked
        // with another parent type writes no line.
        if (r->TipoRegistroPai != "R04" && r->TipoRegistroPai != "R06")
            continue;
        const TContextoR c{&RegR01, DadosPai(*r).first};
        Add(MontaLinha<TRegistroR07, TContextoR>(*this, "R07", kR07, *r, c, r->RegistroValido));
    }
}
