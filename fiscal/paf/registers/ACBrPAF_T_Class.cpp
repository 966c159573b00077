/*
 * Writes block T as an opening T1 line, one T2 line per ticket record and a closing T9 line. The
 * caller runs the three methods in that order: T2 and T9 lines take data from the T1 record, and
 * the T9 total is counted while T2 is written.
 */
#include "fiscal/paf/registers/ACBrPAF_T_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LT2 = TLayout<TRegistroT2, TRegistroT1>;
constexpr LT2::TCampo kT2[] = {
    {3, 14, N, [](const TRegistroT2&, const TRegistroT1& t1) { return TValorCampo(t1.CNPJ); }},
    {17, 8, D8, LT2::De<&TRegistroT2::DT_MOV>},
    {25, 10, X, LT2::De<&TRegistroT2::TP_DOCTO>, TMarca::Validade},
    {35, 2, X, LT2::De<&TRegistroT2::SERIE>},
    {37, 6, I, LT2::De<&TRegistroT2::NUM_BILH_I>},
    {43, 6, I, LT2::De<&TRegistroT2::NUM_BILH_F>},
    {49, 20, X, LT2::De<&TRegistroT2::NUM_ECF>},
    {69, 6, I, LT2::De<&TRegistroT2::CRZ>},
    {75, 4, X, LT2::De<&TRegistroT2::CFOP>},
    {79, 13, V2, LT2::De<&TRegistroT2::VL_CONT>},
    {92, 13, V2, LT2::De<&TRegistroT2::VL_BASECALC>},
    {105, 4, V2, LT2::De<&TRegistroT2::ALIQ>},
    {109, 13, V2, LT2::De<&TRegistroT2::VL_IMPOSTO>},
    {122, 13, V2, LT2::De<&TRegistroT2::VL_ISENTAS>},
    {135, 13, V2, LT2::De<&TRegistroT2::VL_OUTRAS>},
};
// 147 is the last column: VL_OUTRAS starts at 135 and is 13 wide, so 135 + 13 - 1.
static_assert(Contiguo<LT2::TCampo>(kT2, 147));

// The day leads, year first, so text order is date order. ALIQ is not part of the key, so records
// that differ only in tax rate get equal keys.
std::string ChaveT2(const TRegistroT2& r) {
    return ChaveData(r.DT_MOV, "yyyymmdd") + r.TP_DOCTO + r.SERIE + r.NUM_ECF;
}

} // namespace

TPAF_T::TPAF_T() {
    LimpaRegistros();
}

TPAF_T::~TPAF_T() = default;

void TPAF_T::LimpaRegistros() {
    FRegistroT1 = std::make_unique<TRegistroT1>();
    FRegistroT2 = std::make_unique<TRegistroT2List>();
    FRegistroT9 = std::make_unique<TRegistroT9>();
}

void TPAF_T::WriteRegistroT1() {
    if (!FRegistroT1)
        return;
    VerificaX1(*this, "T1", "ESTABELECIMENTO", *FRegistroT1);
    Add(LinhaX1(*this, "T1", *FRegistroT1, false));
}

void TPAF_T::WriteRegistroT2() {
    if (!FRegistroT2 || !FRegistroT1)
        return;
    FRegistroT2->SortByKey(ChaveT2, MenorTexto);
    for (const auto& r : *FRegistroT2) {
        Add(MontaLinha<TRegistroT2, TRegistroT1>(*this, "T2", kT2, *r, *FRegistroT1, r->RegistroValido));
        // Counts invalid records too, and adds to what is there: writing T2 twice without
        // LimpaRegistros doubles the total.
        ++FRegistroT9->TOT_REG;
    }
}

void TPAF_T::WriteRegistroT9() {
    if (!FRegistroT9 || !FRegistroT1)
        return;
    Add(LinhaX9(*this, "T9", *FRegistroT1, *FRegistroT9));
}
