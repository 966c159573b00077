/*
 * Writes three independent lists as F2, F3 and F4 lines, each list sorted by its own text key just
 * before its lines are built. There is no header record to supply a CNPJ, so the trips carry their
 * numbers themselves. The write methods share no counter or context, so the order of the calls
 * decides only the order of the lines.
 */
#include "fiscal/paf/registers/ACBrPAF_F_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/Format.h"

using namespace paf;

namespace {

using LF2 = TLayout<TRegistroF2>;
constexpr LF2::TCampo kF2[] = {
    {3, 14, N, LF2::De<&TRegistroF2::CNPJ_ORG>},
    {17, 14, N, LF2::De<&TRegistroF2::CNPJ_EMP>},
    {31, 20, N, LF2::De<&TRegistroF2::COD_LOCAL>},
    {51, 8, N, LF2::De<&TRegistroF2::ID_LINHA>},
    {59, 80, X, LF2::De<&TRegistroF2::DESC_LINHA>, TMarca::Validade},
    {139, 14, DT14, LF2::De<&TRegistroF2::DT_PART>},
    {153, 2, N, LF2::De<&TRegistroF2::COD_VIAGEM>},
};
static_assert(Contiguo<LF2::TCampo>(kF2, 154));

using LF3 = TLayout<TRegistroF3>;
// NUM_USU is a number, but its E column is given text through IntToStr, as the E column of kF4 is
// given the text COD_TSER.
constexpr LF3::TCampo kF3[] = {
    {3, 20, X, LF3::De<&TRegistroF3::NUM_FAB>},
    {23, 1, X, LF3::De<&TRegistroF3::MF_ADICIONAL>},
    {24, 20, X, LF3::De<&TRegistroF3::MODELO_ECF>},
    {44, 2, E, [](const TRegistroF3& r, const TSemContexto&) { return TValorCampo(IntToStr(r.NUM_USU)); },
     TMarca::Validade},
    {46, 6, I, LF3::De<&TRegistroF3::CCF>},
    {52, 6, I, LF3::De<&TRegistroF3::COO>},
    {58, 20, N, LF3::De<&TRegistroF3::COD_ORIG>},
    {78, 20, N, LF3::De<&TRegistroF3::COD_DEST>},
    {98, 14, V2, LF3::De<&TRegistroF3::VL_DOC>},
    {112, 1, X, LF3::De<&TRegistroF3::ST>},
    {113, 2, N, LF3::De<&TRegistroF3::COD_TSER>},
    {115, 2, I, LF3::De<&TRegistroF3::POLTRONA>},
};
static_assert(Contiguo<LF3::TCampo>(kF3, 116));

using LF4 = TLayout<TRegistroF4>;
constexpr LF4::TCampo kF4[] = {
    {3, 2, E, LF4::De<&TRegistroF4::COD_TSER>, TMarca::Validade},
    {5, 4, I, LF4::De<&TRegistroF4::QTDE_TOTAL>},
};
static_assert(Contiguo<LF4::TCampo>(kF4, 8));

// Orders the trips by company, then by place, line and departure. The widths 20 and 8 are those of
// the matching columns in kF2.
std::string ChaveF2(const TRegistroF2& r) {
    return r.CNPJ_EMP + ChaveTexto(r.COD_LOCAL, 20) + ChaveTexto(r.ID_LINHA, 8) +
           ChaveData(r.DT_PART, "yyyymmddhhnnss");
}

// Orders the tickets by printer, then by CCF and COO. Both numbers get the width 6 of their
// columns; a fixed width is what lets text order put 9 ahead of 10.
std::string ChaveF3(const TRegistroF3& r) {
    return r.NUM_FAB + ChaveInteiro(r.CCF, 6) + ChaveInteiro(r.COO, 6);
}

std::string ChaveF4(const TRegistroF4& r) {
    return r.COD_TSER;
}

} // namespace

TPAF_F::TPAF_F() {
    LimpaRegistros();
}

TPAF_F::~TPAF_F() = default;

void TPAF_F::LimpaRegistros() {
    FRegistroF2 = std::make_unique<TRegistroF2List>();
    FRegistroF3 = std::make_unique<TRegistroF3List>();
    FRegistroF4 = std::make_unique<TRegistroF4List>();
}

void TPAF_F::WriteRegistroF2() {
    // An empty list has to leave here, because Items(0) below needs a record.
    if (!FRegistroF2 || FRegistroF2->Count() == 0)
        return;
    FRegistroF2->SortByKey(ChaveF2, MenorTexto);
    // Taken after the sort, so this is the record with the lowest key and the first to be written.
    // Its two numbers are the ones checked before any F2 line is added.
    const TRegistroF2& primeiro = FRegistroF2->Items(0);
    Check(CNPJValido(primeiro.CNPJ_EMP), "(F2) MANIFESTO VIAGEM (CPNJ Empresa): O CNPJ \"%s\" digitado é inválido!",
          primeiro.CNPJ_EMP);
    Check(CNPJValido(primeiro.CNPJ_ORG), "(F2) MANIFESTO VIAGEM (CPNJ Órgão): O CNPJ \"%s\" digitado é inválido!",
          primeiro.CNPJ_ORG);
    for (const auto& r : *FRegistroF2)
        Add(MontaLinha<TRegistroF2, TSemContexto>(*this, "F2", kF2, *r, {}, r->RegistroValido));
}

void TPAF_F::WriteRegistroF3() {
    if (!FRegistroF3)
        return;
    FRegistroF3->SortByKey(ChaveF3, MenorTexto);
    for (const auto& r : *FRegistroF3)
        Add(MontaLinha<TRegistroF3, TSemContexto>(*this, "F3", kF3, *r, {}, r->RegistroValido));
}

void TPAF_F::WriteRegistroF4() {
    if (!FRegistroF4)
        return;
    FRegistroF4->SortByKey(ChaveF4, MenorTexto);
    for (const auto& r : *FRegistroF4)
        Add(MontaLinha<TRegistroF4, TSemContexto>(*this, "F4", kF4, *r, {}, r->RegistroValido));
}
