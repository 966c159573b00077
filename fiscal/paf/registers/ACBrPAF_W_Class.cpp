/*
 * Turns the W records into the lines of the W file and adds them to the inherited buffer.
 * WriteRegistroW1 drives the run: user, software house, program, one line for each W4 record, then
 * the total. A bad registration number is only reported to the OnError handler, and the line is
 * still added unless that handler throws. W4 raises the counter that W9 prints, so their order
 * matters.
 */
#include "fiscal/paf/registers/ACBrPAF_W_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/Accents.h"

using namespace paf;

namespace {

const std::string kUsuario = "IDENTIFICAÇÃO DO USUÁRIO DO PAF-ECF";
const std::string kDesenvolvedora = "IDENTIFICAÇÃO DA EMPRESA DESENVOLVEDORA DO PAF-ECF";
const std::string kTotalizacao = "TOTALIZAÇÃO";

using LW4 = TLayout<TRegistroW4>;
// Accents go before the uppercase step because MaiusculaAZ changes only a to z: "ção" becomes
// "cao" and then "CAO".
constexpr LW4::TCampo kW4[] = {
    {3, 20, X,
     [](const TRegistroW4& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(StripAccents(r.ORIGEMDARE))); }},
    {23, 1, X, [](const TRegistroW4& r, const TSemContexto&) { return TValorCampo(MaiusculaAZ(r.STATUSDARE)); }},
    {24, 9, N, LW4::De<&TRegistroW4::CRE>},
    {33, 13, N, LW4::De<&TRegistroW4::DAV>},
    {46, 10, N, LW4::De<&TRegistroW4::PREVENDA>},
    {56, 9, I, LW4::De<&TRegistroW4::CCF>},
    {65, 14, V2, LW4::De<&TRegistroW4::VALORTOTALDARE>},
    {79, 20, X,
     [](const TRegistroW4& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.NUMEROFABRICACAO)); }},
};
static_assert(Contiguo<LW4::TCampo>(kW4, 98));

} // namespace

TPAF_W::TPAF_W() {
    // The accessors dereference the pointers without a check, so the records must exist from the
    // start.
    LimpaRegistros();
}

TPAF_W::~TPAF_W() = default;

void TPAF_W::LimpaRegistros() {
    FRegistroW1 = std::make_unique<TRegistroW1>();
    FRegistroW2 = std::make_unique<TRegistroW2>();
    FRegistroW3 = std::make_unique<TRegistroW3>();
    FRegistroW4 = std::make_unique<TRegistroW4List>();
    FRegistroW9 = std::make_unique<TRegistroW9>();
}

void TPAF_W::WriteRegistroW1() {
    if (!FRegistroW1)
        return;
    VerificaIdentificacao(*this, "W1", kUsuario, *FRegistroW1);
    Add(LinhaIdentificacao(*this, "W1", *FRegistroW1, true));
    WriteRegistroW2();
    WriteRegistroW3();
    WriteRegistroW4();
    WriteRegistroW9();
}

void TPAF_W::WriteRegistroW2() {
    if (!FRegistroW2)
        return;
    VerificaIdentificacao(*this, "W2", kDesenvolvedora, *FRegistroW2);
    Add(LinhaIdentificacao(*this, "W2", *FRegistroW2, true));
}

void TPAF_W::WriteRegistroW3() {
    if (!FRegistroW3)
        return;
    Add(LinhaPrograma(*this, "W3", *FRegistroW3, false));
}

void TPAF_W::WriteRegistroW4() {
    if (!FRegistroW4)
        return;
    for (const auto& r : *FRegistroW4) {
        Add(MontaLinha<TRegistroW4, TSemContexto>(*this, "W4", kW4, *r, {}, true));
        ++FRegistroW9->TOT_REG;
    }
}

void TPAF_W::WriteRegistroW9() {
    if (!FRegistroW9 || !FRegistroW2)
        return;
    // The total line carries the CNPJ and IE of the software house, so the W2 record is checked
    // here and not W1.
    VerificaIdentificacao(*this, "W9", kTotalizacao, *FRegistroW2);
    Add(LinhaTotalizacao(*this, "W9", *FRegistroW2, *FRegistroW9));
}
