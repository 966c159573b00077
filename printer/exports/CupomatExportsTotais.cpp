// Exports of the totals, rates, payment methods, totalisers and last-reduction data.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatTotais.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/ExportText.h"

using CText = const char*;

// Gives callers the printer's totals, rates, payment methods, totalisers and last-reduction data.
// Most routines write into the caller's buffer, which is passed on without a size and must be
// large enough for the routine's fixed-width text. Input texts are converted inside the guard, and
// an escaped exception is recorded and answered with 0, or with the text "0" where a text is
// returned. That fallback does not touch the buffer.
int cupomat::Korvel_FI_GrandeTotal(char* pTexto) {
    return Exporta("Korvel_FI_GrandeTotal", 0, [&] { return ::Korvel_FI_GrandeTotal(pTexto); });
}

int cupomat::Korvel_FI_Cancelamentos(char* pTexto) {
    return Exporta("Korvel_FI_Cancelamentos", 0, [&] { return ::Korvel_FI_Cancelamentos(pTexto); });
}

int cupomat::Korvel_FI_Descontos(char* pTexto) {
    return Exporta("Korvel_FI_Descontos", 0, [&] { return ::Korvel_FI_Descontos(pTexto); });
}

int cupomat::Korvel_FI_Acrescimos(char* pTexto) {
    return Exporta("Korvel_FI_Acrescimos", 0, [&] { return ::Korvel_FI_Acrescimos(pTexto); });
}

int cupomat::Korvel_FI_RetornoAliquotas(char* pTexto) {
    return Exporta("Korvel_FI_RetornoAliquotas", 0, [&] { return ::Korvel_FI_RetornoAliquotas(pTexto); });
}

int cupomat::Korvel_FI_VerificaIndiceAliquotasIss(char* pTexto) {
    return Exporta("Korvel_FI_VerificaIndiceAliquotasIss", 0,
                   [&] { return ::Korvel_FI_VerificaIndiceAliquotasIss(pTexto); });
}

int cupomat::Korvel_FI_VerificaFormasPagamento(char* pTexto) {
    return Exporta("Korvel_FI_VerificaFormasPagamento", 0, [&] { return ::Korvel_FI_VerificaFormasPagamento(pTexto); });
}

int cupomat::Korvel_FI_VerificaFormasPagamentoMFD(char* pTexto) {
    return Exporta("Korvel_FI_VerificaFormasPagamentoMFD", 0,
                   [&] { return ::Korvel_FI_VerificaFormasPagamentoMFD(pTexto); });
}

int cupomat::Korvel_FI_VerificaTotalizadoresNaoFiscais(char* pTexto) {
    return Exporta("Korvel_FI_VerificaTotalizadoresNaoFiscais", 0,
                   [&] { return ::Korvel_FI_VerificaTotalizadoresNaoFiscais(pTexto); });
}

int cupomat::Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD(char* pTexto) {
    return Exporta("Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD", 0,
                   [&] { return ::Korvel_FI_VerificaTotalizadoresNaoFiscaisMFD(pTexto); });
}

int cupomat::Korvel_FI_VerificaTotalizadoresParciaisMFD(char* pTexto) {
    return Exporta("Korvel_FI_VerificaTotalizadoresParciaisMFD", 0,
                   [&] { return ::Korvel_FI_VerificaTotalizadoresParciaisMFD(pTexto); });
}

int cupomat::Korvel_FI_DadosUltimaReducao(char* pTexto) {
    return Exporta("Korvel_FI_DadosUltimaReducao", 0, [&] { return ::Korvel_FI_DadosUltimaReducao(pTexto); });
}

int cupomat::Korvel_FI_ValorFormaPagamento(CText pForma, char* pValor) {
    // pForma is converted on the way in, but pValor is the caller's own buffer and receives
    // whatever the routine writes, with no conversion at this point.
    return Exporta("Korvel_FI_ValorFormaPagamento", 0,
                   [&] { return ::Korvel_FI_ValorFormaPagamento(ExportArg(pForma), pValor); });
}

int cupomat::Korvel_FI_ValorFormaPagamentoMFD(CText pForma, char* pValor) {
    return Exporta("Korvel_FI_ValorFormaPagamentoMFD", 0,
                   [&] { return ::Korvel_FI_ValorFormaPagamentoMFD(ExportArg(pForma), pValor); });
}

const char* cupomat::Korvel_FI_ValorFormaPagamentoMFDRetorno(CText pForma) {
    // No buffer is involved: the caller gets a pointer to a text it does not own. The "0" given
    // after an escaped exception is a literal, so it too can be read after the call and must not
    // be freed.
    return ExportaTexto("Korvel_FI_ValorFormaPagamentoMFDRetorno", "0",
                        [&] { return ::Korvel_FI_ValorFormaPagamentoMFDRetorno(ExportArg(pForma)); });
}

// Takes a converted text instead of an output buffer, so the caller gets only the code back
// directly.
int cupomat::Korvel_FI_DadosUltimaReducaoEstendido(CText pArquivo) {
    return Exporta("Korvel_FI_DadosUltimaReducaoEstendido", 0,
                   [&] { return ::Korvel_FI_DadosUltimaReducaoEstendido(ExportArg(pArquivo)); });
}

int cupomat::Korvel_FI_DataHoraReducao(char* pData, char* pHora) {
    // Date and time go to two separate buffers in this order; both are char*, so the compiler
    // would accept them swapped.
    return Exporta("Korvel_FI_DataHoraReducao", 0, [&] { return ::Korvel_FI_DataHoraReducao(pData, pHora); });
}
