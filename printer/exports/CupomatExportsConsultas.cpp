// Exports of the counter, identity and state queries.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatConsultas.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/ExportText.h"

using CText = const char*;

// Answers queries about the printer's counters, identity and state by letting the routine write
// straight into the caller's memory. The pointers pass through untouched and no length travels
// with them, so the caller must supply room for whatever the routine writes. Exporta returns the
// routine's code as it is, or records an escaped exception and answers 0. In that case nothing
// here fills or clears the output, so the caller must look at the code before reading it.
int cupomat::Korvel_FI_NumeroCupom(char* pTexto) {
    return Exporta("Korvel_FI_NumeroCupom", 0, [&] { return ::Korvel_FI_NumeroCupom(pTexto); });
}

int cupomat::Korvel_FI_NumeroSerie(char* pTexto) {
    // The leading :: is essential. Inside a member of cupomat the plain name finds this export
    // first, and as the parameters are the same it would compile and call itself without end.
    return Exporta("Korvel_FI_NumeroSerie", 0, [&] { return ::Korvel_FI_NumeroSerie(pTexto); });
}

int cupomat::Korvel_FI_NumeroSerieMFD(char* pTexto) {
    return Exporta("Korvel_FI_NumeroSerieMFD", 0, [&] { return ::Korvel_FI_NumeroSerieMFD(pTexto); });
}

int cupomat::Korvel_FI_CNPJMFD(char* pTexto) {
    return Exporta("Korvel_FI_CNPJMFD", 0, [&] { return ::Korvel_FI_CNPJMFD(pTexto); });
}

int cupomat::Korvel_FI_NumeroIntervencoes(char* pTexto) {
    return Exporta("Korvel_FI_NumeroIntervencoes", 0, [&] { return ::Korvel_FI_NumeroIntervencoes(pTexto); });
}

int cupomat::Korvel_FI_ContadorCupomFiscalMFD(char* pTexto) {
    return Exporta("Korvel_FI_ContadorCupomFiscalMFD", 0, [&] { return ::Korvel_FI_ContadorCupomFiscalMFD(pTexto); });
}

int cupomat::Korvel_FI_NumeroCaixa(char* pTexto) {
    return Exporta("Korvel_FI_NumeroCaixa", 0, [&] { return ::Korvel_FI_NumeroCaixa(pTexto); });
}

int cupomat::Korvel_FI_DataHoraImpressoraSimp(char* pTexto) {
    return Exporta("Korvel_FI_DataHoraImpressoraSimp", 0, [&] { return ::Korvel_FI_DataHoraImpressoraSimp(pTexto); });
}

int cupomat::Korvel_FI_DataMovimento(char* pTexto) {
    return Exporta("Korvel_FI_DataMovimento", 0, [&] { return ::Korvel_FI_DataMovimento(pTexto); });
}

int cupomat::Korvel_FI_NumeroReducoes(char* pTexto) {
    return Exporta("Korvel_FI_NumeroReducoes", 0, [&] { return ::Korvel_FI_NumeroReducoes(pTexto); });
}

int cupomat::Korvel_FI_ContadorRelatoriosGerenciaisMFD(char* pTexto) {
    return Exporta("Korvel_FI_ContadorRelatoriosGerenciaisMFD", 0,
                   [&] { return ::Korvel_FI_ContadorRelatoriosGerenciaisMFD(pTexto); });
}

int cupomat::Korvel_FI_NumeroOperacoesNaoFiscais(char* pTexto) {
    return Exporta("Korvel_FI_NumeroOperacoesNaoFiscais", 0,
                   [&] { return ::Korvel_FI_NumeroOperacoesNaoFiscais(pTexto); });
}

int cupomat::Korvel_FI_ContadorComprovantesCreditoMFD(char* pTexto) {
    return Exporta("Korvel_FI_ContadorComprovantesCreditoMFD", 0,
                   [&] { return ::Korvel_FI_ContadorComprovantesCreditoMFD(pTexto); });
}

int cupomat::Korvel_FI_VerificaTruncamento(char* pTexto) {
    return Exporta("Korvel_FI_VerificaTruncamento", 0, [&] { return ::Korvel_FI_VerificaTruncamento(pTexto); });
}

int cupomat::Korvel_FI_VersaoFirmware(char* pTexto) {
    return Exporta("Korvel_FI_VersaoFirmware", 0, [&] { return ::Korvel_FI_VersaoFirmware(pTexto); });
}

int cupomat::Korvel_FI_VersaoFirmwareMFD(char* pTexto) {
    return Exporta("Korvel_FI_VersaoFirmwareMFD", 0, [&] { return ::Korvel_FI_VersaoFirmwareMFD(pTexto); });
}

int cupomat::Korvel_FI_ModeloImpressora(char* pTexto) {
    return Exporta("Korvel_FI_ModeloImpressora", 0, [&] { return ::Korvel_FI_ModeloImpressora(pTexto); });
}

// Two separate outputs, pCNPJ first and pIE second; both are char*, so the compiler would not
// notice them being swapped.
int cupomat::Korvel_FI_CGC_IE(char* pCNPJ, char* pIE) {
    return Exporta("Korvel_FI_CGC_IE", 0, [&] { return ::Korvel_FI_CGC_IE(pCNPJ, pIE); });
}

int cupomat::Korvel_FI_DataHoraImpressora(char* pData, char* pHora) {
    return Exporta("Korvel_FI_DataHoraImpressora", 0, [&] { return ::Korvel_FI_DataHoraImpressora(pData, pHora); });
}

// The result goes into the caller's integer, not a text; the return value is still the call's
// code.
int cupomat::Korvel_FI_FlagsFiscais(int* pFlags) {
    return Exporta("Korvel_FI_FlagsFiscais", 0, [&] { return ::Korvel_FI_FlagsFiscais(pFlags); });
}

int cupomat::Korvel_FI_StatusEstendidoMFD(int* pStatus) {
    return Exporta("Korvel_FI_StatusEstendidoMFD", 0, [&] { return ::Korvel_FI_StatusEstendidoMFD(pStatus); });
}

// Only the middle parameter is used. The two unnamed texts keep the declared signature but are
// never converted, so their content cannot make the call fail.
int cupomat::Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(CText, char* pDataHora, CText) {
    return Exporta("Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional", 0,
                   [&] { return ::Korvel_FI_DataHoraGravacaoUsuarioSWBasicoMFAdicional(pDataHora); });
}

// pMarca and pModelo are outputs and go through raw, while pTipo is an input and is converted. The
// const in CText is what tells the two kinds apart in these signatures.
int cupomat::Korvel_FI_MarcaModeloTipoImpressoraMFD(char* pMarca, char* pModelo, CText pTipo) {
    return Exporta("Korvel_FI_MarcaModeloTipoImpressoraMFD", 0,
                   [&] { return ::Korvel_FI_MarcaModeloTipoImpressoraMFD(pMarca, pModelo, ExportArg(pTipo)); });
}

int cupomat::Korvel_FI_VerificaImpressoraLigada() {
    return Exporta("Korvel_FI_VerificaImpressoraLigada", 0, [] { return ::Korvel_FI_VerificaImpressoraLigada(); });
}

int cupomat::Korvel_FI_Colunas() {
    // The answer comes back as the return value itself, so an escaped exception reads as 0 to the
    // caller.
    return Exporta("Korvel_FI_Colunas", 0, [] { return ::Korvel_FI_Colunas(); });
}
