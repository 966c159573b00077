/*
 * Produces the M2 ticket lines: sorts the records in place by a composed text key, then lays each
 * one out by its column table and adds it to the buffer. The records are independent of one
 * another and no count is kept, so an empty list adds nothing and a repeated call adds the lines
 * again.
 */
#include "fiscal/paf/registers/ACBrPAF_M_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LM2 = TLayout<TRegistroM2>;
// Compared with the L2 table, this one has two six-column counters instead of three and a
// four-column ALIQ after VL_TARIFA, so DT_EMI starts 6 columns earlier and the line is 392 - 6 + 4
// = 390 long. Starts cannot be copied between the two tables.
constexpr LM2::TCampo kM2[] = {
    {3, 14, N, LM2::De<&TRegistroM2::CNPJ>},         {17, 14, X, LM2::De<&TRegistroM2::IE>},
    {31, 14, X, LM2::De<&TRegistroM2::IM>},          {45, 20, X, LM2::De<&TRegistroM2::NUM_FAB>},
    {65, 1, X, LM2::De<&TRegistroM2::MF_ADICIONAL>}, {66, 7, X, LM2::De<&TRegistroM2::TIPO_ECF>},
    {73, 20, X, LM2::De<&TRegistroM2::MARCA_ECF>},   {93, 20, X, LM2::De<&TRegistroM2::MODELO_ECF>},
    {113, 2, I, LM2::De<&TRegistroM2::NUM_USU>},     {115, 6, I, LM2::De<&TRegistroM2::CCF>},
    {121, 6, I, LM2::De<&TRegistroM2::COO>},         {127, 14, DT14, LM2::De<&TRegistroM2::DT_EMI>},
    {141, 2, N, LM2::De<&TRegistroM2::COD_MOD>},     {143, 2, N, LM2::De<&TRegistroM2::COD_CAT>},
    {145, 8, X, LM2::De<&TRegistroM2::ID_LINHA>},    {153, 20, X, LM2::De<&TRegistroM2::COD_ORIG>},
    {173, 20, X, LM2::De<&TRegistroM2::COD_DEST>},   {193, 2, N, LM2::De<&TRegistroM2::COD_TSER>},
    {195, 14, DT14, LM2::De<&TRegistroM2::DT_VIA>},  {209, 2, N, LM2::De<&TRegistroM2::TIP_VIA>},
    {211, 7, I, LM2::De<&TRegistroM2::POLTRONA>},    {218, 15, X, LM2::De<&TRegistroM2::PLATAFORMA>},
    {233, 2, N, LM2::De<&TRegistroM2::COD_DESC>},    {235, 8, V2, LM2::De<&TRegistroM2::VL_TARIFA>},
    {243, 4, V2, LM2::De<&TRegistroM2::ALIQ>},       {247, 8, V2, LM2::De<&TRegistroM2::VL_PEDAGIO>},
    {255, 8, V2, LM2::De<&TRegistroM2::VL_TAXA>},    {263, 8, V2, LM2::De<&TRegistroM2::VL_TOTAL>},
    {271, 2, N, LM2::De<&TRegistroM2::FORM_PAG>},    {273, 8, V2, LM2::De<&TRegistroM2::VL_PAGO>},
    {281, 50, X, LM2::De<&TRegistroM2::NOME_PAS>},   {331, 20, X, LM2::De<&TRegistroM2::NDOC_PAS>},
    {351, 10, X, LM2::De<&TRegistroM2::SAC>},        {361, 30, X, LM2::De<&TRegistroM2::AGENCIA>},
};
static_assert(Contiguo<LM2::TCampo>(kM2, 390));

// CCF ranks ahead of COO here, so COO decides only between tickets that agree in all the earlier
// parts. Moving or leaving out a part changes the output order.
std::string ChaveM2(const TRegistroM2& r) {
    return r.CNPJ + ChaveTexto(r.ID_LINHA, 8) + ChaveData(r.DT_VIA, "yyyymmddhhnnss") + ChaveTexto(r.NUM_FAB, 20) +
           ChaveInteiro(r.CCF, 6) + ChaveInteiro(r.COO, 6);
}

} // namespace

TPAF_M::TPAF_M() {
    LimpaRegistros();
}

TPAF_M::~TPAF_M() = default;

void TPAF_M::LimpaRegistros() {
    FRegistroM2 = std::make_unique<TRegistroM2List>();
}

void TPAF_M::WriteRegistroM2() {
    if (!FRegistroM2)
        return;
    FRegistroM2->SortByKey(ChaveM2, MenorTexto);
    for (const auto& r : *FRegistroM2)
        Add(MontaLinha<TRegistroM2, TSemContexto>(*this, "M2", kM2, *r, {}, true));
}
