/*
 * Writes block D as fixed-width lines. The header D1 gives its CNPJ to the D2 and D9 lines, and a
 * D2 gives its DAV number to its D3 lines. WriteRegistroD2() drives the nested records itself by
 * calling WriteRegistroD3() and WriteRegistroD4() for each DAV. The counters rise as lines are
 * added, so WriteRegistroD9() has to follow.
 */
#include "fiscal/paf/registers/ACBrPAF_D_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

using LD2 = TLayout<TRegistroD2, TRegistroD1>;
constexpr LD2::TCampo kD2[] = {
    {3, 14, N, [](const TRegistroD2&, const TRegistroD1& d1) { return TValorCampo(d1.CNPJ); }},
    {17, 20, X, LD2::De<&TRegistroD2::NUM_FAB>},
    {37, 1, X, LD2::De<&TRegistroD2::MF_ADICIONAL>},
    {38, 7, X, LD2::De<&TRegistroD2::TIPO_ECF>},
    {45, 20, X, LD2::De<&TRegistroD2::MARCA_ECF>},
    {65, 20, X, LD2::De<&TRegistroD2::MODELO_ECF>, TMarca::Validade},
    {85, 9, N, LD2::De<&TRegistroD2::COO>},
    {94, 13, X, LD2::De<&TRegistroD2::NUM_DAV>},
    {107, 8, D8, LD2::De<&TRegistroD2::DT_DAV>},
    {115, 30, X, LD2::De<&TRegistroD2::TIT_DAV>},
    {145, 8, V2, LD2::De<&TRegistroD2::VLT_DAV>},
    {153, 9, N, LD2::De<&TRegistroD2::COO_DFV>},
    {162, 3, N, LD2::De<&TRegistroD2::NUMERO_ECF>},
    {165, 40, X, LD2::De<&TRegistroD2::NOME_CLIENTE>},
    {205, 14, N, LD2::De<&TRegistroD2::CPF_CNPJ>},
};
static_assert(Contiguo<LD2::TCampo>(kD2, 218));

using LD3 = TLayout<TRegistroD3, TRegistroD2>;
// The context here is the owning D2, so an item needs no DAV number of its own. The two Vd columns
// format quantity and unit price with the decimals stored in the item, and columns 195 and 196
// write those decimals.
constexpr LD3::TCampo kD3[] = {
    {3, 13, X, [](const TRegistroD3&, const TRegistroD2& d2) { return TValorCampo(d2.NUM_DAV); }},
    {16, 8, D8, LD3::De<&TRegistroD3::DT_INCLUSAO>},
    {24, 3, I, LD3::De<&TRegistroD3::NUM_ITEM>},
    {27, 14, X, LD3::De<&TRegistroD3::COD_ITEM>},
    {41, 100, X, LD3::De<&TRegistroD3::DESC_ITEM>, TMarca::Validade},
    {141, 7, Vd, [](const TRegistroD3& r, const TRegistroD2&) { return TValorCampo(r.QTDE_ITEM, r.DEC_QTDE_ITEM); }},
    {148, 3, X, LD3::De<&TRegistroD3::UNI_ITEM>},
    {151, 8, Vd, [](const TRegistroD3& r, const TRegistroD2&) { return TValorCampo(r.VL_UNIT, r.DEC_VL_UNIT); }},
    {159, 8, V2, LD3::De<&TRegistroD3::VL_DESCTO>},
    {167, 8, V2, LD3::De<&TRegistroD3::VL_ACRES>},
    {175, 14, V2, LD3::De<&TRegistroD3::VL_TOTAL>},
    {189, 1, X, LD3::De<&TRegistroD3::SIT_TRIB>},
    {190, 4, V2, LD3::De<&TRegistroD3::ALIQ>},
    {194, 1, Bruto, LD3::De<&TRegistroD3::IND_CANC>},
    {195, 1, I, LD3::De<&TRegistroD3::DEC_QTDE_ITEM>},
    {196, 1, I, LD3::De<&TRegistroD3::DEC_VL_UNIT>},
};
static_assert(Contiguo<LD3::TCampo>(kD3, 196));

using LD4 = TLayout<TRegistroD4>;
// The columns from COD_ITEM to DEC_VL_UNIT are those of kD3 moved by 3: the date and time take 14
// columns instead of 8, and the 3 of the item number are gone. A change to the shared item fields
// has to be made in both tables.
constexpr LD4::TCampo kD4[] = {
    {3, 13, X, LD4::De<&TRegistroD4::NUM_DAV>},
    {16, 14, DT14, LD4::De<&TRegistroD4::DT_ALT>},
    {30, 14, X, LD4::De<&TRegistroD4::COD_ITEM>},
    {44, 100, X, LD4::De<&TRegistroD4::DESC_ITEM>, TMarca::Validade},
    {144, 7, Vd, [](const TRegistroD4& r, const TSemContexto&) { return TValorCampo(r.QTDE_ITEM, r.DEC_QTDE_ITEM); }},
    {151, 3, X, LD4::De<&TRegistroD4::UNI_ITEM>},
    {154, 8, Vd, [](const TRegistroD4& r, const TSemContexto&) { return TValorCampo(r.VL_UNIT, r.DEC_VL_UNIT); }},
    {162, 8, V2, LD4::De<&TRegistroD4::VL_DESCTO>},
    {170, 8, V2, LD4::De<&TRegistroD4::VL_ACRES>},
    {178, 14, V2, LD4::De<&TRegistroD4::VL_TOTAL>},
    {192, 1, X, LD4::De<&TRegistroD4::SIT_TRIB>},
    {193, 4, V2, LD4::De<&TRegistroD4::ALIQ>},
    {197, 1, Bruto, LD4::De<&TRegistroD4::IND_CANC>},
    {198, 1, I, LD4::De<&TRegistroD4::DEC_QTDE_ITEM>},
    {199, 1, I, LD4::De<&TRegistroD4::DEC_VL_UNIT>},
    {200, 1, X, LD4::De<&TRegistroD4::TIP_ALT>},
};
static_assert(Contiguo<LD4::TCampo>(kD4, 200));

using LD9 = TLayout<TRegistroD9, TRegistroD1>;
// Blocks B, C and E close with LinhaX9; D9 writes two counters and so has a table of its own.
constexpr LD9::TCampo kD9[] = {
    {3, 14, N, [](const TRegistroD9&, const TRegistroD1& d1) { return TValorCampo(d1.CNPJ); }},
    {17, 14, X, [](const TRegistroD9&, const TRegistroD1& d1) { return TValorCampo(d1.IE); }},
    {31, 6, I, LD9::De<&TRegistroD9::TOT_REG_D2>},
    {37, 6, I, LD9::De<&TRegistroD9::TOT_REG_D3>},
};
static_assert(Contiguo<LD9::TCampo>(kD9, 42));

// The key is a number, so DAV 10 comes after DAV 9, which plain text order would reverse.
int64_t ChaveD2(const TRegistroD2& r) {
    return InteiroDe(r.NUM_DAV);
}

int64_t ChaveD3(const TRegistroD3& r) {
    return r.NUM_ITEM;
}

// Changes to the same DAV come out in the order of their date and time, down to the second. In the
// pattern mm is the month and nn the minutes.
std::string ChaveD4(const TRegistroD4& r) {
    return ChaveTexto(r.NUM_DAV, 13) + ChaveData(r.DT_ALT, "yyyymmddhhnnss");
}

} // namespace

TPAF_D::TPAF_D() {
    LimpaRegistros();
}

TPAF_D::~TPAF_D() = default;

void TPAF_D::LimpaRegistros() {
    FRegistroD1 = std::make_unique<TRegistroD1>();
    FRegistroD2 = std::make_unique<TRegistroD2List>();
    FRegistroD9 = std::make_unique<TRegistroD9>();
}

void TPAF_D::WriteRegistroD1() {
    if (!FRegistroD1)
        return;
    VerificaX1(*this, "D1", "ESTABELECIMENTO", *FRegistroD1);
    Add(LinhaX1(*this, "D1", *FRegistroD1));
}

void TPAF_D::WriteRegistroD2() {
    if (!FRegistroD2 || !FRegistroD1 || FRegistroD2->Count() == 0)
        return;
    Check(CNPJValido(FRegistroD1->CNPJ), "(D2) DAV EMITIDOS: O CNPJ \"%s\" digitado é inválido!", FRegistroD1->CNPJ);
    FRegistroD2->SortByKey(ChaveD2, MenorInteiro);
    for (const auto& r : *FRegistroD2) {
        Add(MontaLinha<TRegistroD2, TRegistroD1>(*this, "D2", kD2, *r, *FRegistroD1, r->RegistroValido));
        ++FRegistroD9->TOT_REG_D2;
        // With 2 DAVs of 3 items each the counters end at TOT_REG_D2 = 2, TOT_REG_D3 = 6 and
        // TOT_REG = 8.
        ++FRegistroD9->TOT_REG;
    }
    // Separate passes keep the lines grouped by type; a single pass would mix D3 and D4 lines. The
    // list is already sorted, so the DAVs come in the same order in each pass.
    for (const auto& r : *FRegistroD2)
        WriteRegistroD3(*r);
    for (const auto& r : *FRegistroD2)
        WriteRegistroD4(*r);
}

// Raises the counters itself, so a direct call in addition to WriteRegistroD2() counts the items
// twice.
void TPAF_D::WriteRegistroD3(TRegistroD2& RegD2) {
    RegD2.RegistroD3.SortByKey(ChaveD3, MenorInteiro);
    for (const auto& r : RegD2.RegistroD3) {
        Add(MontaLinha<TRegistroD3, TRegistroD2>(*this, "D3", kD3, *r, RegD2, r->RegistroValido));
        ++FRegistroD9->TOT_REG_D3;
        ++FRegistroD9->TOT_REG;
    }
}

// RegD2 only supplies the list, since the change holds its own DAV number. D4 lines enter no
// counter.
void TPAF_D::WriteRegistroD4(TRegistroD2& RegD2) {
    RegD2.RegistroD4.SortByKey(ChaveD4, MenorTexto);
    for (const auto& r : RegD2.RegistroD4)
        Add(MontaLinha<TRegistroD4, TSemContexto>(*this, "D4", kD4, *r, {}, r->RegistroValido));
}

void TPAF_D::WriteRegistroD9() {
    if (!FRegistroD9 || !FRegistroD1)
        return;
    VerificaX1(*this, "D9", "TOTALIZAÇÃO", *FRegistroD1);
    // TRegistroD9 has no validity flag and kD9 no marked field, so true is passed.
    Add(MontaLinha<TRegistroD9, TRegistroD1>(*this, "D9", kD9, *FRegistroD9, *FRegistroD1, true));
}
