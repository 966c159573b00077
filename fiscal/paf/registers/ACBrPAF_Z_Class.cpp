/*
 * Writes sales totals per customer as the Z file: header lines, one Z4 line for each customer
 * record and a closing count. The lines go through Add into the inherited buffer, which may write
 * to disk in the middle of a run when a line limit is set. The Z4 step reads the clock, checks
 * each customer number and raises the counter in the Z9 record, which the last step prints.
 */
#include "fiscal/paf/registers/ACBrPAF_Z_Class.h"

#include "fiscal/paf/registers/PAFLayout.h"
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/StrUtils.h"

using namespace paf;

namespace {

const std::string kUsuario = "IDENTIFICAÇÃO DO USUÁRIO DO PAF-ECF";
const std::string kDesenvolvedora = "IDENTIFICAÇÃO DA EMPRESA DESENVOLVEDORA DO PAF-ECF";
const std::string kTotalizacao = "TOTALIZAÇÃO";

// The moment of writing, read once per call.
struct TContextoZ4 {
    TDateTime Momento;
};

using LZ4 = TLayout<TRegistroZ4, TContextoZ4>;
// DATA_INI and DATA_FIM need a value: FormataCampo writes no digits for a date of 0, and the
// columns after it would start 8 places earlier.
constexpr LZ4::TCampo kZ4[] = {
    {3, 14, N, [](const TRegistroZ4& r, const TContextoZ4&) { return TValorCampo(RemovePontuacao(r.CPF_CNPJ)); }},
    {17, 14, V2, LZ4::De<&TRegistroZ4::VL_TOTAL>},
    {31, 8, D8, LZ4::De<&TRegistroZ4::DATA_INI>},
    {39, 8, D8, LZ4::De<&TRegistroZ4::DATA_FIM>},
    {47, 8, D8, [](const TRegistroZ4&, const TContextoZ4& c) { return TValorCampo(c.Momento); }},
    {55, 6, T6, [](const TRegistroZ4&, const TContextoZ4& c) { return TValorCampo(c.Momento); }},
};
static_assert(Contiguo<LZ4::TCampo>(kZ4, 60));

// A CNPJ when it holds more than 11 digits, else a CPF; an empty number fails.
bool CpfCnpjValido(const std::string& s) {
    // Digits are counted, not characters, so punctuation does not sway the choice:
    // "000.000.000-00" has 14 characters but 11 digits and goes to CpfValid, while 12 digits or
    // more go to CnpjValid.
    const std::string digitos = OnlyDigits(s);
    return digitos.size() > 11 ? CnpjValid(digitos) : CpfValid(digitos);
}

} // namespace

TPAF_Z::TPAF_Z() {
    LimpaRegistros();
}

TPAF_Z::~TPAF_Z() = default;

void TPAF_Z::LimpaRegistros() {
    FRegistroZ1 = std::make_unique<TRegistroZ1>();
    FRegistroZ2 = std::make_unique<TRegistroZ2>();
    FRegistroZ3 = std::make_unique<TRegistroZ3>();
    FRegistroZ4 = std::make_unique<TRegistroZ4List>();
    FRegistroZ9 = std::make_unique<TRegistroZ9>();
}

void TPAF_Z::WriteRegistroZ1() {
    if (!FRegistroZ1)
        return;
    VerificaIdentificacao(*this, "Z1", kUsuario, *FRegistroZ1);
    Add(LinhaIdentificacao(*this, "Z1", *FRegistroZ1, true));
    WriteRegistroZ2();
    WriteRegistroZ3();
    WriteRegistroZ4();
    WriteRegistroZ9();
}

void TPAF_Z::WriteRegistroZ2() {
    if (!FRegistroZ2)
        return;
    VerificaIdentificacao(*this, "Z2", kDesenvolvedora, *FRegistroZ2);
    Add(LinhaIdentificacao(*this, "Z2", *FRegistroZ2, true));
}

void TPAF_Z::WriteRegistroZ3() {
    if (!FRegistroZ3)
        return;
    Add(LinhaPrograma(*this, "Z3", *FRegistroZ3, true));
}

void TPAF_Z::WriteRegistroZ4() {
    if (!FRegistroZ4)
        return;
    // One reading before the loop gives every Z4 line the same moment, and keeps the date and time
    // of a line from falling on two sides of midnight.
    const TContextoZ4 c{FRelogio()};
    for (const auto& r : *FRegistroZ4) {
        Check(CpfCnpjValido(r->CPF_CNPJ), "(Z4) Totalização de vendas a CPF/CNPJ: O CNPJ \"%s\" digitado é inválido!",
              r->CPF_CNPJ);
        Add(MontaLinha<TRegistroZ4, TContextoZ4>(*this, "Z4", kZ4, *r, c, true));
        ++FRegistroZ9->TOT_REG;
    }
}

void TPAF_Z::WriteRegistroZ9() {
    if (!FRegistroZ9 || !FRegistroZ2)
        return;
    VerificaIdentificacao(*this, "Z9", kTotalizacao, *FRegistroZ2);
    Add(LinhaTotalizacao(*this, "Z9", *FRegistroZ2, *FRegistroZ9));
}
