#pragma once

#include <string>

// The kinds an NF-e or NFC-e is written with. Each kind with a code in the published layout has a
// ...ToCodigo beside it giving that code, so a document never depends on the value names.

// ICMS situation (CST, tag CST); cstVazio writes nothing.
enum class TpcnCSTIcms {
    cst00,
    cst10,
    cst20,
    cst30,
    cst40,
    cst41,
    cst45,
    cst50,
    cst51,
    cst60,
    cst70,
    cst80,
    cst81,
    cst90,
    cstVazio
};
std::string TpcnCSTIcmsToCodigo(TpcnCSTIcms pValor);

// ICMS situation of the Simples Nacional (tag CSOSN); csosnVazio writes nothing.
enum class TpcnCSOSNIcms {
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900,
    csosnVazio
};
std::string TpcnCSOSNIcmsToCodigo(TpcnCSOSNIcms pValor);

// PIS situation (tag CST of the PIS group).
enum class TpcnCstPis {
    pis01,
    pis02,
    pis03,
    pis04,
    pis05,
    pis06,
    pis07,
    pis08,
    pis09,
    pis49,
    pis50,
    pis51,
    pis52,
    pis53,
    pis54,
    pis55,
    pis56,
    pis60,
    pis61,
    pis62,
    pis63,
    pis64,
    pis65,
    pis66,
    pis67,
    pis70,
    pis71,
    pis72,
    pis73,
    pis74,
    pis75,
    pis98,
    pis99
};
std::string TpcnCstPisToCodigo(TpcnCstPis pValor);

// COFINS situation (tag CST of the COFINS group).
enum class TpcnCstCofins {
    cof01,
    cof02,
    cof03,
    cof04,
    cof05,
    cof06,
    cof07,
    cof08,
    cof09,
    cof49,
    cof50,
    cof51,
    cof52,
    cof53,
    cof54,
    cof55,
    cof56,
    cof60,
    cof61,
    cof62,
    cof63,
    cof64,
    cof65,
    cof66,
    cof67,
    cof70,
    cof71,
    cof72,
    cof73,
    cof74,
    cof75,
    cof98,
    cof99
};
std::string TpcnCstCofinsToCodigo(TpcnCstCofins pValor);

// Means of payment of the NF-e (tag tPag).
enum class TpcnFormaPagamento {
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCreditoLoja,
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel,
    fpDuplicataMercantil,
    fpBoletoBancario,
    fpSemPagamento,
    fpOutro
};
std::string TpcnFormaPagamentoToCodigo(TpcnFormaPagamento pValor);

// Card brand (tag tBand).
enum class TpcnBandeiraCartao {
    bcVisa,
    bcMasterCard,
    bcAmericanExpress,
    bcSorocred,
    bcDinersClub,
    bcElo,
    bcHipercard,
    bcAura,
    bcCabal,
    bcOutros
};
std::string TpcnBandeiraCartaoToCodigo(TpcnBandeiraCartao pValor);

// Payment integrated with the automation or not (tag tpIntegra); tiNaoInformado writes nothing.
enum class TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
std::string TtpIntegraToCodigo(TtpIntegra pValor);

// Document model (tag mod).
enum class TpcnModeloDF { moNFe, moNFCe };
std::string TpcnModeloDFToCodigo(TpcnModeloDF pValor);

// Emission type (tag tpEmis): one value per code of the layout; teSVCSP is the transport document's.
enum class TpcnTipoEmissao {
    teNormal,
    teContingencia, // FS-IA
    teSCAN,
    teDPEC, // EPEC
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine
};
std::string TpcnTipoEmissaoToCodigo(TpcnTipoEmissao pValor);

// Purpose of the NF-e (tag finNFe).
enum class TpcnFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
std::string TpcnFinalidadeNFeToCodigo(TpcnFinalidadeNFe pValor);

// Entry or exit (tag tpNF).
enum class TpcnTipoNFe { tnEntrada, tnSaida };
std::string TpcnTipoNFeToCodigo(TpcnTipoNFe pValor);

// Destination of the operation (tag idDest).
enum class TpcnDestinoOperacao { doInterna, doInterestadual, doExterior };
std::string TpcnDestinoOperacaoToCodigo(TpcnDestinoOperacao pValor);

// Presence of the buyer (tag indPres).
enum class TpcnPresencaComprador {
    pcNao,
    pcPresencial,
    pcInternet,
    pcTeleatendimento,
    pcEntregaDomicilio,
    pcPresencialForaEstabelecimento,
    pcOutros
};
std::string TpcnPresencaCompradorToCodigo(TpcnPresencaComprador pValor);

// Tax regime of the issuer (tag CRT).
enum class TpcnCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
std::string TpcnCRTToCodigo(TpcnCRT pValor);

// How the ICMS base is determined (tag modBC).
enum class TpcnDeterminacaoBaseIcms { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao };
std::string TpcnDeterminacaoBaseIcmsToCodigo(TpcnDeterminacaoBaseIcms pValor);

// How the ICMS ST base is determined (tag modBCST).
enum class TpcnDeterminacaoBaseIcmsST {
    dbisPrecoTabelado,
    dbisListaNegativa,
    dbisListaPositiva,
    dbisListaNeutra,
    dbisMargemValorAgregado,
    dbisPauta,
    dbisValordaOperacao
};
std::string TpcnDeterminacaoBaseIcmsSTToCodigo(TpcnDeterminacaoBaseIcmsST pValor);

// Reason of the ICMS relief (tag motDesICMS).
enum class TpcnMotivoDesoneracaoICMS {
    mdiTaxi,
    mdiDeficienteFisico,
    mdiProdutorAgropecuario,
    mdiFrotistaLocadora,
    mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio,
    mdiSuframa,
    mdiVendaOrgaosPublicos,
    mdiOutros,
    mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor,
    mdiOrgaoFomento
};
std::string TpcnMotivoDesoneracaoICMSToCodigo(TpcnMotivoDesoneracaoICMS pValor);

// Model of a referenced fiscal coupon (tag mod of refECF).
enum class TpcnECFModRef { ECFModRef2B, ECFModRef2C, ECFModRef2D };
std::string TpcnECFModRefToCodigo(TpcnECFModRef pValor);

// Model of a referenced paper note (tag mod of refNF).
enum class TpcteModeloNF { moNF011AAvulsa };
std::string TpcteModeloNFToCodigo(TpcteModeloNF pValor);

// Where the DANFE's receipt stub is printed; the layout has no code for it.
enum class TPosRecibo { prCabecalho, prRodape, prEsquerda };

// Origin of the goods (tag orig).
enum class TpcnOrigemMercadoria {
    oeNacional,
    oeEstrangeiraImportacaoDireta,
    oeEstrangeiraAdquiridaBrasil,
    oeNacionalConteudoImportacaoSuperior40,
    oeNacionalProcessosBasicos,
    oeNacionalConteudoImportacaoInferiorIgual40,
    oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar,
    oeNacionalConteudoImportacaoSuperior70
};
std::string TpcnOrigemMercadoriaToCodigo(TpcnOrigemMercadoria pValor);
