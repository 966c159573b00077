/*
 * Turns the H records held in memory into fixed-width text lines, with one column table per record
 * kind giving the start, width, format and source of each field. The caller fills the records and
 * then calls the write methods; H9 must come after H2, because each H2 line raises the TOT_REG
 * that H9 reports. The H1 record is shared: H9 takes CNPJ, IE and IM from it, and H2 writes
 * nothing without it.
 */
#include "fiscal/paf/registers/ACBrPAF_H_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/StrUtils.h"

using namespace paf;

namespace {

using LH1 = TLayout<TRegistroH1>;
// Columns count from 1 and the record type takes 1 and 2, so the first field starts at 3. The last
// one starts at 143 and is 20 wide, which gives the end 143 + 20 - 1 = 162 asserted below.
constexpr LH1::TCampo kH1[] = {
    {3, 14, N, [](const TRegistroH1& r, const TSemContexto&) { return TValorCampo(OnlyDigits(r.CNPJ)); }},
    {17, 14, X, LH1::De<&TRegistroH1::IE>},
    {31, 14, X, LH1::De<&TRegistroH1::IM>},
    {45, 50, X, LH1::De<&TRegistroH1::RAZAOSOCIAL>, TMarca::Alteracao},
    {95, 20, X, LH1::De<&TRegistroH1::NUM_FAB>},
    {115, 1, X, LH1::De<&TRegistroH1::MF_ADICIONAL>},
    {116, 7, X, LH1::De<&TRegistroH1::TIPO_ECF>},
    {123, 20, X, LH1::De<&TRegistroH1::MARCA_ECF>},
    {143, 20, X, LH1::De<&TRegistroH1::MODELO_ECF>, TMarca::Validade},
};
static_assert(Contiguo<LH1::TCampo>(kH1, 162));

using LH2 = TLayout<TRegistroH2>;
constexpr LH2::TCampo kH2[] = {
    {3, 14, N, [](const TRegistroH2& r, const TSemContexto&) { return TValorCampo(OnlyDigits(r.CNPJ_CRED_CARTAO)); }},
    {17, 20, X, LH2::De<&TRegistroH2::NUM_FAB>},
    {37, 1, X, LH2::De<&TRegistroH2::MF_ADICIONAL>},
    {38, 7, X, LH2::De<&TRegistroH2::TIPO_ECF>},
    {45, 20, X, LH2::De<&TRegistroH2::MARCA_ECF>},
    {65, 20, X, LH2::De<&TRegistroH2::MODELO_ECF>, TMarca::Validade},
    {85, 9, I, LH2::De<&TRegistroH2::COO>},
    {94, 9, I, LH2::De<&TRegistroH2::CCF>},
    {103, 13, V2, LH2::De<&TRegistroH2::VLR_TROCO>},
    {116, 8, D8, LH2::De<&TRegistroH2::DT_TROCO>},
    {124, 14, N, [](const TRegistroH2& r, const TSemContexto&) { return TValorCampo(OnlyDigits(r.CPF)); }},
    {138, 7, I, LH2::De<&TRegistroH2::Titulo>},
    {145, 14, N, [](const TRegistroH2& r, const TSemContexto&) { return TValorCampo(OnlyDigits(r.CNPJ)); }},
};
static_assert(Contiguo<LH2::TCampo>(kH2, 158));

using LH9 = TLayout<TRegistroH9, TRegistroH1>;
// The second template argument makes the H1 record the context of the field functions, so the
// total line repeats the establishment data without a copy in TRegistroH9.
constexpr LH9::TCampo kH9[] = {
    {3, 14, N, [](const TRegistroH9&, const TRegistroH1& h1) { return TValorCampo(OnlyDigits(h1.CNPJ)); }},
    {17, 14, X, [](const TRegistroH9&, const TRegistroH1& h1) { return TValorCampo(h1.IE); }},
    {31, 14, X, [](const TRegistroH9&, const TRegistroH1& h1) { return TValorCampo(h1.IM); }},
    {45, 6, I, LH9::De<&TRegistroH9::TOT_REG>},
};
static_assert(Contiguo<LH9::TCampo>(kH9, 50));

// A numeric key puts COO 9 before 10; a text key would reverse them.
int64_t ChaveH2(const TRegistroH2& r) {
    return r.COO;
}

} // namespace

TPAF_H::TPAF_H() {
    LimpaRegistros();
}

TPAF_H::~TPAF_H() = default;

// References obtained earlier from the accessors dangle after this call, as the objects behind
// them are replaced.
void TPAF_H::LimpaRegistros() {
    FRegistroH1 = std::make_unique<TRegistroH1>();
    FRegistroH2 = std::make_unique<TRegistroH2List>();
    FRegistroH9 = std::make_unique<TRegistroH9>();
}

void TPAF_H::WriteRegistroH1() {
    if (!FRegistroH1)
        return;
    VerificaX1(*this, "H1", "ESTABELECIMENTO", *FRegistroH1);
    Add(MontaLinha<TRegistroH1, TSemContexto>(*this, "H1", kH1, *FRegistroH1, {}, FRegistroH1->RegistroValido,
                                              FRegistroH1->InclusaoExclusao));
}

void TPAF_H::WriteRegistroH2() {
    if (!FRegistroH2 || !FRegistroH1 || FRegistroH2->Count() == 0)
        return;
    FRegistroH2->SortByKey(ChaveH2, MenorInteiro);
    Check(CNPJValido(FRegistroH1->CNPJ), "(H2) ESTOQUE: O CNPJ \"%s\" digitado é inválido!", FRegistroH1->CNPJ);
    // An empty list has already returned, so Items(0) exists; after the sort it is the record with
    // the lowest COO.
    Check(CNPJValido(FRegistroH2->Items(0).CNPJ), "(H2) RECEBEDORA DA DOAÇÃO: O CNPJ \"%s\" digitado é inválido!",
          FRegistroH2->Items(0).CNPJ);
    for (const auto& r : *FRegistroH2) {
        Add(MontaLinha<TRegistroH2, TSemContexto>(*this, "H2", kH2, *r, {}, r->RegistroValido));
        // Counts on from the present value: three records written twice without LimpaRegistros
        // give 6.
        ++FRegistroH9->TOT_REG;
    }
}

void TPAF_H::WriteRegistroH9() {
    if (!FRegistroH9 || !FRegistroH1)
        return;
    VerificaX1(*this, "H9", "TOTALIZAÇÃO", *FRegistroH1);
    Add(MontaLinha<TRegistroH9, TRegistroH1>(*this, "H9", kH9, *FRegistroH9, *FRegistroH1, true));
}
