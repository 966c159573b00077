/*
 * Translates the enums of the fiscal documents into the codes used in their XML. Each enum has one
 * constexpr table and one function that looks the value up in it. The tables list codes without
 * naming enumerators, so the order of a list has to follow the order of its enum. The
 * static_assert after each table checks it against one enumerator, which stops the build when the
 * check fails. The tables are constants, so the functions share no changing state.
 */
#include "platform/dfe/NFeKinds.h"

#include "platform/dfe/KindCodes.h"

namespace {

// The last of the fifteen entries is empty and serves cstVazio. The count in the type has to be
// changed together with the list.
constexpr TKindCodes<TpcnCSTIcms, 15> CodigosTpcnCSTIcms{
    {"00", "10", "20", "30", "40", "41", "45", "50", "51", "60", "70", "80", "81", "90", ""}, "TpcnCSTIcms"};
static_assert(CodigosTpcnCSTIcms.Cobre(TpcnCSTIcms::cstVazio));

// The CSOSN codes of the Simples Nacional have three digits; here too an empty entry closes the
// list, for csosnVazio.
constexpr TKindCodes<TpcnCSOSNIcms, 11> CodigosTpcnCSOSNIcms{
    {"101", "102", "103", "201", "202", "203", "300", "400", "500", "900", ""}, "TpcnCSOSNIcms"};
static_assert(CodigosTpcnCSOSNIcms.Cobre(TpcnCSOSNIcms::csosnVazio));

// Gaps in the numbering part the code from its position: counted from 0, "09" is entry 8 and "49"
// entry 9, and later "56" is followed by "60" and "75" by "98". Hence a lookup and not arithmetic
// on the enum value.
constexpr TKindCodes<TpcnCstPis, 33> CodigosTpcnCstPis{
    {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
     "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"},
    "TpcnCstPis"};
static_assert(CodigosTpcnCstPis.Cobre(TpcnCstPis::pis99));

// The same codes as for PIS, in a table of their own because they belong to another enum; a change
// in one list does not reach the other.
constexpr TKindCodes<TpcnCstCofins, 33> CodigosTpcnCstCofins{
    {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50", "51", "52", "53", "54", "55", "56",
     "60", "61", "62", "63", "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"},
    "TpcnCstCofins"};
static_assert(CodigosTpcnCstCofins.Cobre(TpcnCstCofins::cof99));

// "05" is followed by "10" and "15" by "90". A code added in the middle needs its enumerator at
// the same place, or the values after it take a neighbour's code.
constexpr TKindCodes<TpcnFormaPagamento, 13> CodigosTpcnFormaPagamento{
    {"01", "02", "03", "04", "05", "10", "11", "12", "13", "14", "15", "90", "99"}, "TpcnFormaPagamento"};
static_assert(CodigosTpcnFormaPagamento.Cobre(TpcnFormaPagamento::fpOutro));

// Nine codes in sequence, then "99" as the tenth entry.
constexpr TKindCodes<TpcnBandeiraCartao, 10> CodigosTpcnBandeiraCartao{
    {"01", "02", "03", "04", "05", "06", "07", "08", "09", "99"}, "TpcnBandeiraCartao"};
static_assert(CodigosTpcnBandeiraCartao.Cobre(TpcnBandeiraCartao::bcOutros));

// The empty entry comes first here, not last as in the ICMS tables, so "1" and "2" sit at
// positions 1 and 2.
constexpr TKindCodes<TtpIntegra, 3> CodigosTtpIntegra{{"", "1", "2"}, "TtpIntegra"};
static_assert(CodigosTtpIntegra.Cobre(TtpIntegra::tiPagNaoIntegrado));

// 55 is the model of the NF-e, 65 that of the NFC-e.
constexpr TKindCodes<TpcnModeloDF, 2> CodigosTpcnModeloDF{{"55", "65"}, "TpcnModeloDF"};
static_assert(CodigosTpcnModeloDF.Cobre(TpcnModeloDF::moNFCe));

// These codes start at "1", so each is one above its position counted from 0.
constexpr TKindCodes<TpcnTipoEmissao, 9> CodigosTpcnTipoEmissao{{"1", "2", "3", "4", "5", "6", "7", "8", "9"},
                                                                "TpcnTipoEmissao"};
static_assert(CodigosTpcnTipoEmissao.Cobre(TpcnTipoEmissao::teOffLine));

constexpr TKindCodes<TpcnFinalidadeNFe, 4> CodigosTpcnFinalidadeNFe{{"1", "2", "3", "4"}, "TpcnFinalidadeNFe"};
static_assert(CodigosTpcnFinalidadeNFe.Cobre(TpcnFinalidadeNFe::fnDevolucao));

// Starts at "0", so here code and position agree, unlike the two tables before it.
constexpr TKindCodes<TpcnTipoNFe, 2> CodigosTpcnTipoNFe{{"0", "1"}, "TpcnTipoNFe"};
static_assert(CodigosTpcnTipoNFe.Cobre(TpcnTipoNFe::tnSaida));

constexpr TKindCodes<TpcnDestinoOperacao, 3> CodigosTpcnDestinoOperacao{{"1", "2", "3"}, "TpcnDestinoOperacao"};
static_assert(CodigosTpcnDestinoOperacao.Cobre(TpcnDestinoOperacao::doExterior));

// Code and position agree up to "5"; the seventh entry then jumps to "9".
constexpr TKindCodes<TpcnPresencaComprador, 7> CodigosTpcnPresencaComprador{{"0", "1", "2", "3", "4", "5", "9"},
                                                                            "TpcnPresencaComprador"};
static_assert(CodigosTpcnPresencaComprador.Cobre(TpcnPresencaComprador::pcOutros));

constexpr TKindCodes<TpcnCRT, 3> CodigosTpcnCRT{{"1", "2", "3"}, "TpcnCRT"};
static_assert(CodigosTpcnCRT.Cobre(TpcnCRT::crtRegimeNormal));

constexpr TKindCodes<TpcnDeterminacaoBaseIcms, 4> CodigosTpcnDeterminacaoBaseIcms{{"0", "1", "2", "3"},
                                                                                  "TpcnDeterminacaoBaseIcms"};
static_assert(CodigosTpcnDeterminacaoBaseIcms.Cobre(TpcnDeterminacaoBaseIcms::dbiValorOperacao));

// Begins with the same four codes as the table before it but goes on to "6", so the two cannot
// share one list.
constexpr TKindCodes<TpcnDeterminacaoBaseIcmsST, 7> CodigosTpcnDeterminacaoBaseIcmsST{
    {"0", "1", "2", "3", "4", "5", "6"}, "TpcnDeterminacaoBaseIcmsST"};
static_assert(CodigosTpcnDeterminacaoBaseIcmsST.Cobre(TpcnDeterminacaoBaseIcmsST::dbisValordaOperacao));

// No leading zeros here, unlike the payment codes: the ninth entry is "9" and the tenth "10".
constexpr TKindCodes<TpcnMotivoDesoneracaoICMS, 12> CodigosTpcnMotivoDesoneracaoICMS{
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "TpcnMotivoDesoneracaoICMS"};
static_assert(CodigosTpcnMotivoDesoneracaoICMS.Cobre(TpcnMotivoDesoneracaoICMS::mdiOrgaoFomento));

// Codes with a letter, which a plain number could not hold.
constexpr TKindCodes<TpcnECFModRef, 3> CodigosTpcnECFModRef{{"2B", "2C", "2D"}, "TpcnECFModRef"};
static_assert(CodigosTpcnECFModRef.Cobre(TpcnECFModRef::ECFModRef2D));

constexpr TKindCodes<TpcteModeloNF, 1> CodigosTpcteModeloNF{{"01"}, "TpcteModeloNF"};
static_assert(CodigosTpcteModeloNF.Cobre(TpcteModeloNF::moNF011AAvulsa));

constexpr TKindCodes<TpcnOrigemMercadoria, 9> CodigosTpcnOrigemMercadoria{{"0", "1", "2", "3", "4", "5", "6", "7", "8"},
                                                                          "TpcnOrigemMercadoria"};
static_assert(CodigosTpcnOrigemMercadoria.Cobre(TpcnOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70));

} // namespace

std::string TpcnCSTIcmsToCodigo(TpcnCSTIcms pValor) {
    return CodigosTpcnCSTIcms(pValor);
}
std::string TpcnCSOSNIcmsToCodigo(TpcnCSOSNIcms pValor) {
    return CodigosTpcnCSOSNIcms(pValor);
}
// The leading zero is part of the code: the first entry comes back as "01", and turning it into a
// number would lose that.
std::string TpcnCstPisToCodigo(TpcnCstPis pValor) {
    return CodigosTpcnCstPis(pValor);
}
std::string TpcnCstCofinsToCodigo(TpcnCstCofins pValor) {
    return CodigosTpcnCstCofins(pValor);
}
std::string TpcnFormaPagamentoToCodigo(TpcnFormaPagamento pValor) {
    return CodigosTpcnFormaPagamento(pValor);
}
std::string TpcnBandeiraCartaoToCodigo(TpcnBandeiraCartao pValor) {
    return CodigosTpcnBandeiraCartao(pValor);
}
// An empty result is a regular one here, from the table's first entry, so a caller has to expect
// it.
std::string TtpIntegraToCodigo(TtpIntegra pValor) {
    return CodigosTtpIntegra(pValor);
}
std::string TpcnModeloDFToCodigo(TpcnModeloDF pValor) {
    return CodigosTpcnModeloDF(pValor);
}
std::string TpcnTipoEmissaoToCodigo(TpcnTipoEmissao pValor) {
    return CodigosTpcnTipoEmissao(pValor);
}
std::string TpcnFinalidadeNFeToCodigo(TpcnFinalidadeNFe pValor) {
    return CodigosTpcnFinalidadeNFe(pValor);
}
std::string TpcnTipoNFeToCodigo(TpcnTipoNFe pValor) {
    return CodigosTpcnTipoNFe(pValor);
}
std::string TpcnDestinoOperacaoToCodigo(TpcnDestinoOperacao pValor) {
    return CodigosTpcnDestinoOperacao(pValor);
}
std::string TpcnPresencaCompradorToCodigo(TpcnPresencaComprador pValor) {
    return CodigosTpcnPresencaComprador(pValor);
}
std::string TpcnCRTToCodigo(TpcnCRT pValor) {
    return CodigosTpcnCRT(pValor);
}
std::string TpcnDeterminacaoBaseIcmsToCodigo(TpcnDeterminacaoBaseIcms pValor) {
    return CodigosTpcnDeterminacaoBaseIcms(pValor);
}
std::string TpcnDeterminacaoBaseIcmsSTToCodigo(TpcnDeterminacaoBaseIcmsST pValor) {
    return CodigosTpcnDeterminacaoBaseIcmsST(pValor);
}
std::string TpcnMotivoDesoneracaoICMSToCodigo(TpcnMotivoDesoneracaoICMS pValor) {
    return CodigosTpcnMotivoDesoneracaoICMS(pValor);
}
std::string TpcnECFModRefToCodigo(TpcnECFModRef pValor) {
    return CodigosTpcnECFModRef(pValor);
}
std::string TpcteModeloNFToCodigo(TpcteModeloNF pValor) {
    return CodigosTpcteModeloNF(pValor);
}
std::string TpcnOrigemMercadoriaToCodigo(TpcnOrigemMercadoria pValor) {
    return CodigosTpcnOrigemMercadoria(pValor);
}
