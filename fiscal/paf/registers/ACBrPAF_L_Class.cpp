/*
 * Sorts the passenger tickets and writes one fixed-width line for each, without a header or total
 * record. WriteRegistroL2 orders the caller's list in place by a text key and then passes each
 * record through the column table, so the list stays sorted after the call. A ticket carries its
 * own establishment and printer data, which is why no second record is needed as context.
 */
#include "fiscal/paf/registers/ACBrPAF_L_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LL2 = TLayout<TRegistroL2>;
// Two fields share each source line, read left to right: IE starts at 17 because CNPJ takes
// columns 3 to 16.
constexpr LL2::TCampo kL2[] = {
    {3, 14, N, LL2::De<&TRegistroL2::CNPJ>},         {17, 14, X, LL2::De<&TRegistroL2::IE>},
    {31, 14, X, LL2::De<&TRegistroL2::IM>},          {45, 20, X, LL2::De<&TRegistroL2::NUM_FAB>},
    {65, 1, X, LL2::De<&TRegistroL2::MF_ADICIONAL>}, {66, 7, X, LL2::De<&TRegistroL2::TIPO_ECF>},
    {73, 20, X, LL2::De<&TRegistroL2::MARCA_ECF>},   {93, 20, X, LL2::De<&TRegistroL2::MODELO_ECF>},
    {113, 2, I, LL2::De<&TRegistroL2::NUM_USU>},     {115, 6, I, LL2::De<&TRegistroL2::COO>},
    {121, 6, I, LL2::De<&TRegistroL2::GNF>},         {127, 6, I, LL2::De<&TRegistroL2::GRG>},
    {133, 14, DT14, LL2::De<&TRegistroL2::DT_EMI>},  {147, 2, N, LL2::De<&TRegistroL2::COD_MOD>},
    {149, 2, N, LL2::De<&TRegistroL2::COD_CAT>},     {151, 8, X, LL2::De<&TRegistroL2::ID_LINHA>},
    {159, 20, X, LL2::De<&TRegistroL2::COD_ORIG>},   {179, 20, X, LL2::De<&TRegistroL2::COD_DEST>},
    {199, 2, N, LL2::De<&TRegistroL2::COD_TSER>},    {201, 14, DT14, LL2::De<&TRegistroL2::DT_VIA>},
    {215, 2, N, LL2::De<&TRegistroL2::TIP_VIA>},     {217, 7, I, LL2::De<&TRegistroL2::POLTRONA>},
    {224, 15, X, LL2::De<&TRegistroL2::PLATAFORMA>}, {239, 2, N, LL2::De<&TRegistroL2::COD_DESC>},
    {241, 8, V2, LL2::De<&TRegistroL2::VL_TARIFA>},  {249, 8, V2, LL2::De<&TRegistroL2::VL_PEDAGIO>},
    {257, 8, V2, LL2::De<&TRegistroL2::VL_TAXA>},    {265, 8, V2, LL2::De<&TRegistroL2::VL_TOTAL>},
    {273, 2, N, LL2::De<&TRegistroL2::FORM_PAG>},    {275, 8, V2, LL2::De<&TRegistroL2::VL_PAGO>},
    {283, 50, X, LL2::De<&TRegistroL2::NOME_PAS>},   {333, 20, X, LL2::De<&TRegistroL2::NDOC_PAS>},
    {353, 10, X, LL2::De<&TRegistroL2::SAC>},        {363, 30, X, LL2::De<&TRegistroL2::AGENCIA>},
};
static_assert(Contiguo<LL2::TCampo>(kL2, 392));

// One text comparison orders the tickets by CNPJ, ID_LINHA, DT_VIA, NUM_FAB and then the counters.
// The widths 8, 20 and 6 equal those columns in kL2, and the date format runs from year down to
// second so that text order is time order.
std::string ChaveL2(const TRegistroL2& r) {
    return r.CNPJ + ChaveTexto(r.ID_LINHA, 8) + ChaveData(r.DT_VIA, "yyyymmddhhnnss") + ChaveTexto(r.NUM_FAB, 20) +
           ChaveInteiro(r.GNF, 6) + ChaveInteiro(r.GRG, 6) + ChaveInteiro(r.COO, 6);
}

} // namespace

TPAF_L::TPAF_L() {
    LimpaRegistros();
}

TPAF_L::~TPAF_L() = default;

void TPAF_L::LimpaRegistros() {
    FRegistroL2 = std::make_unique<TRegistroL2List>();
}

void TPAF_L::WriteRegistroL2() {
    if (!FRegistroL2)
        return;
    FRegistroL2->SortByKey(ChaveL2, MenorTexto);
    for (const auto& r : *FRegistroL2)
        Add(MontaLinha<TRegistroL2, TSemContexto>(*this, "L2", kL2, *r, {}, true));
}
