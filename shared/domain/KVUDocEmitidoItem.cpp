/*
 * Computes the derived amounts of a document line and translates or checks its tax codes. The
 * line's methods read its fields anew on each call and store nothing, so a result follows the
 * fields as they stand at that moment. Amounts pass through Abs before their sign is applied, so a
 * line holding negative values gives the same result as a positive one. The helper functions keep
 * no state and look codes up in constant tables by exact text.
 */
#include "shared/domain/KVUDocEmitidoItem.h"

#include "platform/rtl/CurrencyAbs.h"
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/domain/KVUDocEmitido.h"

#include <array>
#include <string_view>

namespace {

struct TConversaoCodigo {
    std::string_view De;
    std::string_view ComCredito;
    std::string_view SemCredito;
};

// CSOSN to CST, by exact text; any other CSOSN gives "090".
constexpr std::array<TConversaoCodigo, 9> CSOSNParaCST{{
    {"101", "000", "000"},
    {"102", "000", "000"},
    {"201", "010", "010"},
    {"202", "010", "010"},
    {"203", "030", "030"},
    {"103", "040", "040"},
    {"300", "040", "040"},
    {"400", "041", "041"},
    {"500", "060", "060"},
}};

// Tax situation of the CST (without its origin digit) to CSOSN, with and without Simples credit.
constexpr std::array<TConversaoCodigo, 10> CSTParaCSOSN{{
    {"00", "101", "102"},
    {"10", "201", "202"},
    {"20", "101", "102"},
    {"30", "103", "103"},
    {"40", "300", "103"},
    {"41", "400", "400"},
    {"51", "400", "400"},
    {"60", "500", "500"},
    {"70", "201", "202"},
    {"90", "900", "900"},
}};

// Texto spells out Inicio and Fim for messages, so a changed bound has to be changed in both
// places.
struct TFaixaEnqIPI {
    std::string_view CST1;
    std::string_view CST2;
    std::string_view Texto;
    int Inicio;
    int Fim;
};

// Classification ranges by IPI CST; other CSTs take "601 a 608" or exactly "999".
constexpr std::array<TFaixaEnqIPI, 3> FaixasEnqIPI{{
    {"02", "52", "\"301 a 399\"", 301, 399},
    {"04", "54", "\"001 a 099\"", 1, 99},
    {"05", "55", "\"101 a 199\"", 101, 199},
}};

// The result points into the constant table, so nobody frees it; null means the CST has no range
// of its own.
const TFaixaEnqIPI* FaixaDoCST(const std::string& pCST) {
    for (const auto& f : FaixasEnqIPI)
        if (pCST == f.CST1 || pCST == f.CST2)
            return &f;
    return nullptr;
}

// The code as a number; -1 when it is not made of digits only.
int CodigoNumerico(const std::string& pCodigo) {
    std::string s = Trim(pCodigo);
    // The nine-digit limit keeps std::stoi within int: 999999999 fits, while ten digits could make
    // it throw.
    if (s.empty() || s.size() > 9 || !IsDigitText(s))
        return -1;
    return std::stoi(s);
}

} // namespace

std::string TOrcamentoItemVinculado::NumeroPedido() const {
    return PreencheEsquerda(FNumeroPedido, U'0', 8);
}

// Tests the raw text, because NumeroPedido turns a blank one into "00000000", which is not empty.
bool TOrcamentoItemVinculado::TemNumeroPedido() const {
    return !Trim(FNumeroPedido).empty();
}

TDocEmitidoItem::TDocEmitidoItem(const std::string& pChave, TKorvelObject* pDocEmitido)
    : TKorvelObject(pChave), DocEmitido(pDocEmitido),
      OrcamentoItemVinculado(std::make_unique<TOrcamentoItemVinculado>()) {
    // A null document passes; only an object of another class is refused, before later casts could
    // quietly miss it.
    if (pDocEmitido && !dynamic_cast<TDocEmitido*>(pDocEmitido))
        throw Exception("Classe Inválida esperado TDocEmitido");
}

TDocEmitidoItem::~TDocEmitidoItem() = default;

std::string TDocEmitidoItem::EAN() const {
    std::string ean = Trim(FEAN);
    return !ean.empty() && GtinDigitoValido(ean) ? FEAN : std::string();
}

// Positive when surcharges outweigh discounts: surcharges of 5 and 2 against discounts of 10 and 1
// give -4.
Currency TDocEmitidoItem::DescontoAcrescimoTotal() const {
    return Abs(Acrescimo) + Abs(DocAcrescimoRateado) - Abs(Desconto) - Abs(DocDescontoRateado);
}

Currency TDocEmitidoItem::ValorLiquidoRateado() const {
    Currency v = Abs(ValorTotalSemIPI) - Abs(DocDescontoRateado) + Abs(DocAcrescimoRateado) - Abs(Desconto) +
                 Abs(Acrescimo) + Abs(ValorIPI);
    const auto* doc = dynamic_cast<const TDocEmitido*>(DocEmitido);
    if (doc && doc->NaturezaFiscal && doc->NaturezaFiscal->TipNat == TEnumTipoNatureza::TEnumTipoNatureza_Importacao)
        v += Abs(ValorICMS) + Abs(ValorFrete) + Abs(ValorSeguro) + Abs(OutrasTaxas);
    else
        v += Abs(ValorFrete) + Abs(ValorSeguro) + Abs(ValorST) + Abs(OutrasTaxas) + Abs(ValorFcpST);
    return ArredondaValor(v, 2);
}

Currency TDocEmitidoItem::AliqICMSUFDestDecimal() const {
    const Currency aliq = AliquotaICMS_UFDestino;
    if (aliq <= Currency())
        return Currency();
    // A value strictly between 1 and 2 is taken as a ready factor: 1.18 stays 1.18, while 18
    // becomes 1.18 and exactly 1 becomes 1.01.
    if (aliq > Currency(1) && aliq < Currency(2))
        return aliq;
    return Currency(1) + aliq / Currency(100);
}

// A rate of 10 gives 1.10, but no rate gives 0 and not 1, so test for zero before multiplying or
// dividing by it.
Currency TDocEmitidoItem::AliquotaIPIDecimal() const {
    return AliquotaIPI > Currency() ? Currency(1) + AliquotaIPI / Currency(100) : Currency();
}

std::string TDocEmitidoItemHelper::MontaChave(const std::string& pFilial, const std::string& pSequen, int pNumite) {
    return pFilial.empty() ? std::string() : pFilial + pSequen + std::to_string(pNumite);
}

std::string TDocEmitidoItemHelper::ConverteCSOSNParaCST(const std::string& pCsosn) {
    for (const auto& c : CSOSNParaCST)
        if (pCsosn == c.De)
            return std::string(c.ComCredito);
    return "090";
}

std::string TDocEmitidoItemHelper::ConverteCSTParaCSOSN(const std::string& pCst, bool pPermiteCredito) {
    // Copy counts from 1, so "010" yields "10" and then "201" or "202"; a CST without its origin
    // digit finds no row and gives an empty text.
    const std::string situacao = Copy(pCst, 2, 2);
    for (const auto& c : CSTParaCSOSN)
        if (situacao == c.De)
            return std::string(pPermiteCredito ? c.ComCredito : c.SemCredito);
    return std::string();
}

std::string TDocEmitidoItemHelper::GetFaixaCodEnqIPI(const std::string& pCST) {
    const TFaixaEnqIPI* f = FaixaDoCST(pCST);
    return f ? std::string(f->Texto) : std::string("\"601 a 608\" ou \"999\"");
}

// Codes are compared as numbers: "3015" is not within 301 to 399.
bool TDocEmitidoItemHelper::ValidaCodEnqIPI(const std::string& pCST, const std::string& pCENQ) {
    const int codigo = CodigoNumerico(pCENQ);
    if (codigo < 0)
        return false;
    // A CST with its own range accepts nothing else: "02" takes "301" but refuses "999", which
    // "00" accepts.
    if (const TFaixaEnqIPI* f = FaixaDoCST(pCST))
        return codigo >= f->Inicio && codigo <= f->Fim;
    return (codigo >= 601 && codigo <= 608) || codigo == 999;
}

bool GtinDigitoValido(const std::string& pCodigo) {
    return GtinValid(pCodigo);
}
