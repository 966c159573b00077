/*
 * Pins the text that enumerators of the fiscal layouts become when a document is written. The
 * conversions are free functions without state: a value goes in, and its code comes out as a
 * string or std::invalid_argument is raised. A changed code would alter the documents produced, so
 * expectations are literal strings rather than values computed from the enumerators.
 */
#include "platform/dfe/CFeKinds.h"
#include "platform/dfe/DFeConfiguration.h"
#include "platform/dfe/NFSeKinds.h"
#include "platform/dfe/NFeKinds.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(KindCodes, DocumentsWriteTheLayoutsCodes) {
    EXPECT_EQ(TpcnCSTIcmsToCodigo(TpcnCSTIcms::cst00), "00");
    EXPECT_EQ(TpcnCSTIcmsToCodigo(TpcnCSTIcms::cst60), "60");
    // An empty code is a valid result here: this value converts to no text and does not raise.
    EXPECT_EQ(TpcnCSTIcmsToCodigo(TpcnCSTIcms::cstVazio), "");
    EXPECT_EQ(TpcnCSOSNIcmsToCodigo(TpcnCSOSNIcms::csosn900), "900");
    EXPECT_EQ(TpcnCstPisToCodigo(TpcnCstPis::pis49), "49");
    EXPECT_EQ(TpcnCstCofinsToCodigo(TpcnCstCofins::cof75), "75");
    EXPECT_EQ(TpcnFormaPagamentoToCodigo(TpcnFormaPagamento::fpBoletoBancario), "15");
    EXPECT_EQ(TpcnFormaPagamentoToCodigo(TpcnFormaPagamento::fpOutro), "99");
    EXPECT_EQ(TpcnBandeiraCartaoToCodigo(TpcnBandeiraCartao::bcOutros), "99");
    EXPECT_EQ(TpcnTipoEmissaoToCodigo(TpcnTipoEmissao::teNormal), "1");
    EXPECT_EQ(TpcnTipoEmissaoToCodigo(TpcnTipoEmissao::teSVCAN), "6");
    EXPECT_EQ(TpcnTipoEmissaoToCodigo(TpcnTipoEmissao::teSVCRS), "7");
    EXPECT_EQ(TpcnTipoEmissaoToCodigo(TpcnTipoEmissao::teOffLine), "9");
    EXPECT_EQ(TpcnPresencaCompradorToCodigo(TpcnPresencaComprador::pcOutros), "9");
    EXPECT_EQ(TpcnDeterminacaoBaseIcmsSTToCodigo(TpcnDeterminacaoBaseIcmsST::dbisValordaOperacao), "6");
    EXPECT_EQ(TpcnMotivoDesoneracaoICMSToCodigo(TpcnMotivoDesoneracaoICMS::mdiOrgaoFomento), "12");
    EXPECT_EQ(TpcnECFModRefToCodigo(TpcnECFModRef::ECFModRef2D), "2D");
    EXPECT_EQ(TpcnOrigemMercadoriaToCodigo(TpcnOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70), "8");
    // Codes are text, not numbers, so the leading zero has to survive.
    EXPECT_EQ(TpcnCodigoMPToCodigo(TpcnCodigoMP::mpCreditoLoja), "05");
    EXPECT_EQ(TpcnRegTribToCodigo(TpcnRegTrib::RTRegimeNormal), "3");
    EXPECT_EQ(TDFeEnvironmentToCodigo(TDFeEnvironment::Homologation), "2");
    EXPECT_EQ(TOperacaoToCodigo(TOperacao::toIntermediacao), "J");
    EXPECT_EQ(TTributacaoToCodigo(TTributacao::ttTributavelSN), "H");
}

TEST(KindCodes, AValueTheLayoutHasNoCodeForRaises) {
    // Two outcomes must stay apart: "none" has an empty code and converts quietly, while a real
    // choice the layout cannot express raises, so it cannot slip into a document as an empty
    // field.
    EXPECT_EQ(TnfseRegimeEspecialTributacaoToCodigo(TnfseRegimeEspecialTributacao::retNenhum), "");
    EXPECT_THROW(TnfseExigibilidadeISSToCodigo(TnfseExigibilidadeISS::exiISSFixo), std::invalid_argument);
    EXPECT_THROW(TnfseRegimeEspecialTributacaoToCodigo(TnfseRegimeEspecialTributacao::retLucroReal),
                 std::invalid_argument);
    // A number cast to the enum without a matching enumerator takes the raising path too, instead
    // of yielding some default code.
    EXPECT_THROW(TpcnModeloDFToCodigo(static_cast<TpcnModeloDF>(7)), std::invalid_argument);
}
