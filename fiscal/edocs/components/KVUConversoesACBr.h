/*
 * Groups stateless conversion functions that stand between the system's own enumerations and the
 * kinds expected by the fiscal document, bank-slip, SAT and label-printer components. Callers pass
 * one value and get its counterpart back, so no call depends on an earlier one and no state is
 * shared. Some source enumerations feed two functions, because different components declare their
 * own kind for the same idea; the result type tells which function a caller needs. Almost all
 * conversions run from the system towards the components, the emission type being the one that
 * also runs back.
 */
#pragma once

#include "platform/devices/BankSlipKinds.h"
#include "platform/devices/LabelPrinterKinds.h"
#include "platform/devices/SATKinds.h"
#include "platform/devices/SerialKinds.h"
#include "platform/dfe/CFeKinds.h"
#include "platform/dfe/DFeConfiguration.h"
#include "platform/dfe/NFSeKinds.h"
#include "platform/dfe/NFeKinds.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// Translates the system's enumerations (and the tax codes held as text) into the kinds the document,
// bank-slip and device components take. A value a conversion does not handle raises TKorvelException.
class TConvACBr {
public:
    // No instance can be created: the class only serves as a scope for the static functions below.
    TConvACBr() = delete;

    // Tax codes held as text, compared exactly.
    static TpcnCSTIcms ConverteCSTDeICMS(const std::string& pCST);
    // CSOSN is the ICMS code list for Simples Nacional taxpayers and CST the list for the others,
    // so the two texts are not interchangeable. Because the comparison is exact, a code that lost
    // a leading zero or gained a space is a different text: "0" does not match "00".
    static TpcnCSOSNIcms ConverteCSOSNDeICMS(const std::string& pCSOSN);
    static TpcnCstPis ConverteCSTDePIS(const std::string& pCST);
    // PIS and COFINS have separate result types, so a code converted for one cannot be assigned to
    // the other by mistake; each needs its own call.
    static TpcnCstCofins ConverteCSTDeCOFINS(const std::string& pCST);

    // Payment.
    static TpcnFormaPagamento ConverteFormaPagamento(TEnumTipoPagamento pMeioPagamento);
    // Takes the same payment type as ConverteFormaPagamento but yields another kind; the field
    // being filled decides which one to call.
    static TpcnCodigoMP ConverteMeioPagamento(TEnumTipoPagamento pMeioPagamento);
    static TpcnBandeiraCartao ConverteBandeiraCartao(TEnumBandeiraCartao pValor);
    static TtpIntegra ConverteTipoIntegracaoPagamento(TEnumTipoIntegracaoPagamento pValor);

    // NF-e and NFC-e.
    static TpcnModeloDF ConverteModeloDocFiscal(TEnumModeloDocumento pModelo);
    // Takes the enumeration, not the number kept in the company settings: ConfiguracaoWebServices
    // first passes that number through TEnum::AmbienteSEFAZFromInt.
    static TDFeEnvironment ConverteAmbienteSEFAZ(TEnumAmbienteSEFAZ pAmbiente);
    static TpcnTipoEmissao ConverteTipoEmissao(TEnumTipoEmissao pValor);
    // The reverse of the overload above. The compiler chooses between them by argument type alone,
    // so a plain integer needs an explicit cast to one of the two enumerations.
    static TEnumTipoEmissao ConverteTipoEmissao(TpcnTipoEmissao pValor);
    static TpcnFinalidadeNFe ConverteFinalidadeNFe(TEnumFinalidadeNfe pValor);
    static TpcnTipoNFe ConverteTipoDocumentoFiscal(TEnumTipoDocumentoFiscal pValor);
    static TpcnDestinoOperacao ConverteIdDestinoOperacao(TEnumIdDestinoOperacao pValor);
    static TpcnPresencaComprador ConverteIndicadorPresenca(TEnumIndicadorPresenca pValor);
    // Result for NF-e and NFC-e; the SAT section converts the same enumeration into the kind its
    // own component declares.
    static TpcnCRT ConverteRegimeTributario(TEnumRegimeTributario pValor);
    static TpcnDeterminacaoBaseIcms ConverteModalidadeBC(TEnumModalidadeBC pValor);
    static TpcnDeterminacaoBaseIcmsST ConverteModalidadeBCST(TEnumModalidadeBCST pValor);
    static TpcnMotivoDesoneracaoICMS ConverteMotivoDesoneracao(TEnumMotivoDesoneracao pValor);
    static TpcnECFModRef ConverteModeloFiscalCFRef(TEnumModeloFiscalCFRef pValor);
    static TpcteModeloNF ConverteModeloFiscalNFRef(TEnumModeloFiscalNFRef pValor);
    static TPosRecibo ConvertePosicaoReciboDanfe(TEnumPosicaoReciboDanfe pValor);

    // CF-e SAT.
    static TpcnRegTrib ConverteRegimeTributarioSAT(TEnumRegimeTributario pValor);
    // The origin arrives as a plain integer, so the compiler does not limit its range as it does
    // for the enumerations; the check is left to the conversion.
    static TpcnOrigemMercadoria ConverteOrigemProduto(int pOrigemProduto);
    static TACBrSATModelo ConverteAcessoDLL(TEnumAcessoDLL pAcessoDLL);

    // NFS-e.
    static TnfseExigibilidadeISS ConverteExigibilidadeISS(TEnumExigibilidadeISS pValor);
    static TnfseRegimeEspecialTributacao ConverteRegTriEspNFSe(TEnumRegTriEspNFSe pValor);
    static TOperacao ConverteNaturezaOuOperacaoDaNFSe(TEnumNaturezaOuOperacaoDaNFSe pValor);
    static TTributacao ConverteTipoDeTributacaoServico(TEnumTipoDeTributacaoServico pValor);

    // Bank slips.
    static TACBrTipoCobranca GetTipoCobrancaBancaria(int NumeroBanco);
    static TACBrLayoutRemessa ConverteLayoutRemessa(TEnumLayoutRemessa pValor);
    static TACBrBolLayOut ConverteBolLayOut(TEnumLayoutBoleto pValor);
    static TACBrTipoCarteira ConverteTipoCarteira(TEnumTipoCarteiraTituloBancario pValor);
    static TACBrResponEmissao ConverteResponEmissao(TEnumResponEmissaoTituloBancario pValor);
    static TACBrCaracTitulo ConverteCaracteristicaCarteira(TEnumCaracteristicaCarteira pValor);
    // TipoDocumentoTradicional or TipoDocumentoEscritural.
    static int ConverteTipoDocumento(TEnumTipoDocumentoTituloBancario pValor);
    static TACBrCarteiraEnvio ConverteDistribuicaoBoleto(TEnumDistribuicaoBoleto pValor);
    static TACBrPessoa ConverteTipoParceiro(TEnumTipoParceiro pValor);
    // Shares its source enumeration with ConverteTipoParceiro, but the party issuing the slip has
    // its own kind in the component.
    static TACBrPessoaCedente ConverteTipoParceiroCedente(TEnumTipoParceiro pValor);
    static TACBrCodigoMulta ConverteTipoDeMulta(TEnumTipoDeMulta pValor);
    static TACBrCodigoJuros ConverteTipoDeJurosMora(TEnumTipoDeJurosMora pValor);
    static TACBrTipoDiasIntrucao ConverteTipoDiasProtesto(TEnumTipoDiasProtesto pValor);

    // Devices and label printers.
    static TACBrSerialParity ConverteSerialParity(TEnumSerialParity pValor);
    static TACBrSerialStop ConverteSerialStop(TEnumSerialStop pValor);
    static TACBrHandShake ConverteHandShake(TEnumHandShake pValor);
    static TACBrETQModelo ConverteTipoComunicacaoImpressora(TEnumTipoComunicacaoImpressora pValor);
    static TACBrETQDPI ConverteDPIImpressora(TEnumDPIImpressora pValor);
    static TACBrETQUnidade ConverteUnidadeImpressora(TEnumUnidadeImpressora pValor);
    static TACBrETQOrientacao ConverteOrientacaoEtiqueta(TEnumOrientacaoEtiqueta pValor);
    static TACBrTipoCodBarra ConverteTipoCodBarraImpressora(TEnumTipoCodBarraImpressora pValor);
    static TACBrETQBarraExibeCodigo ConverteExibeCodigoBarraEtiqueta(TEnumExibeCodigoBarraEtiqueta pValor);
};
