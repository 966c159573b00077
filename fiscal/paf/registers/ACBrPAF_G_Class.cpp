/*
 * Writes the toll totals as G2 lines, sorted by day. The caller fills RegistroG2() and then calls
 * WriteRegistroG2(), which adds a line for each record. No context record, CNPJ check or counter
 * takes part.
 */
#include "fiscal/paf/registers/ACBrPAF_G_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LG2 = TLayout<TRegistroG2>;
// The ten amounts by category take 9 columns each from 119 on, so the day's total starts at 119 +
// 10 * 9 = 209. A new category would shift the fields after it and the end column 474.
constexpr LG2::TCampo kG2[] = {
    {3, 14, N, LG2::De<&TRegistroG2::CNPJ>},
    {17, 20, X, LG2::De<&TRegistroG2::NUM_FAB>},
    {37, 1, X, LG2::De<&TRegistroG2::MF_ADICIONAL>},
    {38, 7, X, LG2::De<&TRegistroG2::TIPO_ECF>},
    {45, 20, X, LG2::De<&TRegistroG2::MARCA_ECF>},
    {65, 20, X, LG2::De<&TRegistroG2::MODELO_ECF>},
    {85, 2, I, LG2::De<&TRegistroG2::NUM_CAB>},
    {87, 8, D8, LG2::De<&TRegistroG2::DT>},
    {95, 6, I, LG2::De<&TRegistroG2::COO_INI>},
    {101, 6, I, LG2::De<&TRegistroG2::COO_FIN>},
    {107, 6, I, LG2::De<&TRegistroG2::CCF_INI>},
    {113, 6, I, LG2::De<&TRegistroG2::CCF_FIN>},
    {119, 9, V2, LG2::De<&TRegistroG2::VL_2EIX_SIMPLES>},
    {128, 9, V2, LG2::De<&TRegistroG2::VL_2EIX_SIMPLES_MOTO>},
    {137, 9, V2, LG2::De<&TRegistroG2::VL_2EIX_DUPLA>},
    {146, 9, V2, LG2::De<&TRegistroG2::VL_3EIX_SIMPLES>},
    {155, 9, V2, LG2::De<&TRegistroG2::VL_3EIX_DUPLA>},
    {164, 9, V2, LG2::De<&TRegistroG2::VL_4EIX_SIMPLES>},
    {173, 9, V2, LG2::De<&TRegistroG2::VL_4EIX_DUPLA>},
    {182, 9, V2, LG2::De<&TRegistroG2::VL_5EIX_DUPLA>},
    {191, 9, V2, LG2::De<&TRegistroG2::VL_6EIX_DUPLA>},
    {200, 9, V2, LG2::De<&TRegistroG2::VL_OUTROS>},
    {209, 10, V2, LG2::De<&TRegistroG2::VL_TOTAL_DIA>},
    {219, 6, I, LG2::De<&TRegistroG2::QTDE_VEIC_ISENTO>},
    {225, 250, X, LG2::De<&TRegistroG2::LOCALIZACAO>},
};
static_assert(Contiguo<LG2::TCampo>(kG2, 474));

// The day is the whole key, so two booths on the same day have equal keys and their order is left
// to SortByKey.
std::string ChaveG2(const TRegistroG2& r) {
    return ChaveData(r.DT, "yyyymmdd");
}

} // namespace

TPAF_G::TPAF_G() {
    LimpaRegistros();
}

TPAF_G::~TPAF_G() = default;

void TPAF_G::LimpaRegistros() {
    FRegistroG2 = std::make_unique<TRegistroG2List>();
}

void TPAF_G::WriteRegistroG2() {
    if (!FRegistroG2)
        return;
    FRegistroG2->SortByKey(ChaveG2, MenorTexto);
    // TRegistroG2 has no validity flag and kG2 no marked field, so true is passed.
    for (const auto& r : *FRegistroG2)
        Add(MontaLinha<TRegistroG2, TSemContexto>(*this, "G2", kG2, *r, {}, true));
}
