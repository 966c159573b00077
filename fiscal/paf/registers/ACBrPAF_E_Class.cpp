/*
 * Writes block E, the stock position, as fixed-width lines. E1 is both the establishment header
 * and the printer's identification, so it has a table of its own, and it supplies the CNPJ of the
 * E2 lines. E3 stands alone with its own printer data. WriteRegistroE2() raises the total that
 * WriteRegistroE9() reports, which fixes the order of those two.
 */
#include "fiscal/paf/registers/ACBrPAF_E_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LE1 = TLayout<TRegistroE1>;
// Two fields are marked, Alteracao and Validade, and WriteRegistroE1() passes both
// InclusaoExclusao and RegistroValido to MontaLinha.
constexpr LE1::TCampo kE1[] = {
    {3, 14, N, LE1::De<&TRegistroE1::CNPJ>},
    {17, 14, X, LE1::De<&TRegistroE1::IE>},
    {31, 14, X, LE1::De<&TRegistroE1::IM>},
    {45, 50, X, LE1::De<&TRegistroE1::RAZAOSOCIAL>, TMarca::Alteracao},
    {95, 20, X, LE1::De<&TRegistroE1::NUM_FAB>},
    {115, 1, X, LE1::De<&TRegistroE1::MF_ADICIONAL>},
    {116, 7, X, LE1::De<&TRegistroE1::TIPO_ECF>},
    {123, 20, X, LE1::De<&TRegistroE1::MARCA_ECF>},
    {143, 20, X, LE1::De<&TRegistroE1::MODELO_ECF>, TMarca::Validade},
    {163, 14, DT14, LE1::De<&TRegistroE1::DT_EST>},
};
static_assert(Contiguo<LE1::TCampo>(kE1, 176));

using LE2 = TLayout<TRegistroE2, TRegistroE1>;
// Sign and amount are separate columns: a stock of -2.5 gives "-" at 102 and 2.5 at 103, and a
// stock of zero gives "+".
constexpr LE2::TCampo kE2[] = {
    {3, 14, N, [](const TRegistroE2&, const TRegistroE1& e1) { return TValorCampo(e1.CNPJ); }},
    {17, 14, X, LE2::De<&TRegistroE2::COD_MERC>},
    {31, 7, X, LE2::De<&TRegistroE2::CEST>},
    {38, 8, X, LE2::De<&TRegistroE2::NCM>},
    {46, 50, X, LE2::De<&TRegistroE2::DESC_MERC>},
    {96, 6, X, LE2::De<&TRegistroE2::UN_MED>, TMarca::Validade},
    {102, 1, Bruto,
     [](const TRegistroE2& r, const TRegistroE1&) { return TValorCampo(r.QTDE_EST < Currency() ? "-" : "+"); }},
    {103, 9, V3,
     [](const TRegistroE2& r, const TRegistroE1&) {
         // The sign already has its column, so a negative value must not reach this one.
         return TValorCampo(r.QTDE_EST < Currency() ? -r.QTDE_EST : r.QTDE_EST);
     }},
};
static_assert(Contiguo<LE2::TCampo>(kE2, 111));

using LE3 = TLayout<TRegistroE3>;
// These values come from the E3 record and not from E1, which has fields of the same names, so the
// caller has to fill both.
constexpr LE3::TCampo kE3[] = {
    {3, 20, X, LE3::De<&TRegistroE3::NUM_FAB>},
    {23, 1, X, LE3::De<&TRegistroE3::MF_ADICIONAL>},
    {24, 7, X, LE3::De<&TRegistroE3::TIPO_ECF>},
    {31, 20, X, LE3::De<&TRegistroE3::MARCA_ECF>},
    {51, 20, X, LE3::De<&TRegistroE3::MODELO_ECF>, TMarca::Validade},
    {71, 14, DT14, LE3::De<&TRegistroE3::DT_EST>},
};
static_assert(Contiguo<LE3::TCampo>(kE3, 84));

// Goods codes are compared as text, so 10 comes ahead of 9 unless the shorter code is filled with
// zeros.
std::string ChaveE2(const TRegistroE2& r) {
    return r.COD_MERC;
}

} // namespace

TPAF_E::TPAF_E() {
    LimpaRegistros();
}

TPAF_E::~TPAF_E() = default;

void TPAF_E::LimpaRegistros() {
    FRegistroE1 = std::make_unique<TRegistroE1>();
    FRegistroE2 = std::make_unique<TRegistroE2List>();
    FRegistroE3 = std::make_unique<TRegistroE3>();
    FRegistroE9 = std::make_unique<TRegistroE9>();
}

void TPAF_E::WriteRegistroE1() {
    if (!FRegistroE1)
        return;
    VerificaX1(*this, "E1", "ESTABELECIMENTO", *FRegistroE1);
    Add(MontaLinha<TRegistroE1, TSemContexto>(*this, "E1", kE1, *FRegistroE1, {}, FRegistroE1->RegistroValido,
                                              FRegistroE1->InclusaoExclusao));
}

void TPAF_E::WriteRegistroE2() {
    if (!FRegistroE2 || !FRegistroE1 || FRegistroE2->Count() == 0)
        return;
    Check(CNPJValido(FRegistroE1->CNPJ), "(E2) ESTOQUE: O CNPJ \"%s\" digitado é inválido!", FRegistroE1->CNPJ);
    FRegistroE2->SortByKey(ChaveE2, MenorTexto);
    for (const auto& r : *FRegistroE2) {
        Add(MontaLinha<TRegistroE2, TRegistroE1>(*this, "E2", kE2, *r, *FRegistroE1, r->RegistroValido));
        ++FRegistroE9->TOT_REG;
    }
}

// Needs no E1, makes no CNPJ check and leaves TOT_REG as it is, so E9 counts the E2 lines alone.
void TPAF_E::WriteRegistroE3() {
    if (!FRegistroE3)
        return;
    Add(MontaLinha<TRegistroE3, TSemContexto>(*this, "E3", kE3, *FRegistroE3, {}, FRegistroE3->RegistroValido));
}

void TPAF_E::WriteRegistroE9() {
    if (!FRegistroE9 || !FRegistroE1)
        return;
    VerificaX1(*this, "E9", "TOTALIZAÇÃO", *FRegistroE1);
    Add(LinhaX9(*this, "E9", *FRegistroE1, *FRegistroE9));
}
