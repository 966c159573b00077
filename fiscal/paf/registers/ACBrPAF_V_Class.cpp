/*
 * Builds the text of the V file line by line in the inherited buffer. The caller fills the records
 * through the accessors and then calls the V1 writer, which runs the others in file order. The V4
 * step counts its lines in the V9 record and the V9 step prints that count, so V9 has to come
 * last.
 */
#include "fiscal/paf/registers/ACBrPAF_V_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"

using namespace paf;

namespace {

const std::string kUsuario = "IDENTIFICAÇÃO DO USUÁRIO DO PAF-ECF";
const std::string kDesenvolvedora = "IDENTIFICAÇÃO DA EMPRESA DESENVOLVEDORA DO PAF-ECF";
const std::string kTotalizacao = "TOTALIZAÇÃO";

using LV4 = TLayout<TRegistroV4>;
constexpr LV4::TCampo kV4[] = {
    {3, 20, N,
     [](const TRegistroV4& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.NUMUMEROFABRICACAO)); }},
    {23, 1, N, LV4::De<&TRegistroV4::MFADICIONAL>},
    {24, 20, N, [](const TRegistroV4& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.MARCAECF)); }},
    {44, 20, N, [](const TRegistroV4& r, const TSemContexto&) { return TValorCampo(RemovePontuacao(r.MODELOECF)); }},
};
// Each start is the one before plus its width: 3 + 20 = 23, 23 + 1 = 24, 24 + 20 = 44, and the
// last column is 44 + 20 - 1 = 63. A new width moves the later starts and this end.
static_assert(Contiguo<LV4::TCampo>(kV4, 63));

} // namespace

TPAF_V::TPAF_V() {
    LimpaRegistros();
}

TPAF_V::~TPAF_V() = default;

// Replaces the objects themselves, so a reference taken earlier from an accessor is no longer
// valid afterwards.
void TPAF_V::LimpaRegistros() {
    FRegistroV1 = std::make_unique<TRegistroV1>();
    FRegistroV2 = std::make_unique<TRegistroV2>();
    FRegistroV3 = std::make_unique<TRegistroV3>();
    FRegistroV4 = std::make_unique<TRegistroV4List>();
    FRegistroV9 = std::make_unique<TRegistroV9>();
}

void TPAF_V::WriteRegistroV1() {
    if (!FRegistroV1)
        return;
    VerificaIdentificacao(*this, "V1", kUsuario, *FRegistroV1);
    Add(LinhaIdentificacao(*this, "V1", *FRegistroV1, false));
    WriteRegistroV2();
    WriteRegistroV3();
    WriteRegistroV4();
    WriteRegistroV9();
}

void TPAF_V::WriteRegistroV2() {
    if (!FRegistroV2)
        return;
    VerificaIdentificacao(*this, "V2", kDesenvolvedora, *FRegistroV2);
    Add(LinhaIdentificacao(*this, "V2", *FRegistroV2, false));
}

void TPAF_V::WriteRegistroV3() {
    if (!FRegistroV3)
        return;
    Add(LinhaPrograma(*this, "V3", *FRegistroV3, false));
}

void TPAF_V::WriteRegistroV4() {
    if (!FRegistroV4)
        return;
    for (const auto& r : *FRegistroV4) {
        Add(MontaLinha<TRegistroV4, TSemContexto>(*this, "V4", kV4, *r, {}, true));
        // Adds to the count already in V9; a second run needs LimpaRegistros first, or the lines
        // of both runs are counted.
        ++FRegistroV9->TOT_REG;
    }
}

void TPAF_V::WriteRegistroV9() {
    if (!FRegistroV9 || !FRegistroV2)
        return;
    VerificaIdentificacao(*this, "V9", kTotalizacao, *FRegistroV2);
    Add(LinhaTotalizacao(*this, "V9", *FRegistroV2, *FRegistroV9));
}
