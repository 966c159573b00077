#pragma once

// The settings of the bank-slip component. Each bank's remittance layout writes its own codes for
// them, so the kinds carry none here.

// The bank whose slips and remittance files are written.
enum class TACBrTipoCobranca {
    cobBancoDoBrasil,
    cobBancoDaAmazonia,
    cobBancoDoNordeste,
    cobSantander,
    cobBanestes,
    cobBanrisul,
    cobBanese,
    cobBRB,
    cobBancoCECRED,
    cobUnicredRS,
    cobCrediSIS,
    cobUniprime,
    cobCaixaEconomica,
    cobUnicredES,
    cobBradesco,
    cobBancoABCBrasil,
    cobItau,
    cobBancoMercantil,
    cobHSBC,
    cobBancoSafra,
    cobCitiBank,
    cobSicred,
    cobBancoob
};

// Remittance file layout (CNAB 240 or 400 positions).
enum class TACBrLayoutRemessa { c240, c400 };

// Slip layout.
enum class TACBrBolLayOut { lPadrao, lCarne, lFatura, lPadraoEntrega };

// Wallet kind.
enum class TACBrTipoCarteira { tctSimples, tctRegistrada, tctEletronica };

// Who issues the slip.
enum class TACBrResponEmissao { tbCliEmite, tbBancoEmite, tbBancoReemite, tbBancoNaoReemite };

// Title characteristic.
enum class TACBrCaracTitulo { tcSimples, tcVinculada, tcCaucionada, tcDescontada, tcVendor };

// The document kind of a title, as the component takes it.
constexpr int TipoDocumentoTradicional = 1;
constexpr int TipoDocumentoEscritural = 2;

// Who delivers the slip.
enum class TACBrCarteiraEnvio { tceCedente, tceBanco, tceBancoEmail };

// Kind of person of the payer.
enum class TACBrPessoa { pFisica, pJuridica, pOutras };

// Kind of person of the assignor.
enum class TACBrPessoaCedente { pFisica, pJuridica };

// How the fine is given.
enum class TACBrCodigoMulta { cmValorFixo, cmPercentual };

// How the late interest is given.
enum class TACBrCodigoJuros { cjValorDia, cjTaxaMensal, cjIsento, cjValorMensal, cjTaxaDiaria };

// How the days before a protest are counted.
enum class TACBrTipoDiasIntrucao { diCorridos, diUteis };
