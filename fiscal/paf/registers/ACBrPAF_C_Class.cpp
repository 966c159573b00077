/*
 * Writes block C as fixed-width lines, with C1 as header, the C2 supplies in sorted order and C9
 * as total. The C2 lines borrow the CNPJ of C1, and the status of a supply decides what their
 * printer, date and time columns show. C9 reports the count that WriteRegistroC2() builds up, so
 * it must be written after it.
 */
#include "fiscal/paf/registers/ACBrPAF_C_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

using namespace paf;

namespace {

// A supply with a fiscal document carries that document's printer, date and time.
bool Emitido(const TRegistroC2& r) {
    // An empty status is ruled out first, whatever the search would answer for an empty text.
    // EMITIDOCFN is found in the list and counts as issued; PENDENTE is not.
    return !r.STATUS_ABASTECIMENTO.empty() &&
           ContainsStr("|EMITIDOCFN|EMITIDOCFM|EMITIDOCFA|EMITIDOCFC|", r.STATUS_ABASTECIMENTO);
}

using LC2 = TLayout<TRegistroC2, TRegistroC1>;
constexpr LC2::TCampo kC2[] = {
    {3, 14, N, [](const TRegistroC2&, const TRegistroC1& c1) { return TValorCampo(c1.CNPJ); }},
    {17, 15, N, LC2::De<&TRegistroC2::ID_ABASTECIMENTO>},
    {32, 3, X, LC2::De<&TRegistroC2::TANQUE>},
    {35, 3, X, LC2::De<&TRegistroC2::BOMBA>},
    {38, 3, X, LC2::De<&TRegistroC2::BICO>},
    {41, 20, X, LC2::De<&TRegistroC2::COMBUSTIVEL>, TMarca::Validade},
    {61, 8, D8, LC2::De<&TRegistroC2::DATA_ABASTECIMENTO>},
    {69, 6, T6, LC2::De<&TRegistroC2::HORA_ABASTECIMENTO>},
    {75, 15, V2, LC2::De<&TRegistroC2::ENCERRANTE_INICIAL>},
    {90, 15, V2, LC2::De<&TRegistroC2::ENCERRANTE_FINAL>},
    {105, 10, X, LC2::De<&TRegistroC2::STATUS_ABASTECIMENTO>},
    {115, 20, X,
     [](const TRegistroC2& r, const TRegistroC1&) { return TValorCampo(Emitido(r) ? r.NRO_SERIE_ECF : ""); }},
    {135, 8, D8,
     [](const TRegistroC2& r, const TRegistroC1&) {
         // Both branches build a TValorCampo so that the conditional has one type for a date and
         // for a text. The zeros fill the eight columns of the date.
         return Emitido(r) ? TValorCampo(r.DATA) : TValorCampo("00000000");
     }},
    {143, 6, T6,
     [](const TRegistroC2& r, const TRegistroC1&) { return Emitido(r) ? TValorCampo(r.HORA) : TValorCampo("000000"); }},
    {149, 9, I, LC2::De<&TRegistroC2::COO>},
    {158, 6, I, LC2::De<&TRegistroC2::NRO_NOTA_FISCAL>},
    {164, 10, V3, LC2::De<&TRegistroC2::VOLUME>},
};
// The last field starts at 164 and is 10 wide: 164 + 10 - 1 = 173. A changed width must be carried
// into the later start columns and into this figure.
static_assert(Contiguo<LC2::TCampo>(kC2, 173));

// Pump, nozzle, then the opening reading in hundredths (fractions cut off) in 15 digits.
std::string ChaveC2(const TRegistroC2& r) {
    // An opening reading of 1234.5678 has the raw value 12345678, is cut to 123456 and goes in as
    // 000000000123456. The leading zeros make text order agree with number order.
    return r.BOMBA + r.BICO + PadLeft(IntToStr(r.ENCERRANTE_INICIAL.Raw() / 100), 15, U'0');
}

} // namespace

TPAF_C::TPAF_C() {
    LimpaRegistros();
}

TPAF_C::~TPAF_C() = default;

void TPAF_C::LimpaRegistros() {
    FRegistroC1 = std::make_unique<TRegistroC1>();
    FRegistroC2 = std::make_unique<TRegistroC2List>();
    FRegistroC9 = std::make_unique<TRegistroC9>();
}

void TPAF_C::WriteRegistroC1() {
    if (!FRegistroC1)
        return;
    VerificaX1(*this, "C1", "ESTABELECIMENTO", *FRegistroC1);
    Add(LinhaX1(*this, "C1", *FRegistroC1));
}

void TPAF_C::WriteRegistroC2() {
    if (!FRegistroC2 || !FRegistroC1 || FRegistroC2->Count() == 0)
        return;
    Check(CNPJValido(FRegistroC1->CNPJ),
          "(C2) CONTROLE DE ABASTECIMENTO E ENCERRANTE: O CNPJ \"%s\" digitado é inválido!", FRegistroC1->CNPJ);
    FRegistroC2->SortByKey(ChaveC2, MenorTexto);
    for (const auto& r : *FRegistroC2) {
        Add(MontaLinha<TRegistroC2, TRegistroC1>(*this, "C2", kC2, *r, *FRegistroC1, r->RegistroValido));
        ++FRegistroC9->TOT_REG;
    }
}

void TPAF_C::WriteRegistroC9() {
    if (!FRegistroC9 || !FRegistroC1)
        return;
    VerificaX1(*this, "C9", "TOTALIZAÇÃO", *FRegistroC1);
    Add(LinhaX9(*this, "C9", *FRegistroC1, *FRegistroC9));
}
