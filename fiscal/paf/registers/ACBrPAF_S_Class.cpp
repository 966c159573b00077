/*
 * Writes open table accounts as S2 lines and their items as S3 lines, both in fixed columns.
 * WriteRegistroS2 sorts the accounts, writes all their lines, and then walks the same sorted list
 * again for the items, so the S3 groups follow the order of the S2 lines.
 */
#include "fiscal/paf/registers/ACBrPAF_S_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LS2 = TLayout<TRegistroS2>;
constexpr LS2::TCampo kS2[] = {
    {3, 14, N, LS2::De<&TRegistroS2::CNPJ>},
    {17, 14, DT14, LS2::De<&TRegistroS2::DT_ABER>},
    {31, 13, X, LS2::De<&TRegistroS2::NUM_MESA>, TMarca::Validade},
    {44, 13, V2, LS2::De<&TRegistroS2::VL_TOT>},
    {57, 9, X, LS2::De<&TRegistroS2::COO_CM>},
    {66, 20, X, LS2::De<&TRegistroS2::NUM_FAB_CM>},
};
static_assert(Contiguo<LS2::TCampo>(kS2, 85));

using LS3 = TLayout<TRegistroS3, TRegistroS2>;
// The S2 record itself is the context: CNPJ and opening time come from the account, while NUM_MESA
// is the item's own copy and has to be filled on both. The text S3 takes columns 1 and 2, so
// fields start at 3.
constexpr LS3::TCampo kS3[] = {
    {3, 14, N, [](const TRegistroS3&, const TRegistroS2& s2) { return TValorCampo(s2.CNPJ); }},
    {17, 14, DT14, [](const TRegistroS3&, const TRegistroS2& s2) { return TValorCampo(s2.DT_ABER); }},
    {31, 13, X, LS3::De<&TRegistroS3::NUM_MESA>, TMarca::Validade},
    {44, 14, X, LS3::De<&TRegistroS3::COD_ITEM>},
    {58, 100, X, LS3::De<&TRegistroS3::DESC_ITEM>},
    {158, 7, Vd, [](const TRegistroS3& r, const TRegistroS2&) { return TValorCampo(r.QTDE_ITEM, r.QTDE_DECIMAL); }},
    {165, 3, X, LS3::De<&TRegistroS3::UNI_ITEM>},
    {168, 8, Vd, [](const TRegistroS3& r, const TRegistroS2&) { return TValorCampo(r.VL_UNIT, r.VL_DECIMAL); }},
    {176, 1, I, LS3::De<&TRegistroS3::QTDE_DECIMAL>},
    {177, 1, I, LS3::De<&TRegistroS3::VL_DECIMAL>},
};
static_assert(Contiguo<LS3::TCampo>(kS3, 177));

// Year first and seconds last, so text order is time order; nn stands for minutes because mm is
// the month.
std::string ChaveS2(const TRegistroS2& r) {
    return ChaveData(r.DT_ABER, "yyyymmddhhnnss");
}

} // namespace

TPAF_S::TPAF_S() {
    LimpaRegistros();
}

TPAF_S::~TPAF_S() = default;

void TPAF_S::LimpaRegistros() {
    FRegistroS2 = std::make_unique<TRegistroS2List>();
}

void TPAF_S::WriteRegistroS2() {
    if (!FRegistroS2)
        return;
    FRegistroS2->SortByKey(ChaveS2, MenorTexto);
    for (const auto& r : *FRegistroS2)
        Add(MontaLinha<TRegistroS2, TSemContexto>(*this, "S2", kS2, *r, {}, r->RegistroValido));
    for (const auto& r : *FRegistroS2)
        WriteRegistroS3(*r);
}

void TPAF_S::WriteRegistroS3(const TRegistroS2& RegS2) {
    for (const auto& r : RegS2.RegistroS3)
        Add(MontaLinha<TRegistroS3, TRegistroS2>(*this, "S3", kS3, *r, RegS2, r->RegistroValido));
}
