#include "fiscal/edocs/components/KVUConversoesACBr.h"

#include "shared/base/KVUKorvelException.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const TKorvelException& e) {
        return e.Message();
    }
    return "";
}

} // namespace

TEST(TConvACBr, TaxCodesAreComparedExactly) {
    EXPECT_EQ(TConvACBr::ConverteCSTDeICMS("90"), TpcnCSTIcms::cst90);
    EXPECT_EQ(TpcnCSTIcmsToCodigo(TConvACBr::ConverteCSTDeICMS("90")), "90");
    EXPECT_EQ(TConvACBr::ConverteCSTDeICMS("00"), TpcnCSTIcms::cst00);
    for (const char* texto : {"9", " 90", "", "90 "}) {
        EXPECT_EQ(TConvACBr::ConverteCSTDeICMS(texto), TpcnCSTIcms::cstVazio) << '"' << texto << '"';
    }
    EXPECT_EQ(TConvACBr::ConverteCSOSNDeICMS("500"), TpcnCSOSNIcms::csosn500);
    EXPECT_EQ(TConvACBr::ConverteCSOSNDeICMS("501"), TpcnCSOSNIcms::csosnVazio);

    EXPECT_EQ(TConvACBr::ConverteCSTDePIS("99"), TpcnCstPis::pis99);
    EXPECT_EQ(TConvACBr::ConverteCSTDePIS("49"), TpcnCstPis::pis49);
    EXPECT_EQ(TConvACBr::ConverteCSTDePIS("67"), TpcnCstPis::pis67);
    EXPECT_EQ(TConvACBr::ConverteCSTDePIS("100"), TpcnCstPis::pis01);
    EXPECT_EQ(TConvACBr::ConverteCSTDePIS("57"), TpcnCstPis::pis01);
    EXPECT_EQ(TConvACBr::ConverteCSTDeCOFINS("75"), TpcnCstCofins::cof75);
    EXPECT_EQ(TpcnCstCofinsToCodigo(TConvACBr::ConverteCSTDeCOFINS("98")), "98");
    EXPECT_EQ(TConvACBr::ConverteCSTDeCOFINS(""), TpcnCstCofins::cof01);
}

TEST(TConvACBr, PaymentsDifferBetweenNFeAndCFe) {
    EXPECT_EQ(TConvACBr::ConverteMeioPagamento(TEnumTipoPagamento::tfBoletoBancario), TpcnCodigoMP::mpCreditoLoja);
    EXPECT_EQ(TpcnCodigoMPToCodigo(TConvACBr::ConverteMeioPagamento(TEnumTipoPagamento::tfBoletoBancario)), "05");
    EXPECT_EQ(TConvACBr::ConverteFormaPagamento(TEnumTipoPagamento::tfBoletoBancario),
              TpcnFormaPagamento::fpBoletoBancario);
    EXPECT_EQ(TpcnFormaPagamentoToCodigo(TConvACBr::ConverteFormaPagamento(TEnumTipoPagamento::tfBoletoBancario)),
              "15");
    EXPECT_EQ(TConvACBr::ConverteFormaPagamento(TEnumTipoPagamento::tfOutros), TpcnFormaPagamento::fpOutro);
    EXPECT_EQ(TConvACBr::ConverteMeioPagamento(TEnumTipoPagamento::tfSemPagamento), TpcnCodigoMP::mpOutros);
    EXPECT_EQ(TConvACBr::ConverteBandeiraCartao(TEnumBandeiraCartao::bcMastercard), TpcnBandeiraCartao::bcMasterCard);
    EXPECT_EQ(Erro([] { TConvACBr::ConverteBandeiraCartao(TEnumBandeiraCartao::bcVazio); }),
              "Não foi possível converter TEnumBandeiraCartao em TpcnBandeiraCartao.");
    EXPECT_EQ(TConvACBr::ConverteTipoIntegracaoPagamento(TEnumTipoIntegracaoPagamento::tiVazio),
              TtpIntegra::tiNaoInformado);
}

TEST(TConvACBr, DocumentKinds) {
    EXPECT_EQ(TConvACBr::ConverteModeloDocFiscal(TEnumModeloDocumento::mdNFe), TpcnModeloDF::moNFe);
    EXPECT_EQ(TConvACBr::ConverteModeloDocFiscal(TEnumModeloDocumento::mdCFeSAT), TpcnModeloDF::moNFCe);
    EXPECT_EQ(TConvACBr::ConverteAmbienteSEFAZ(TEnumAmbienteSEFAZ::amProducao), TDFeEnvironment::Production);
    EXPECT_EQ(TConvACBr::ConverteAmbienteSEFAZ(TEnumAmbienteSEFAZ::amHomologacao), TDFeEnvironment::Homologation);
    EXPECT_EQ(TConvACBr::ConverteTipoEmissao(TEnumTipoEmissao::TEnumTipoEmissao_OffLine), TpcnTipoEmissao::teOffLine);
    EXPECT_EQ(TConvACBr::ConverteTipoEmissao(TpcnTipoEmissao::teSVCRS), TEnumTipoEmissao::TEnumTipoEmissao_SVCRS);
    EXPECT_EQ(TConvACBr::ConverteIndicadorPresenca(TEnumIndicadorPresenca::ipNaoInformado),
              TpcnPresencaComprador::pcNao);
    EXPECT_EQ(TConvACBr::ConverteIndicadorPresenca(TEnumIndicadorPresenca::ipOperacaoNaoPresencial),
              TpcnPresencaComprador::pcOutros);
    EXPECT_EQ(TConvACBr::ConverteMotivoDesoneracao(TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_ORGAO_FOMENTO),
              TpcnMotivoDesoneracaoICMS::mdiOrgaoFomento);
    EXPECT_EQ(TConvACBr::ConverteRegimeTributarioSAT(TEnumRegimeTributario::rtSimplesNacionalEx),
              TpcnRegTrib::RTSimplesNacional);
    EXPECT_EQ(TConvACBr::ConverteOrigemProduto(8), TpcnOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70);
    EXPECT_EQ(TConvACBr::ConverteAcessoDLL(TEnumAcessoDLL::adNenhum), TACBrSATModelo::satNenhum);
    EXPECT_EQ(TConvACBr::ConverteTipoParceiroCedente(TEnumTipoParceiro::TEnumTipoParceiro_Especial),
              TACBrPessoaCedente::pJuridica);
    EXPECT_EQ(
        TConvACBr::ConverteTipoDocumento(TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Escritural),
        2);
    EXPECT_EQ(TConvACBr::ConverteBolLayOut(TEnumLayoutBoleto::TEnumLayoutBoleto_Outro), TACBrBolLayOut::lPadrao);
}

TEST(TConvACBr, BanksByNumber) {
    EXPECT_EQ(TConvACBr::GetTipoCobrancaBancaria(33), TACBrTipoCobranca::cobSantander);
    EXPECT_EQ(TConvACBr::GetTipoCobrancaBancaria(353), TACBrTipoCobranca::cobSantander);
    EXPECT_EQ(TConvACBr::GetTipoCobrancaBancaria(756), TACBrTipoCobranca::cobBancoob);
    EXPECT_EQ(Erro([] { TConvACBr::GetTipoCobrancaBancaria(2); }),
              "Erro ao configurar o tipo de cobrança.\r\nNúmero do Banco inválido: 2");
}

// The values no line names raise the conversion's message; nothing is invented for a document.
TEST(TConvACBr, ValuesOutsideTheTablesRaise) {
    const struct {
        std::function<void()> Chamada;
        const char* Mensagem;
    } casos[] = {
        {[] { TConvACBr::ConverteFinalidadeNFe(TEnumFinalidadeNfe::fnNaoDefinido); },
         "Não foi possível converter TEnumFinalidadeNFe em TpcnFinalidadeNFe."},
        {[] { TConvACBr::ConverteTipoDocumentoFiscal(TEnumTipoDocumentoFiscal::tpNaoInformado); },
         "Não foi possível converter TEnumTipoDocumentoFiscal em TpcnTipoNFe."},
        {[] { TConvACBr::ConverteIdDestinoOperacao(TEnumIdDestinoOperacao::doNaoInformado); },
         "Não foi possível converter TEnumIdDestinoOperacao em TpcnDestinoOperacao."},
        {[] { TConvACBr::ConverteRegimeTributario(TEnumRegimeTributario::rtVazio); },
         "Regime Tributário não informado ou inválido [TConvACBr.ConverteRegimeTributario]."},
        {[] { TConvACBr::ConverteRegimeTributarioSAT(TEnumRegimeTributario::rtVazio); },
         "Regime Tributário não informado ou inválido [TConvACBr.ConverteRegimeTributarioSAT]."},
        {[] { TConvACBr::ConverteExigibilidadeISS(TEnumExigibilidadeISS::TEnumExigibilidadeISS_Nulo); },
         "Não foi possível converter TEnumExigibilidadeISS em TnfseExigibilidadeISS."},
        {[] {
             TConvACBr::ConverteNaturezaOuOperacaoDaNFSe(
                 TEnumNaturezaOuOperacaoDaNFSe::TEnumNaturezaOuOperacaoDaNFSe_Nulo);
         },
         "Não foi possível converter TEnumNaturezaOuOperacaoDaNFSe em TOperacao."},
        {[] {
             TConvACBr::ConverteTipoDeTributacaoServico(
                 TEnumTipoDeTributacaoServico::TEnumTipoDeTributacaoServico_Nulo);
         },
         "Não foi possível converter TEnumTipoDeTributacaoServico em TTributacao."},
        // the four the tables leave open
        {[] { TConvACBr::ConverteMotivoDesoneracao(TEnumMotivoDesoneracao::TEnumMotivoDesoneracao_NaoDefinido); },
         "Não foi possível converter TEnumMotivoDesoneracao em TpcnMotivoDesoneracaoICMS."},
        {[] { TConvACBr::ConverteTipoEmissao(TpcnTipoEmissao::teContingencia); },
         "Não foi possível converter TpcnTipoEmissao em TEnumTipoEmissao."},
        {[] { TConvACBr::ConverteTipoEmissao(TpcnTipoEmissao::teSVCSP); },
         "Não foi possível converter TpcnTipoEmissao em TEnumTipoEmissao."},
        {[] { TConvACBr::ConverteOrientacaoEtiqueta(TEnumOrientacaoEtiqueta::TEnumOrientacaoEtiqueta_Nulo); },
         "Não foi possível converter TEnumOrientacaoEtiqueta em TACBrETQOrientacao."},
        {[] { TConvACBr::ConverteOrigemProduto(9); }, "Não foi possível converter Integer em TpcnOrigemMercadoria."},
        {[] { TConvACBr::ConverteOrigemProduto(-1); }, "Não foi possível converter Integer em TpcnOrigemMercadoria."},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(Erro(caso.Chamada), caso.Mensagem);
    }
}
