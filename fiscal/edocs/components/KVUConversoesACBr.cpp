/*
 * Translates the program's own tax, payment, bank and device values into their ACBr counterparts,
 * and the emission type in both directions. Apart from PIS and COFINS, each conversion is a
 * compile-time table; a TConvACBr method hands its argument to its table, which answers with the
 * first matching line. An unmatched value then takes the path its table fixed: a fallback result,
 * or a TKorvelException. PIS and COFINS instead turn a code's position in a shared list into the
 * enum value. The tables never change at run time, so calls don't depend on each other or on their
 * order.
 */
#include "fiscal/edocs/components/KVUConversoesACBr.h"

#include "shared/base/KVUKorvelException.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// One conversion: its lines in order, the result for a value no line names (none: raise the message).
template <typename S, typename T, std::size_t N> struct TConversao {
    // Pairs of source value and result. The scan stops at the first match, so a source value
    // listed twice would answer with its upper line; apart from that, the order of the lines has
    // no effect.
    std::array<std::pair<S, T>, N> Linhas;
    // Decides what happens to an unmatched value: when filled, the conversion cannot fail; when
    // empty, operator() raises. A table that has to reject unknown values must leave it empty
    // rather than name a neutral result here.
    std::optional<T> Outro;
    // A view owns no characters, so it must point at text that outlives the table. The string
    // literals passed below last for the whole run.
    std::string_view Mensagem;

    // Searches without raising, and returns an empty optional when neither a line nor a fallback
    // answers. GetTipoCobrancaBancaria calls it directly so that it can build its own message; the
    // other tables are reached through operator().
    std::optional<T> Procura(S pValor) const {
        for (const auto& [de, para] : Linhas) {
            // Text keys are compared over their full length, so "00" matches while "0" and " 00"
            // do not. Callers must pass the code already trimmed and padded. Enum and int keys
            // compare by value.
            if (de == pValor) {
                return para;
            }
        }
        // Reached once every line has failed, so a fallback can never hide a listed value.
        return Outro;
    }

    // Lets a table be called like a function, which is how the conversion methods use it. With a
    // fallback present the throw is never reached and the message plays no part.
    T operator()(S pValor) const {
        // The condition asks whether the optional is filled, not whether the result is nonzero. A
        // result whose numeric value is 0 is therefore still returned as a match.
        if (const auto para = Procura(pValor)) {
            return *para;
        }
        // The view needs an explicit conversion, since std::string has no implicit one from
        // std::string_view. The value that failed is not part of the text.
        throw TKorvelException(std::string(Mensagem));
    }
};

// Builds a table with a fallback. Taking the lines as a reference to a built-in array lets the
// compiler count them, so callers name S and T but not N, and adding a line needs no other change.
template <typename S, typename T, std::size_t N>
constexpr TConversao<S, T, N> Tabela(const std::pair<S, T> (&pLinhas)[N], std::optional<T> pOutro,
                                     std::string_view pMensagem) {
    // A std::array member can't be initialised from a built-in array, hence the copy through
    // std::to_array. For the constexpr tables below it happens at compile time, so they are ready
    // before any run-time initialisation.
    return {std::to_array(pLinhas), pOutro, pMensagem};
}

// Builds a table that raises for unlisted values. The number of arguments picks the form: lines
// and message come here, while lines, fallback and message go to the one above.
template <typename S, typename T, std::size_t N>
constexpr TConversao<S, T, N> Tabela(const std::pair<S, T> (&pLinhas)[N], std::string_view pMensagem) {
    // The empty fallback is what sends an unmatched value on to the throw in operator().
    return {std::to_array(pLinhas), std::nullopt, pMensagem};
}

using sv = std::string_view;

// Tax codes held as text ------------------------------------------------------------------------------

constexpr auto CSTDeICMS = Tabela<sv, TpcnCSTIcms>({{"00", TpcnCSTIcms::cst00},
                                                    {"10", TpcnCSTIcms::cst10},
                                                    {"20", TpcnCSTIcms::cst20},
                                                    {"30", TpcnCSTIcms::cst30},
                                                    {"40", TpcnCSTIcms::cst40},
                                                    {"41", TpcnCSTIcms::cst41},
                                                    {"45", TpcnCSTIcms::cst45},
                                                    {"50", TpcnCSTIcms::cst50},
                                                    {"51", TpcnCSTIcms::cst51},
                                                    {"60", TpcnCSTIcms::cst60},
                                                    {"70", TpcnCSTIcms::cst70},
                                                    {"80", TpcnCSTIcms::cst80},
                                                    {"81", TpcnCSTIcms::cst81},
                                                    {"90", TpcnCSTIcms::cst90}},
                                                   TpcnCSTIcms::cstVazio, "");

// These three-digit codes have a table and an enum of their own, apart from the two-digit CST
// ones. A CST such as "10" finds no line here and gives csosnVazio, so the caller has to know
// which kind of code it holds before choosing the conversion.
constexpr auto CSOSNDeICMS = Tabela<sv, TpcnCSOSNIcms>({{"101", TpcnCSOSNIcms::csosn101},
                                                        {"102", TpcnCSOSNIcms::csosn102},
                                                        {"103", TpcnCSOSNIcms::csosn103},
                                                        {"201", TpcnCSOSNIcms::csosn201},
                                                        {"202", TpcnCSOSNIcms::csosn202},
                                                        {"203", TpcnCSOSNIcms::csosn203},
                                                        {"300", TpcnCSOSNIcms::csosn300},
                                                        {"400", TpcnCSOSNIcms::csosn400},
                                                        {"500", TpcnCSOSNIcms::csosn500},
                                                        {"900", TpcnCSOSNIcms::csosn900}},
                                                       TpcnCSOSNIcms::csosnVazio, "");

// PIS and COFINS read the same codes.
constexpr std::array<sv, 33> CodigosCstPisCofins = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
                                                    "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
                                                    "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
// CstPisCofins casts a list position to the enum, so both must have the same length: with 33
// codes, pis99 must have the value 32. A code added on one side alone stops the build. Only the
// length is compared, so a new code must also go in at the same place in the list and in the enum.
static_assert(static_cast<std::size_t>(TpcnCstPis::pis99) + 1 == CodigosCstPisCofins.size());
// The same tie for COFINS. Since one list serves both enums, a new code has to be added to the
// list, to TpcnCstPis and to TpcnCstCofins together.
static_assert(static_cast<std::size_t>(TpcnCstCofins::cof99) + 1 == CodigosCstPisCofins.size());

// The position of the code in CodigosCstPisCofins, which is the value's in both kinds.
template <typename T> T CstPisCofins(const std::string& pCST, T pOutro) {
    // Codes "01" to "09" take positions 0 to 8, so "49" is found at 9 and "50" at 10. The number
    // written in the code is thus not the enum's value, and converting the text to an integer
    // would give a wrong result.
    for (std::size_t i = 0; i < CodigosCstPisCofins.size(); ++i) {
        // The comparison is exact: "1" doesn't match "01" and ends in the fallback.
        if (CodigosCstPisCofins[i] == pCST) {
            // The cast stays within the enum because i is at most 32, the value the assertions
            // above require of the last enumerator. T comes from the type of pOutro, so the
            // fallback passed in also decides whether a PIS or a COFINS value is returned.
            return static_cast<T>(i);
        }
    }
    // An empty or unknown code ends here without an error, and the result looks the same as that
    // of the code the fallback stands for.
    return pOutro;
}

// Payment ---------------------------------------------------------------------------------------------

constexpr auto FormaPagamento = Tabela<TEnumTipoPagamento, TpcnFormaPagamento>(
    {{TEnumTipoPagamento::tfDinheiro, TpcnFormaPagamento::fpDinheiro},
     {TEnumTipoPagamento::tfCheque, TpcnFormaPagamento::fpCheque},
     {TEnumTipoPagamento::tfCartaoCredito, TpcnFormaPagamento::fpCartaoCredito},
     {TEnumTipoPagamento::tfCartaoDebito, TpcnFormaPagamento::fpCartaoDebito},
     {TEnumTipoPagamento::tfCreditoLoja, TpcnFormaPagamento::fpCreditoLoja},
     {TEnumTipoPagamento::tfValeAlimentacao, TpcnFormaPagamento::fpValeAlimentacao},
     {TEnumTipoPagamento::tfValeRefeicao, TpcnFormaPagamento::fpValeRefeicao},
     {TEnumTipoPagamento::tfValepresente, TpcnFormaPagamento::fpValePresente},
     {TEnumTipoPagamento::tfValeCombustivel, TpcnFormaPagamento::fpValeCombustivel},
     {TEnumTipoPagamento::tfBoletoBancario, TpcnFormaPagamento::fpBoletoBancario},
     {TEnumTipoPagamento::tfSemPagamento, TpcnFormaPagamento::fpSemPagamento}},
    TpcnFormaPagamento::fpOutro, "");

// Two sources share a result: tfCreditoLoja and tfBoletoBancario both give mpCreditoLoja, so the
// source can't be recovered from it. tfSemPagamento has no line and becomes mpOutros, although
// FormaPagamento has a result of its own for it.
constexpr auto MeioPagamento =
    Tabela<TEnumTipoPagamento, TpcnCodigoMP>({{TEnumTipoPagamento::tfDinheiro, TpcnCodigoMP::mpDinheiro},
                                              {TEnumTipoPagamento::tfCheque, TpcnCodigoMP::mpCheque},
                                              {TEnumTipoPagamento::tfCartaoCredito, TpcnCodigoMP::mpCartaodeCredito},
                                              {TEnumTipoPagamento::tfCartaoDebito, TpcnCodigoMP::mpCartaodeDebito},
                                              {TEnumTipoPagamento::tfCreditoLoja, TpcnCodigoMP::mpCreditoLoja},
                                              {TEnumTipoPagamento::tfBoletoBancario, TpcnCodigoMP::mpCreditoLoja},
                                              {TEnumTipoPagamento::tfValeAlimentacao, TpcnCodigoMP::mpValeAlimentacao},
                                              {TEnumTipoPagamento::tfValeRefeicao, TpcnCodigoMP::mpValeRefeicao},
                                              {TEnumTipoPagamento::tfValepresente, TpcnCodigoMP::mpValePresente},
                                              {TEnumTipoPagamento::tfValeCombustivel, TpcnCodigoMP::mpValeCombustivel}},
                                             TpcnCodigoMP::mpOutros, "");

// bcOutros is an ordinary line and not a fallback. A brand added to TEnumBandeiraCartao without a
// line here raises instead of passing as "others".
constexpr auto BandeiraCartao = Tabela<TEnumBandeiraCartao, TpcnBandeiraCartao>(
    {{TEnumBandeiraCartao::bcVisa, TpcnBandeiraCartao::bcVisa},
     {TEnumBandeiraCartao::bcMastercard, TpcnBandeiraCartao::bcMasterCard},
     {TEnumBandeiraCartao::bcAmericanExpress, TpcnBandeiraCartao::bcAmericanExpress},
     {TEnumBandeiraCartao::bcSorocred, TpcnBandeiraCartao::bcSorocred},
     {TEnumBandeiraCartao::bcDinersClub, TpcnBandeiraCartao::bcDinersClub},
     {TEnumBandeiraCartao::bcElo, TpcnBandeiraCartao::bcElo},
     {TEnumBandeiraCartao::bcHipercard, TpcnBandeiraCartao::bcHipercard},
     {TEnumBandeiraCartao::bcAura, TpcnBandeiraCartao::bcAura},
     {TEnumBandeiraCartao::bcCabal, TpcnBandeiraCartao::bcCabal},
     {TEnumBandeiraCartao::bcOutros, TpcnBandeiraCartao::bcOutros}},
    "Não foi possível converter TEnumBandeiraCartao em TpcnBandeiraCartao.");

// tiVazio, the unfilled state, is accepted and gives tiNaoInformado. Only a value outside the
// three lines raises.
constexpr auto TipoIntegracaoPagamento = Tabela<TEnumTipoIntegracaoPagamento, TtpIntegra>(
    {{TEnumTipoIntegracaoPagamento::tiVazio, TtpIntegra::tiNaoInformado},
     {TEnumTipoIntegracaoPagamento::tiIntegradoTEF, TtpIntegra::tiPagIntegrado},
     {TEnumTipoIntegracaoPagamento::tiNaoIntegradoPOS, TtpIntegra::tiPagNaoIntegrado}},
    "Não foi possível converter TEnumTipoIntegracaoPagamento em TtpIntegra.");

// NF-e and NFC-e --------------------------------------------------------------------------------------

constexpr auto ModeloDocFiscal = Tabela<TEnumModeloDocumento, TpcnModeloDF>(
    {{TEnumModeloDocumento::mdNFe, TpcnModeloDF::moNFe}}, TpcnModeloDF::moNFCe, "");

// Production needs an exact match and everything else gives Homologation. A value that isn't
// recognised thus leads to the test environment and not to the one where documents have legal
// effect.
constexpr auto AmbienteSEFAZ = Tabela<TEnumAmbienteSEFAZ, TDFeEnvironment>(
    {{TEnumAmbienteSEFAZ::amProducao, TDFeEnvironment::Production}}, TDFeEnvironment::Homologation, "");

// Pairs with TipoEmissaoReversa below: a mode added here needs its mirrored line there, or it
// could be converted one way and raise on the way back.
constexpr auto TipoEmissao = Tabela<TEnumTipoEmissao, TpcnTipoEmissao>(
    {{TEnumTipoEmissao::TEnumTipoEmissao_Normal, TpcnTipoEmissao::teNormal},
     {TEnumTipoEmissao::TEnumTipoEmissao_SVCAN, TpcnTipoEmissao::teSVCAN},
     {TEnumTipoEmissao::TEnumTipoEmissao_SVCRS, TpcnTipoEmissao::teSVCRS},
     {TEnumTipoEmissao::TEnumTipoEmissao_OffLine, TpcnTipoEmissao::teOffLine}},
    "Não foi possível converter TEnumTipoEmissao em TpcnTipoEmissao.");

// A table is searched only by the first member of its pairs, so the way back needs a table of its
// own. As the four lines mirror those above, teSVCAN gives TEnumTipoEmissao_SVCAN, which converts
// to teSVCAN again.
constexpr auto TipoEmissaoReversa = Tabela<TpcnTipoEmissao, TEnumTipoEmissao>(
    {{TpcnTipoEmissao::teNormal, TEnumTipoEmissao::TEnumTipoEmissao_Normal},
     {TpcnTipoEmissao::teSVCAN, TEnumTipoEmissao::TEnumTipoEmissao_SVCAN},
     {TpcnTipoEmissao::teSVCRS, TEnumTipoEmissao::TEnumTipoEmissao_SVCRS},
     {TpcnTipoEmissao::teOffLine, TEnumTipoEmissao::TEnumTipoEmissao_OffLine}},
    "Não foi possível converter TpcnTipoEmissao em TEnumTipoEmissao.");

// The enumerators have the same names in both enums but are still paired one by one. Nothing
// relies on equal numeric values, so either enum may be reordered without changing the result; a
// cast in place of the table would lose that.
constexpr auto FinalidadeNFe = Tabela<TEnumFinalidadeNfe, TpcnFinalidadeNFe>(
    {{TEnumFinalidadeNfe::fnNormal, TpcnFinalidadeNFe::fnNormal},
     {TEnumFinalidadeNfe::fnComplementar, TpcnFinalidadeNFe::fnComplementar},
     {TEnumFinalidadeNfe::fnAjuste, TpcnFinalidadeNFe::fnAjuste},
     {TEnumFinalidadeNfe::fnDevolucao, TpcnFinalidadeNFe::fnDevolucao}},
    "Não foi possível converter TEnumFinalidadeNFe em TpcnFinalidadeNFe.");

// Entry and exit are both named and neither serves as default, so a bad value raises instead of
// turning a purchase into a sale or the reverse.
constexpr auto TipoDocumentoFiscal = Tabela<TEnumTipoDocumentoFiscal, TpcnTipoNFe>(
    {{TEnumTipoDocumentoFiscal::tpEntrada, TpcnTipoNFe::tnEntrada},
     {TEnumTipoDocumentoFiscal::tpSaida, TpcnTipoNFe::tnSaida}},
    "Não foi possível converter TEnumTipoDocumentoFiscal em TpcnTipoNFe.");

// Tells operations within the state, between states and with other countries apart. The value is
// translated as given and is not checked against the addresses of the parties.
constexpr auto IdDestinoOperacao = Tabela<TEnumIdDestinoOperacao, TpcnDestinoOperacao>(
    {{TEnumIdDestinoOperacao::doOperacaoInterna, TpcnDestinoOperacao::doInterna},
     {TEnumIdDestinoOperacao::doOperacaoInterestadual, TpcnDestinoOperacao::doInterestadual},
     {TEnumIdDestinoOperacao::doOperacaoComExterior, TpcnDestinoOperacao::doExterior}},
    "Não foi possível converter TEnumIdDestinoOperacao em TpcnDestinoOperacao.");

// Eight sources give seven results: ipNaoInformado and ipNaoSeAplica both become pcNao. Code that
// must tell "not informed" from "not applicable" has to look at the source value, before the
// conversion.
constexpr auto IndicadorPresenca = Tabela<TEnumIndicadorPresenca, TpcnPresencaComprador>(
    {{TEnumIndicadorPresenca::ipNaoInformado, TpcnPresencaComprador::pcNao},
     {TEnumIndicadorPresenca::ipNaoSeAplica, TpcnPresencaComprador::pcNao},
     {TEnumIndicadorPresenca::ipOperacaoPresencial, TpcnPresencaComprador::pcPresencial},
     {TEnumIndicadorPresenca::ipOperacaoPelaInternet, TpcnPresencaComprador::pcInternet},
     {TEnumIndicadorPresenca::ipOperacaoPorTelefone, TpcnPresencaComprador::pcTeleatendimento},
     {TEnumIndicadorPresenca::ipNFCeEmOperacaoEntregaADomicilio, TpcnPresencaComprador::pcEntregaDomicilio},
     {TEnumIndicadorPresenca::ipOperacaoPresForaEstab, TpcnPresencaComprador::pcPresencialForaEstabelecimento},
     {TEnumIndicadorPresenca::ipOperacaoNaoPresencial, TpcnPresencaComprador::pcOutros}},
    "Não foi possível converter TEnumIndicadorPresenca em TpcnPresencaComprador.");

// Keeps rtSimplesNacionalEx, the Simples Nacional with excess revenue, apart from the plain
// Simples Nacional. RegimeTributarioSAT below joins the two, so the tables can't stand in for each
// other even though they share a source type.
constexpr auto RegimeTributario = Tabela<TEnumRegimeTributario, TpcnCRT>(
    {{TEnumRegimeTributario::rtSimplesNacional, TpcnCRT::crtSimplesNacional},
     {TEnumRegimeTributario::rtSimplesNacionalEx, TpcnCRT::crtSimplesExcessoReceita},
     {TEnumRegimeTributario::rtRegimeNormal, TpcnCRT::crtRegimeNormal}},
    "Regime Tributário não informado ou inválido [TConvACBr.ConverteRegimeTributario].");

// Covers the base of the ICMS itself. The tax substitution base has its own pair of enums and its
// own table below, with similar names but a longer set of choices.
constexpr auto ModalidadeBC = Tabela<TEnumModalidadeBC, TpcnDeterminacaoBaseIcms>(
    {{TEnumModalidadeBC::mbMargemValorAgregado, TpcnDeterminacaoBaseIcms::dbiMargemValorAgregado},
     {TEnumModalidadeBC::mbPauta, TpcnDeterminacaoBaseIcms::dbiPauta},
     {TEnumModalidadeBC::mbPrecoTabelado, TpcnDeterminacaoBaseIcms::dbiPrecoTabelado},
     {TEnumModalidadeBC::mbValorOperacao, TpcnDeterminacaoBaseIcms::dbiValorOperacao}},
    "Não foi possível converter TEnumModalidadeBC em TpcnDeterminacaoBaseIcms.");

// The three lists (negative, positive, neutral) exist only on the substitution side. bsPauta and
// bsMargemValorAgregado resemble values of TEnumModalidadeBC but are of another type, so the
// compiler rejects a mix-up of the two tables.
constexpr auto ModalidadeBCST = Tabela<TEnumModalidadeBCST, TpcnDeterminacaoBaseIcmsST>(
    {{TEnumModalidadeBCST::bsPrecoTabelado, TpcnDeterminacaoBaseIcmsST::dbisPrecoTabelado},
     {TEnumModalidadeBCST::bsListaNegativa, TpcnDeterminacaoBaseIcmsST::dbisListaNegativa},
     {TEnumModalidadeBCST::bsListaPositiva, TpcnDeterminacaoBaseIcmsST::dbisListaPositiva},
     {TEnumModalidadeBCST::bsListaNeutra, TpcnDeterminacaoBaseIcmsST::dbisListaNeutra},
     {TEnumModalidadeBCST::bsMargemValorAgregado, TpcnDeterminacaoBaseIcmsST::dbisMargemValorAgregado},
     {TEnumModalidadeBCST::bsPauta, TpcnDeterminacaoBaseIcmsST::dbisPauta},
     {TEnumModalidadeBCST::bsValordaOperacao, TpcnDeterminacaoBaseIcmsST::dbisValordaOperacao}},
    "Não foi possível converter TEnumModalidadeBCST em TpcnDeterminacaoBaseIcmsST.");

// Names differ between the two sides in places: UTILITARIOS_AMAZONIA goes to
// mdiAmazoniaLivreComercio. DEFICIENTE_FISICO, DEFICIENTE_CONDUTOR and DEFICIENT_NAO_CONDUTOR are
// three separate reasons with separate results. OUTROS is a line like the rest, so an unlisted
// reason raises instead of becoming mdiOutros.
constexpr auto MotivoDesoneracao = Tabela<TEnumMotivoDesoneracao, TpcnMotivoDesoneracaoICMS>(
    {{TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_TAXI, TpcnMotivoDesoneracaoICMS::mdiTaxi},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_DEFICIENTE_FISICO, TpcnMotivoDesoneracaoICMS::mdiDeficienteFisico},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_PRODUTOR_AGROPECUARIO,
      TpcnMotivoDesoneracaoICMS::mdiProdutorAgropecuario},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_FROTISTA_LOCADORA, TpcnMotivoDesoneracaoICMS::mdiFrotistaLocadora},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_DIPLOMATICO_CONSULAR,
      TpcnMotivoDesoneracaoICMS::mdiDiplomaticoConsular},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_UTILITARIOS_AMAZONIA,
      TpcnMotivoDesoneracaoICMS::mdiAmazoniaLivreComercio},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_SUFRAMA, TpcnMotivoDesoneracaoICMS::mdiSuframa},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_VENDA_ORGAO_PUBLICO,
      TpcnMotivoDesoneracaoICMS::mdiVendaOrgaosPublicos},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_OUTROS, TpcnMotivoDesoneracaoICMS::mdiOutros},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_DEFICIENTE_CONDUTOR,
      TpcnMotivoDesoneracaoICMS::mdiDeficienteCondutor},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_DEFICIENT_NAO_CONDUTOR,
      TpcnMotivoDesoneracaoICMS::mdiDeficienteNaoCondutor},
     {TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_ORGAO_FOMENTO, TpcnMotivoDesoneracaoICMS::mdiOrgaoFomento}},
    "Não foi possível converter TEnumMotivoDesoneracao em TpcnMotivoDesoneracaoICMS.");

// The targets are named by model code and not by machine: the cash register gives 2B, the PDV 2C
// and the ECF 2D.
constexpr auto ModeloFiscalCFRef = Tabela<TEnumModeloFiscalCFRef, TpcnECFModRef>(
    {{TEnumModeloFiscalCFRef::cfRefMaqReg, TpcnECFModRef::ECFModRef2B},
     {TEnumModeloFiscalCFRef::cfRefPDV, TpcnECFModRef::ECFModRef2C},
     {TEnumModeloFiscalCFRef::cfRefECF, TpcnECFModRef::ECFModRef2D}},
    "Não foi possível converter TEnumModeloFiscalCFRef em TpcnECFModRef.");

// A single line and no fallback, so NFRefModelo11A is the one model accepted and any other value
// raises. Supporting another model means adding its line.
constexpr auto ModeloFiscalNFRef = Tabela<TEnumModeloFiscalNFRef, TpcteModeloNF>(
    {{TEnumModeloFiscalNFRef::NFRefModelo11A, TpcteModeloNF::moNF011AAvulsa}},
    "Não foi possível converter TEnumModeloFiscalNFRef em TpcteModeloNF.");

// The message names the method ConvertePosicaoReciboDanfe in plain text. Renaming the method
// leaves the text unchanged, so the two have to be edited together.
constexpr auto PosicaoReciboDanfe = Tabela<TEnumPosicaoReciboDanfe, TPosRecibo>(
    {{TEnumPosicaoReciboDanfe::TEnumPosicaoReciboDanfe_Cabecalho, TPosRecibo::prCabecalho},
     {TEnumPosicaoReciboDanfe::TEnumPosicaoReciboDanfe_Rodape, TPosRecibo::prRodape},
     {TEnumPosicaoReciboDanfe::TEnumPosicaoReciboDanfe_Esquerda, TPosRecibo::prEsquerda}},
    "Posição do Recibo não informado ou inválido [TConvACBr.ConvertePosicaoReciboDanfe].");

// CF-e SAT --------------------------------------------------------------------------------------------

constexpr auto RegimeTributarioSAT = Tabela<TEnumRegimeTributario, TpcnRegTrib>(
    {{TEnumRegimeTributario::rtSimplesNacional, TpcnRegTrib::RTSimplesNacional},
     {TEnumRegimeTributario::rtSimplesNacionalEx, TpcnRegTrib::RTSimplesNacional},
     {TEnumRegimeTributario::rtRegimeNormal, TpcnRegTrib::RTRegimeNormal}},
    "Regime Tributário não informado ou inválido [TConvACBr.ConverteRegimeTributarioSAT].");

// The keys are the digits of the origin code, 0 to 8. Zero is a real key, the national origin, and
// not a sign of a missing value; a caller with no origin to give must not pass 0 for it. Values
// such as -1 or 9 raise. Codes 3, 5 and 8 differ only in the share of imported content: above 40,
// up to 40, and above 70 percent.
constexpr auto OrigemProduto =
    Tabela<int, TpcnOrigemMercadoria>({{0, TpcnOrigemMercadoria::oeNacional},
                                       {1, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDireta},
                                       {2, TpcnOrigemMercadoria::oeEstrangeiraAdquiridaBrasil},
                                       {3, TpcnOrigemMercadoria::oeNacionalConteudoImportacaoSuperior40},
                                       {4, TpcnOrigemMercadoria::oeNacionalProcessosBasicos},
                                       {5, TpcnOrigemMercadoria::oeNacionalConteudoImportacaoInferiorIgual40},
                                       {6, TpcnOrigemMercadoria::oeEstrangeiraImportacaoDiretaSemSimilar},
                                       {7, TpcnOrigemMercadoria::oeEstrangeiraAdquiridaBrasilSemSimilar},
                                       {8, TpcnOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70}},
                                      "Não foi possível converter Integer em TpcnOrigemMercadoria.");

// The two lines differ in calling convention, which has to agree with how the library was built.
// Anything else gives satNenhum without raising, so the caller has to handle that result itself.
constexpr auto AcessoDLL =
    Tabela<TEnumAcessoDLL, TACBrSATModelo>({{TEnumAcessoDLL::adCdecl, TACBrSATModelo::satDinamico_cdecl},
                                            {TEnumAcessoDLL::adStdcall, TACBrSATModelo::satDinamico_stdcall}},
                                           TACBrSATModelo::satNenhum, "");

// NFS-e -----------------------------------------------------------------------------------------------

constexpr auto ExigibilidadeISS = Tabela<TEnumExigibilidadeISS, TnfseExigibilidadeISS>(
    {{TEnumExigibilidadeISS::TEnumExigibilidadeISS_Exigivel, TnfseExigibilidadeISS::exiExigivel},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_NaoIncidencia, TnfseExigibilidadeISS::exiNaoIncidencia},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_Isencao, TnfseExigibilidadeISS::exiIsencao},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_Exportacao, TnfseExigibilidadeISS::exiExportacao},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_Imunidade, TnfseExigibilidadeISS::exiImunidade},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_SuspensaDecisaoJudicial,
      TnfseExigibilidadeISS::exiSuspensaDecisaoJudicial},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_SuspensaProcessoAdministrativo,
      TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo},
     {TEnumExigibilidadeISS::TEnumExigibilidadeISS_ISSFixo, TnfseExigibilidadeISS::exiISSFixo}},
    "Não foi possível converter TEnumExigibilidadeISS em TnfseExigibilidadeISS.");

// TEnumRegTriEspNFSe_Nenhum has its own line, so having no special regime is a valid answer.
// MicroempresarioIndividual and MicroempresarioEmpresaPP differ only at the end of their names and
// lead to different results; take care when editing either line.
constexpr auto RegTriEspNFSe = Tabela<TEnumRegTriEspNFSe, TnfseRegimeEspecialTributacao>(
    {{TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_Nenhum, TnfseRegimeEspecialTributacao::retNenhum},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_MicroempresaMunicipal,
      TnfseRegimeEspecialTributacao::retMicroempresaMunicipal},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_Estimativa, TnfseRegimeEspecialTributacao::retEstimativa},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_SociedadeProfissionais,
      TnfseRegimeEspecialTributacao::retSociedadeProfissionais},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_Cooperativa, TnfseRegimeEspecialTributacao::retCooperativa},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_MicroempresarioIndividual,
      TnfseRegimeEspecialTributacao::retMicroempresarioIndividual},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_MicroempresarioEmpresaPP,
      TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_LucroReal, TnfseRegimeEspecialTributacao::retLucroReal},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_LucroPresumido, TnfseRegimeEspecialTributacao::retLucroPresumido},
     {TEnumRegTriEspNFSe::TEnumRegTriEspNFSe_SimplesNacional, TnfseRegimeEspecialTributacao::retSimplesNacional}},
    "Não foi possível converter TEnumRegTriEspNFSe em TnfseRegimeEspecialTributacao.");

// Imune and Isenta form one value on both sides here, while ExigibilidadeISS keeps Isencao and
// Imunidade apart. The two conversions therefore can't be derived from one another.
constexpr auto NaturezaOuOperacaoDaNFSe = Tabela<TEnumNaturezaOuOperacaoDaNFSe, TOperacao>(
    {{TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_SemDeducao, TOperacao::toSemDeducao},
     {TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_ComDeducaoMateriais,
      TOperacao::toComDeducaoMateriais},
     {TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_ImuneIsenta, TOperacao::toImuneIsenta},
     {TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_DevolucaoSimplesRemessa,
      TOperacao::toDevolucaoSimplesRemessa},
     {TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_Intermediacao, TOperacao::toIntermediacao}},
    "Não foi possível converter TEnumNaturezaOuOperacaoDaNFSe em TOperacao.");

// Taxable services come in three variants, Tributavel, TributavelFixo and TributavelSN, with MEI
// as a case of its own. Each keeps a separate result, so nothing is lost in this conversion.
constexpr auto TipoDeTributacaoServico = Tabela<TEnumTipoDeTributacaoServico, TTributacao>(
    {{TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_IsentaISS, TTributacao::ttIsentaISS},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_NaoIncidencianoMunic,
      TTributacao::ttNaoIncidencianoMunic},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_Imune, TTributacao::ttImune},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_ExigibilidadeSusp, TTributacao::ttExigibilidadeSusp},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_NaoTributavel, TTributacao::ttNaoTributavel},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_Tributavel, TTributacao::ttTributavel},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_TributavelFixo, TTributacao::ttTributavelFixo},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_TributavelSN, TTributacao::ttTributavelSN},
     {TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_MEI, TTributacao::ttMEI}},
    "Não foi possível converter TEnumTipoDeTributacaoServico em TTributacao.");

// Bank slips ------------------------------------------------------------------------------------------

constexpr auto TipoCobrancaBancaria = Tabela<int, TACBrTipoCobranca>(
    {{1, TACBrTipoCobranca::cobBancoDoBrasil},    {3, TACBrTipoCobranca::cobBancoDaAmazonia},
     {4, TACBrTipoCobranca::cobBancoDoNordeste},  {8, TACBrTipoCobranca::cobSantander},
     {33, TACBrTipoCobranca::cobSantander},       {353, TACBrTipoCobranca::cobSantander},
     {21, TACBrTipoCobranca::cobBanestes},        {41, TACBrTipoCobranca::cobBanrisul},
     {47, TACBrTipoCobranca::cobBanese},          {70, TACBrTipoCobranca::cobBRB},
     {85, TACBrTipoCobranca::cobBancoCECRED},     {91, TACBrTipoCobranca::cobUnicredRS},
     {97, TACBrTipoCobranca::cobCrediSIS},        {99, TACBrTipoCobranca::cobUniprime},
     {104, TACBrTipoCobranca::cobCaixaEconomica}, {136, TACBrTipoCobranca::cobUnicredES},
     {237, TACBrTipoCobranca::cobBradesco},       {246, TACBrTipoCobranca::cobBancoABCBrasil},
     {341, TACBrTipoCobranca::cobItau},           {389, TACBrTipoCobranca::cobBancoMercantil},
     {399, TACBrTipoCobranca::cobHSBC},           {422, TACBrTipoCobranca::cobBancoSafra},
     {745, TACBrTipoCobranca::cobCitiBank},       {748, TACBrTipoCobranca::cobSicred},
     {756, TACBrTipoCobranca::cobBancoob}},
    "Erro ao configurar o tipo de cobrança.\r\nNúmero do Banco inválido: ");

// The numbers 240 and 400 in the names are the record lengths of the CNAB remittance files. An
// account that keeps the default set in TContaBancaria gives c400.
constexpr auto LayoutRemessa = Tabela<TEnumLayoutRemessa, TACBrLayoutRemessa>(
    {{TEnumLayoutRemessa::TEnumLayoutRemessa_240, TACBrLayoutRemessa::c240},
     {TEnumLayoutRemessa::TEnumLayoutRemessa_400, TACBrLayoutRemessa::c400}},
    "Não foi possível converter TEnumLayoutRemessa em TACBrLayoutRemessa.");

// TEnumLayoutBoleto_Outro gives lPadrao, the same as TEnumLayoutBoleto_Padrao. The result
// therefore doesn't show that a custom template was chosen; code that needs to know must test the
// source value and read NomeArquivoPersonalizado.
constexpr auto BolLayOut = Tabela<TEnumLayoutBoleto, TACBrBolLayOut>(
    {{TEnumLayoutBoleto::TEnumLayoutBoleto_Padrao, TACBrBolLayOut::lPadrao},
     {TEnumLayoutBoleto::TEnumLayoutBoleto_Carne, TACBrBolLayOut::lCarne},
     {TEnumLayoutBoleto::TEnumLayoutBoleto_Fatura, TACBrBolLayOut::lFatura},
     {TEnumLayoutBoleto::TEnumLayoutBoleto_PadraoEntrega, TACBrBolLayOut::lPadraoEntrega},
     {TEnumLayoutBoleto::TEnumLayoutBoleto_Outro, TACBrBolLayOut::lPadrao}},
    "Não foi possível converter TEnumLayoutBoleto em TACBrBolLayOut.");

// Registrada, the default of TContaBancaria, gives tctRegistrada. This is one of three account
// settings with close names: CaracteristicaCarteira has its own table below, and CodigoCarteira is
// a plain number that no table here converts.
constexpr auto TipoCarteira = Tabela<TEnumTipoCarteiraTituloBancario, TACBrTipoCarteira>(
    {{TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Registrada, TACBrTipoCarteira::tctRegistrada},
     {TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Simples, TACBrTipoCarteira::tctSimples},
     {TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Eletronica, TACBrTipoCarteira::tctEletronica}},
    "Não foi possível converter TEnumTipoCarteiraTituloBancario em TACBrTipoCarteira.");

// Says who issues the slip. The bank side has three variants, first issue, reissue and no reissue,
// and the client side has one, which is the default of TContaBancaria.
constexpr auto ResponEmissao = Tabela<TEnumResponEmissaoTituloBancario, TACBrResponEmissao>(
    {{TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_BancoEmite, TACBrResponEmissao::tbBancoEmite},
     {TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_CliEmite, TACBrResponEmissao::tbCliEmite},
     {TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_BancoReemite,
      TACBrResponEmissao::tbBancoReemite},
     {TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_BancoNaoReemite,
      TACBrResponEmissao::tbBancoNaoReemite}},
    "Não foi possível converter TEnumResponEmissaoTituloBancario em TACBrResponEmissao.");

// TEnumCaracteristicaCarteira_Simples and TEnumTipoCarteiraTituloBancario_Simples are unrelated
// values: this one gives tcSimples, the other tctSimples.
constexpr auto CaracteristicaCarteira = Tabela<TEnumCaracteristicaCarteira, TACBrCaracTitulo>(
    {{TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Simples, TACBrCaracTitulo::tcSimples},
     {TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Vinculada, TACBrCaracTitulo::tcVinculada},
     {TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Caucionada, TACBrCaracTitulo::tcCaucionada},
     {TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Descontada, TACBrCaracTitulo::tcDescontada},
     {TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Vendor, TACBrCaracTitulo::tcVendor}},
    "Não foi possível converter TEnumCaracteristicaCarteira em TACBrCaracTitulo.");

// The one table whose result is a plain int. The compiler can't tell this result from any other
// number, so the caller has to take care where it is assigned.
constexpr auto TipoDocumento = Tabela<TEnumTipoDocumentoTituloBancario, int>(
    {{TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Tradicional, TipoDocumentoTradicional},
     {TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Escritural, TipoDocumentoEscritural}},
    "Não foi possível converter TEnumTipoDocumentoTituloBancario em TACBrTipoDocumento.");

// NaoInformado and ClienteDistribui both give tceCedente. NaoInformado is what a new
// TContaBancaria holds, so an account on which nobody set the distribution is treated as one whose
// holder delivers the slips.
constexpr auto DistribuicaoBoleto = Tabela<TEnumDistribuicaoBoleto, TACBrCarteiraEnvio>(
    {{TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_NaoInformado, TACBrCarteiraEnvio::tceCedente},
     {TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_ClienteDistribui, TACBrCarteiraEnvio::tceCedente},
     {TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_BancoDistribui, TACBrCarteiraEnvio::tceBanco},
     {TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_BancoEnviaPorEmail, TACBrCarteiraEnvio::tceBancoEmail}},
    "Não foi possível converter TEnumDistribuicaoBoleto em TACBrCarteiraEnvio.");

// Six kinds of partner fold into three: Juridica, ME and Filial become pJuridica, while Entidade
// and Especial become pOutras. A new partner kind raises until it is given a line.
constexpr auto TipoParceiro =
    Tabela<TEnumTipoParceiro, TACBrPessoa>({{TEnumTipoParceiro::TEnumTipoParceiro_Fisica, TACBrPessoa::pFisica},
                                            {TEnumTipoParceiro::TEnumTipoParceiro_Juridica, TACBrPessoa::pJuridica},
                                            {TEnumTipoParceiro::TEnumTipoParceiro_ME, TACBrPessoa::pJuridica},
                                            {TEnumTipoParceiro::TEnumTipoParceiro_Filial, TACBrPessoa::pJuridica},
                                            {TEnumTipoParceiro::TEnumTipoParceiro_Entidade, TACBrPessoa::pOutras},
                                            {TEnumTipoParceiro::TEnumTipoParceiro_Especial, TACBrPessoa::pOutras}},
                                           "Não foi possível converter TEnumTipoParceiro em TACBrPessoa.");

// The issuer's side knows only two kinds here. A partner of kind Entidade, which is pOutras in the
// table above, comes out as pJuridica, and so does any kind added later, without an error.
constexpr auto TipoParceiroCedente = Tabela<TEnumTipoParceiro, TACBrPessoaCedente>(
    {{TEnumTipoParceiro::TEnumTipoParceiro_Fisica, TACBrPessoaCedente::pFisica}}, TACBrPessoaCedente::pJuridica, "");

// Four kinds of fine reduce to percentage or fixed amount. PercentualCorrigido gives the same
// cmPercentual as Percentual, so whether the fine is corrected must be read from the source value.
constexpr auto TipoDeMulta = Tabela<TEnumTipoDeMulta, TACBrCodigoMulta>(
    {{TEnumTipoDeMulta::TEnumTipoDeMulta_PercentualCorrigido, TACBrCodigoMulta::cmPercentual},
     {TEnumTipoDeMulta::TEnumTipoDeMulta_Percentual, TACBrCodigoMulta::cmPercentual},
     {TEnumTipoDeMulta::TEnumTipoDeMulta_Valor, TACBrCodigoMulta::cmValorFixo},
     {TEnumTipoDeMulta::TEnumTipoDeMulta_ValorCorrigido, TACBrCodigoMulta::cmValorFixo}},
    "Não foi possível converter TEnumTipoDeMulta em TACBrCodigoMulta.");

// Amount and rate, per day and per month, are four separate results, so the unit of the interest
// figure survives the conversion. Isento is a line of its own: charging no interest is a valid
// setting and not a missing one.
constexpr auto TipoDeJurosMora = Tabela<TEnumTipoDeJurosMora, TACBrCodigoJuros>(
    {{TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_ValorDia, TACBrCodigoJuros::cjValorDia},
     {TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_TaxaMensal, TACBrCodigoJuros::cjTaxaMensal},
     {TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_Isento, TACBrCodigoJuros::cjIsento},
     {TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_ValorMensal, TACBrCodigoJuros::cjValorMensal},
     {TEnumTipoDeJurosMora::TEnumTipoDeJurosMora_TaxaDiaria, TACBrCodigoJuros::cjTaxaDiaria}},
    "Não foi possível converter TEnumTipoDeJurosMora em TACBrCodigoJuros.");

// The result says only how days are counted, not whether a protest is wanted. SemInstrucoes and
// NaoProtestar give diCorridos, the same as ProtestarDiasCorridos, so the caller must test the
// source value before acting on it.
constexpr auto TipoDiasProtesto = Tabela<TEnumTipoDiasProtesto, TACBrTipoDiasIntrucao>(
    {{TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_ProtestarDiasUteis, TACBrTipoDiasIntrucao::diUteis},
     {TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_SemInstrucoes, TACBrTipoDiasIntrucao::diCorridos},
     {TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_ProtestarDiasCorridos, TACBrTipoDiasIntrucao::diCorridos},
     {TEnumTipoDiasProtesto::TEnumTipoDiasProtesto_NaoProtestar, TACBrTipoDiasIntrucao::diCorridos}},
    "Não foi possível converter TEnumTipoDiasProtesto em TACBrTipoDiasIntrucao.");

// Devices and label printers --------------------------------------------------------------------------

constexpr auto SerialParity = Tabela<TEnumSerialParity, TACBrSerialParity>(
    {{TEnumSerialParity::TEnumSerialParity_None, TACBrSerialParity::pNone},
     {TEnumSerialParity::TEnumSerialParity_Odd, TACBrSerialParity::pOdd},
     {TEnumSerialParity::TEnumSerialParity_Even, TACBrSerialParity::pEven},
     {TEnumSerialParity::TEnumSerialParity_Mark, TACBrSerialParity::pMark},
     {TEnumSerialParity::TEnumSerialParity_Space, TACBrSerialParity::pSpace}},
    "Não foi possível converter TEnumSerialParity em TACBrSerialParity.");

// The middle value stands for one and a half stop bits and has a name in both enums. The number in
// a name is not its numeric value, so a plain integer can't be cast in its place.
constexpr auto SerialStop =
    Tabela<TEnumSerialStop, TACBrSerialStop>({{TEnumSerialStop::TEnumSerialStop_1, TACBrSerialStop::s1},
                                              {TEnumSerialStop::TEnumSerialStop_1eMeio, TACBrSerialStop::s1eMeio},
                                              {TEnumSerialStop::TEnumSerialStop_2, TACBrSerialStop::s2}},
                                             "Não foi possível converter TEnumSerialStop em TACBrSerialStop.");

// Nenhum is a listed choice, so running without flow control is accepted. XON/XOFF works with
// characters in the data stream, while RTS/CTS and DTR/DSR use separate lines of the serial port.
constexpr auto HandShake =
    Tabela<TEnumHandShake, TACBrHandShake>({{TEnumHandShake::TEnumHandShake_Nenhum, TACBrHandShake::hsNenhum},
                                            {TEnumHandShake::TEnumHandShake_XON_XOFF, TACBrHandShake::hsXON_XOFF},
                                            {TEnumHandShake::TEnumHandShake_RTS_CTS, TACBrHandShake::hsRTS_CTS},
                                            {TEnumHandShake::TEnumHandShake_DTR_DSR, TACBrHandShake::hsDTR_DSR}},
                                           "Não foi possível converter TEnumHandShake em TACBrHandShake.");

// Normal gives etqNenhum, so a printer that speaks none of the label languages is not an error
// here. Code that goes on to print labels has to check for that result first.
constexpr auto TipoComunicacaoImpressora = Tabela<TEnumTipoComunicacaoImpressora, TACBrETQModelo>(
    {{TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_Normal, TACBrETQModelo::etqNenhum},
     {TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_PPLA, TACBrETQModelo::etqPpla},
     {TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_PPLB, TACBrETQModelo::etqPplb},
     {TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_ZPLII, TACBrETQModelo::etqZPLII},
     {TEnumTipoComunicacaoImpressora::TEnumTipoComunicacaoImpressora_EPL2, TACBrETQModelo::etqEpl2}},
    "Não foi possível converter TEnumTipoComunicacaoImpressora em TACBrETQModelo.");

// Only these three densities are known. There is no rounding to the nearest one, because the keys
// are enumerators and not numbers.
constexpr auto DPIImpressora =
    Tabela<TEnumDPIImpressora, TACBrETQDPI>({{TEnumDPIImpressora::TEnumDPIImpressora_203, TACBrETQDPI::dpi203},
                                             {TEnumDPIImpressora::TEnumDPIImpressora_300, TACBrETQDPI::dpi300},
                                             {TEnumDPIImpressora::TEnumDPIImpressora_600, TACBrETQDPI::dpi600}},
                                            "Não foi possível converter TEnumDPIImpressora em TACBrETQDPI.");

// The choice of unit affects how every measure sent with it is read: 50 means 50 mm under
// Milimetros but 5 mm under DecimoDeMilimetros. The figures themselves are not converted here, so
// they must already be in the chosen unit.
constexpr auto UnidadeImpressora = Tabela<TEnumUnidadeImpressora, TACBrETQUnidade>(
    {{TEnumUnidadeImpressora::TEnumUnidadeImpressora_Milimetros, TACBrETQUnidade::etqMilimetros},
     {TEnumUnidadeImpressora::TEnumUnidadeImpressora_Polegadas, TACBrETQUnidade::etqPolegadas},
     {TEnumUnidadeImpressora::TEnumUnidadeImpressora_Dots, TACBrETQUnidade::etqDots},
     {TEnumUnidadeImpressora::TEnumUnidadeImpressora_DecimoDeMilimetros, TACBrETQUnidade::etqDecimoDeMilimetros}},
    "Não foi possível converter TEnumUnidadeImpressora em TACBrETQUnidade.");

// The lines run 270, 180, 90 and not upwards. As the search goes by value, this has no influence;
// what matters is that each angle faces the same angle.
constexpr auto OrientacaoEtiqueta = Tabela<TEnumOrientacaoEtiqueta, TACBrETQOrientacao>(
    {{TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_Normal, TACBrETQOrientacao::orNormal},
     {TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_270, TACBrETQOrientacao::or270},
     {TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_180, TACBrETQOrientacao::or180},
     {TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_90, TACBrETQOrientacao::or90}},
    "Não foi possível converter TEnumOrientacaoEtiqueta em TACBrETQOrientacao.");

// Only the kind of bar code is translated. Whether the text fits the kind, such as 13 digits for
// EAN13 or 8 for EAN8, is not checked here.
constexpr auto TipoCodBarraImpressora = Tabela<TEnumTipoCodBarraImpressora, TACBrTipoCodBarra>(
    {{TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_EAN13, TACBrTipoCodBarra::barEAN13},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_EAN8, TACBrTipoCodBarra::barEAN8},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_STANDARD, TACBrTipoCodBarra::barSTANDARD},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_INTERLEAVED, TACBrTipoCodBarra::barINTERLEAVED},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_CODE128, TACBrTipoCodBarra::barCODE128},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_CODE39, TACBrTipoCodBarra::barCODE39},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_CODE93, TACBrTipoCodBarra::barCODE93},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_UPCA, TACBrTipoCodBarra::barUPCA},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_CODABAR, TACBrTipoCodBarra::barCODABAR},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_MSI, TACBrTipoCodBarra::barMSI},
     {TEnumTipoCodBarraImpressora::TEnumTipoCodBarraImpressora_CODE11, TACBrTipoCodBarra::barCODE11}},
    "Não foi possível converter TEnumTipoCodBarraImpressora em TACBrTipoCodBarra.");

// Padrao is a third state beside yes and no and is passed on as becPadrao, so the setting must not
// be reduced to a bool before this conversion.
constexpr auto ExibeCodigoBarraEtiqueta = Tabela<TEnumExibeCodigoBarraEtiqueta, TACBrETQBarraExibeCodigo>(
    {{TEnumExibeCodigoBarraEtiqueta::TEnumExibeCodigoBarraEtiqueta_Padrao, TACBrETQBarraExibeCodigo::becPadrao},
     {TEnumExibeCodigoBarraEtiqueta::TEnumExibeCodigoBarraEtiqueta_Sim, TACBrETQBarraExibeCodigo::becSIM},
     {TEnumExibeCodigoBarraEtiqueta::TEnumExibeCodigoBarraEtiqueta_Nao, TACBrETQBarraExibeCodigo::becNAO}},
    "Não foi possível converter TEnumExibeCodigoBarraEtiqueta em TACBrETQBarraExibeCodigo.");

} // namespace

// An unlisted code, the empty text included, gives cstVazio and no exception. The caller has to
// test for cstVazio if a missing code should stop the document.
TpcnCSTIcms TConvACBr::ConverteCSTDeICMS(const std::string& pCST) {
    // The std::string is passed as a view without a copy. That holds because the view is used only
    // during the search and the result is an enum.
    return CSTDeICMS(pCST);
}
// Answers csosnVazio for an unknown code, the counterpart of cstVazio above.
TpcnCSOSNIcms TConvACBr::ConverteCSOSNDeICMS(const std::string& pCSOSN) {
    return CSOSNDeICMS(pCSOSN);
}
// Unlike the ICMS conversions, this one has no "empty" result: an unknown or blank code gives
// pis01, just as "01" does. A caller that must notice a missing code has to check the text
// beforehand.
TpcnCstPis TConvACBr::ConverteCSTDePIS(const std::string& pCST) {
    return CstPisCofins(pCST, TpcnCstPis::pis01);
}
// Follows the PIS conversion with cof01 as its fallback. Since both read the same list, a given
// valid code lands on the same position in both enums.
TpcnCstCofins TConvACBr::ConverteCSTDeCOFINS(const std::string& pCST) {
    return CstPisCofins(pCST, TpcnCstCofins::cof01);
}

// A payment kind without a line gives fpOutro. tfSemPagamento is listed, so "no payment" stays
// distinct from "other" in this result.
TpcnFormaPagamento TConvACBr::ConverteFormaPagamento(TEnumTipoPagamento pMeioPagamento) {
    return FormaPagamento(pMeioPagamento);
}
// Takes the same source type as ConverteFormaPagamento but answers with another set of codes. For
// tfBoletoBancario the two give fpBoletoBancario and mpCreditoLoja, so neither result may be
// worked out from the other.
TpcnCodigoMP TConvACBr::ConverteMeioPagamento(TEnumTipoPagamento pMeioPagamento) {
    return MeioPagamento(pMeioPagamento);
}
// Raises for an unlisted brand, while the two payment conversions above fall back. A caller that
// handles several payments must expect the exception partway through.
TpcnBandeiraCartao TConvACBr::ConverteBandeiraCartao(TEnumBandeiraCartao pValor) {
    return BandeiraCartao(pValor);
}
TtpIntegra TConvACBr::ConverteTipoIntegracaoPagamento(TEnumTipoIntegracaoPagamento pValor) {
    return TipoIntegracaoPagamento(pValor);
}

// Only mdNFe gives moNFe. Every other model ends as moNFCe, so a source model that is neither of
// the two must be kept away from this call.
TpcnModeloDF TConvACBr::ConverteModeloDocFiscal(TEnumModeloDocumento pModelo) {
    return ModeloDocFiscal(pModelo);
}
TDFeEnvironment TConvACBr::ConverteAmbienteSEFAZ(TEnumAmbienteSEFAZ pAmbiente) {
    return AmbienteSEFAZ(pAmbiente);
}
// Shares its name with the conversion below; the argument's type decides which one runs. Both
// enums are scoped in their use here, so a plain integer needs an explicit cast before either can
// be called.
TpcnTipoEmissao TConvACBr::ConverteTipoEmissao(TEnumTipoEmissao pValor) {
    return TipoEmissao(pValor);
}
// The single conversion in this class that leads from an ACBr value back to the program's own. It
// raises for a mode the program has no equivalent for.
TEnumTipoEmissao TConvACBr::ConverteTipoEmissao(TpcnTipoEmissao pValor) {
    return TipoEmissaoReversa(pValor);
}
TpcnFinalidadeNFe TConvACBr::ConverteFinalidadeNFe(TEnumFinalidadeNfe pValor) {
    return FinalidadeNFe(pValor);
}
TpcnTipoNFe TConvACBr::ConverteTipoDocumentoFiscal(TEnumTipoDocumentoFiscal pValor) {
    return TipoDocumentoFiscal(pValor);
}
TpcnDestinoOperacao TConvACBr::ConverteIdDestinoOperacao(TEnumIdDestinoOperacao pValor) {
    return IdDestinoOperacao(pValor);
}
TpcnPresencaComprador TConvACBr::ConverteIndicadorPresenca(TEnumIndicadorPresenca pValor) {
    return IndicadorPresenca(pValor);
}
// Raises when the regime is missing from the table, so no document goes on with an assumed one.
TpcnCRT TConvACBr::ConverteRegimeTributario(TEnumRegimeTributario pValor) {
    return RegimeTributario(pValor);
}
TpcnDeterminacaoBaseIcms TConvACBr::ConverteModalidadeBC(TEnumModalidadeBC pValor) {
    return ModalidadeBC(pValor);
}
TpcnDeterminacaoBaseIcmsST TConvACBr::ConverteModalidadeBCST(TEnumModalidadeBCST pValor) {
    return ModalidadeBCST(pValor);
}
TpcnMotivoDesoneracaoICMS TConvACBr::ConverteMotivoDesoneracao(TEnumMotivoDesoneracao pValor) {
    return MotivoDesoneracao(pValor);
}
TpcnECFModRef TConvACBr::ConverteModeloFiscalCFRef(TEnumModeloFiscalCFRef pValor) {
    return ModeloFiscalCFRef(pValor);
}
// Depends on a one-line table, so callers should be ready for the exception with every model but
// NFRefModelo11A.
TpcteModeloNF TConvACBr::ConverteModeloFiscalNFRef(TEnumModeloFiscalNFRef pValor) {
    return ModeloFiscalNFRef(pValor);
}
TPosRecibo TConvACBr::ConvertePosicaoReciboDanfe(TEnumPosicaoReciboDanfe pValor) {
    return PosicaoReciboDanfe(pValor);
}

// Both Simples Nacional values give RTSimplesNacional. The excess revenue case can't be seen in
// the result, and for NF-e the other conversion, ConverteRegimeTributario, must be used.
TpcnRegTrib TConvACBr::ConverteRegimeTributarioSAT(TEnumRegimeTributario pValor) {
    return RegimeTributarioSAT(pValor);
}
// Takes the origin as a number. A code held as text has to be converted first, and a conversion
// that yields 0 on failure would pass here as a national product.
TpcnOrigemMercadoria TConvACBr::ConverteOrigemProduto(int pOrigemProduto) {
    return OrigemProduto(pOrigemProduto);
}
TACBrSATModelo TConvACBr::ConverteAcessoDLL(TEnumAcessoDLL pAcessoDLL) {
    return AcessoDLL(pAcessoDLL);
}

// Isencao, Imunidade and NaoIncidencia stay three separate results, as do the two grounds for
// suspension, by court decision and by administrative process. An unlisted value raises.
TnfseExigibilidadeISS TConvACBr::ConverteExigibilidadeISS(TEnumExigibilidadeISS pValor) {
    return ExigibilidadeISS(pValor);
}
TnfseRegimeEspecialTributacao TConvACBr::ConverteRegTriEspNFSe(TEnumRegTriEspNFSe pValor) {
    return RegTriEspNFSe(pValor);
}
TOperacao TConvACBr::ConverteNaturezaOuOperacaoDaNFSe(TEnumNaturezaOuOperacaoDaNFSe pValor) {
    return NaturezaOuOperacaoDaNFSe(pValor);
}
TTributacao TConvACBr::ConverteTipoDeTributacaoServico(TEnumTipoDeTributacaoServico pValor) {
    return TipoDeTributacaoServico(pValor);
}

// Finds the ACBr bank from the bank's number. Several numbers may lead to one bank: 8, 33 and 353
// all give cobSantander, so the number can't be recovered from the result and must be kept by the
// caller.
TACBrTipoCobranca TConvACBr::GetTipoCobrancaBancaria(int NumeroBanco) {
    // Procura is used in place of operator() because the latter would raise with the fixed text
    // alone. An empty result here means that no line names the number, as this table has no
    // fallback.
    if (const auto tipo = TipoCobrancaBancaria.Procura(NumeroBanco)) {
        return *tipo;
    }
    // The table's message ends in a colon and a space, ready for the number. It is written without
    // leading zeros, so bank 002 shows as 2. The text holds a line break and therefore spans two
    // lines when displayed.
    throw TKorvelException(std::string(TipoCobrancaBancaria.Mensagem) + std::to_string(NumeroBanco));
}
TACBrLayoutRemessa TConvACBr::ConverteLayoutRemessa(TEnumLayoutRemessa pValor) {
    return LayoutRemessa(pValor);
}
// Raises for a layout without a line, while the custom layout passes as the standard one.
TACBrBolLayOut TConvACBr::ConverteBolLayOut(TEnumLayoutBoleto pValor) {
    return BolLayOut(pValor);
}
TACBrTipoCarteira TConvACBr::ConverteTipoCarteira(TEnumTipoCarteiraTituloBancario pValor) {
    return TipoCarteira(pValor);
}
TACBrResponEmissao TConvACBr::ConverteResponEmissao(TEnumResponEmissaoTituloBancario pValor) {
    return ResponEmissao(pValor);
}
TACBrCaracTitulo TConvACBr::ConverteCaracteristicaCarteira(TEnumCaracteristicaCarteira pValor) {
    return CaracteristicaCarteira(pValor);
}
// Returns one of the constants TipoDocumentoTradicional or TipoDocumentoEscritural. A new
// TContaBancaria holds Escritural and so leads to the second.
int TConvACBr::ConverteTipoDocumento(TEnumTipoDocumentoTituloBancario pValor) {
    return TipoDocumento(pValor);
}
TACBrCarteiraEnvio TConvACBr::ConverteDistribuicaoBoleto(TEnumDistribuicaoBoleto pValor) {
    return DistribuicaoBoleto(pValor);
}
// For the other party of a slip this keeps pOutras as a third kind. The issuer goes through
// ConverteTipoParceiroCedente, whose result type has the same enumerator names pFisica and
// pJuridica but is a separate enum.
TACBrPessoa TConvACBr::ConverteTipoParceiro(TEnumTipoParceiro pValor) {
    return TipoParceiro(pValor);
}
// Never raises: whatever is not Fisica counts as a company.
TACBrPessoaCedente TConvACBr::ConverteTipoParceiroCedente(TEnumTipoParceiro pValor) {
    return TipoParceiroCedente(pValor);
}
// Gives the kind of fine only. The amount or percentage travels separately and has to match the
// kind returned.
TACBrCodigoMulta TConvACBr::ConverteTipoDeMulta(TEnumTipoDeMulta pValor) {
    return TipoDeMulta(pValor);
}
TACBrCodigoJuros TConvACBr::ConverteTipoDeJurosMora(TEnumTipoDeJurosMora pValor) {
    return TipoDeJurosMora(pValor);
}
// Gives ProtestarDiasUteis as business days and the other three listed values as calendar days.
TACBrTipoDiasIntrucao TConvACBr::ConverteTipoDiasProtesto(TEnumTipoDiasProtesto pValor) {
    return TipoDiasProtesto(pValor);
}

// None is a listed parity and gives pNone. A value read from stored settings that matches no line
// raises here, before it can reach the port.
TACBrSerialParity TConvACBr::ConverteSerialParity(TEnumSerialParity pValor) {
    return SerialParity(pValor);
}
TACBrSerialStop TConvACBr::ConverteSerialStop(TEnumSerialStop pValor) {
    return SerialStop(pValor);
}
TACBrHandShake TConvACBr::ConverteHandShake(TEnumHandShake pValor) {
    return HandShake(pValor);
}
// Raises for an unlisted language, while a normal printer yields etqNenhum; the two cases need
// separate handling by the caller.
TACBrETQModelo TConvACBr::ConverteTipoComunicacaoImpressora(TEnumTipoComunicacaoImpressora pValor) {
    return TipoComunicacaoImpressora(pValor);
}
TACBrETQDPI TConvACBr::ConverteDPIImpressora(TEnumDPIImpressora pValor) {
    return DPIImpressora(pValor);
}
TACBrETQUnidade TConvACBr::ConverteUnidadeImpressora(TEnumUnidadeImpressora pValor) {
    return UnidadeImpressora(pValor);
}
// Only quarter turns exist, so any other angle has to be settled before a TEnumOrientacaoEtiqueta
// is formed.
TACBrETQOrientacao TConvACBr::ConverteOrientacaoEtiqueta(TEnumOrientacaoEtiqueta pValor) {
    return OrientacaoEtiqueta(pValor);
}
TACBrTipoCodBarra TConvACBr::ConverteTipoCodBarraImpressora(TEnumTipoCodBarraImpressora pValor) {
    return TipoCodBarraImpressora(pValor);
}
// Keeps the printer's default as a result of its own instead of settling it here as yes or no.
TACBrETQBarraExibeCodigo TConvACBr::ConverteExibeCodigoBarraEtiqueta(TEnumExibeCodigoBarraEtiqueta pValor) {
    return ExibeCodigoBarraEtiqueta(pValor);
}
