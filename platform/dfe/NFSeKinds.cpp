/*
 * Translates the NFS-e kinds into the codes written in the XML, through tables built at compile
 * time and indexed by the enum's value.
 */
#include "platform/dfe/NFSeKinds.h"

#include "platform/dfe/KindCodes.h"

namespace {

// the national model has no code for a fixed ISS
constexpr TKindCodes<TnfseExigibilidadeISS, 8> CodigosTnfseExigibilidadeISS{
    {"1", "2", "3", "4", "5", "6", "7", std::string_view{}}, "TnfseExigibilidadeISS"};
static_assert(CodigosTnfseExigibilidadeISS.Cobre(TnfseExigibilidadeISS::exiISSFixo));

// the national model has no code for the last three
constexpr TKindCodes<TnfseRegimeEspecialTributacao, 10> CodigosTnfseRegimeEspecialTributacao{
    {"", "1", "2", "3", "4", "5", "6", std::string_view{}, std::string_view{}, std::string_view{}},
    "TnfseRegimeEspecialTributacao"};
static_assert(CodigosTnfseRegimeEspecialTributacao.Cobre(TnfseRegimeEspecialTributacao::retSimplesNacional));

constexpr TKindCodes<TOperacao, 5> CodigosTOperacao{{"A", "B", "C", "D", "J"}, "TOperacao"};
static_assert(CodigosTOperacao.Cobre(TOperacao::toIntermediacao));

// Position alone pairs a letter with its value: ttExigibilidadeSusp is 3 and gives "K". The
// assertion checks 8 + 1 == 9, the count and not the order, so reordering the enum means
// reordering this table.
constexpr TKindCodes<TTributacao, 9> CodigosTTributacao{{"C", "E", "F", "K", "N", "T", "G", "H", "M"}, "TTributacao"};
static_assert(CodigosTTributacao.Cobre(TTributacao::ttMEI));

} // namespace

std::string TnfseExigibilidadeISSToCodigo(TnfseExigibilidadeISS pValor) {
    return CodigosTnfseExigibilidadeISS(pValor);
}
// The last three entries are default views with a null data pointer, which the table tests for, so
// they raise; retNenhum's literal is never null and passes.
std::string TnfseRegimeEspecialTributacaoToCodigo(TnfseRegimeEspecialTributacao pValor) {
    return CodigosTnfseRegimeEspecialTributacao(pValor);
}
std::string TOperacaoToCodigo(TOperacao pValor) {
    return CodigosTOperacao(pValor);
}
std::string TTributacaoToCodigo(TTributacao pValor) {
    return CodigosTTributacao(pValor);
}
