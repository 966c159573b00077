/*
 * Sorts the A2 records and adds one fixed-width text line for each, laid out by a column table.
 * The caller fills the list through RegistroA2() before it calls WriteRegistroA2().
 */
#include "fiscal/paf/registers/ACBrPAF_A_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LA2 = TLayout<TRegistroA2>;
constexpr LA2::TCampo kA2[] = {
    {3, 8, D8, LA2::De<&TRegistroA2::DT>},
    {11, 25, X, LA2::De<&TRegistroA2::MEIO_PGTO>, TMarca::Validade},
    {36, 1, X, LA2::De<&TRegistroA2::TIPO_DOC>},
    {37, 12, V2, LA2::De<&TRegistroA2::VL>},
};
static_assert(Contiguo<LA2::TCampo>(kA2, 48));

// The year comes first in the date, so text order is date order: 2 January 2024 gives 20240102,
// ahead of 20240110.
std::string ChaveA2(const TRegistroA2& r) {
    return ChaveData(r.DT, "yyyymmdd") + ChaveTexto(r.MEIO_PGTO, 25) + ChaveTexto(r.TIPO_DOC, 1);
}

} // namespace

TPAF_A::TPAF_A() {
    LimpaRegistros();
}

TPAF_A::~TPAF_A() = default;

void TPAF_A::LimpaRegistros() {
    FRegistroA2 = std::make_unique<TRegistroA2List>();
}

void TPAF_A::WriteRegistroA2() {
    if (!FRegistroA2)
        return;
    FRegistroA2->SortByKey(ChaveA2, MenorTexto);
    for (const auto& r : *FRegistroA2)
        Add(MontaLinha<TRegistroA2, TSemContexto>(*this, "A2", kA2, *r, {}, r->RegistroValido));
}
