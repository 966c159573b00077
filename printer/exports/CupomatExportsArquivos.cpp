// Exports of the MFD and PAF-ECF files.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatArquivos.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/ExportText.h"

using CText = const char*;

// Hands the file exports' texts, converted by ExportArg, to the routines that do the work. The
// conversions sit inside the lambda, so a text that cannot be converted is caught by Exporta,
// recorded under the export's name and answered with its failure code. The unnamed last text is
// accepted for the caller's sake but neither converted nor passed on.
int cupomat::Korvel_FI_DownloadMFD(CText pArquivo, CText pTipo, CText pInicial, CText pFinal, CText) {
    return Exporta("Korvel_FI_DownloadMFD", 0, [&] {
        return ::Korvel_FI_DownloadMFD(ExportArg(pArquivo), ExportArg(pTipo), ExportArg(pInicial), ExportArg(pFinal));
    });
}

int cupomat::Korvel_FI_ArquivoMF(CText pArquivo, CText pInicial, CText pFinal) {
    return Exporta("Korvel_FI_ArquivoMF", 0,
                   [&] { return ::Korvel_FI_ArquivoMF(ExportArg(pArquivo), ExportArg(pInicial), ExportArg(pFinal)); });
}

int cupomat::Korvel_FI_ArquivoMFD(CText pArquivo, CText pInicial, CText pFinal, CText pTipo, CText pUsuario,
                                  int pGeracao) {
    return Exporta("Korvel_FI_ArquivoMFD", 0, [&] {
        // pGeracao is a plain integer and goes through as it came; only the five texts are
        // converted.
        return ::Korvel_FI_ArquivoMFD(ExportArg(pArquivo), ExportArg(pInicial), ExportArg(pFinal), ExportArg(pTipo),
                                      ExportArg(pUsuario), pGeracao);
    });
}

int cupomat::Korvel_FI_FormatoDadosMFD(CText pOrigem, CText pDestino, CText pFormato, CText pTipo, CText pInicial,
                                       CText pFinal, CText) {
    // The failure code is -1 here and in Korvel_GeraRegistrosTipoE, against 0 in the exports
    // above.
    return Exporta("Korvel_FI_FormatoDadosMFD", -1, [&] {
        return ::Korvel_FI_FormatoDadosMFD(ExportArg(pOrigem), ExportArg(pDestino), ExportArg(pFormato),
                                           ExportArg(pTipo), ExportArg(pInicial), ExportArg(pFinal));
    });
}

int cupomat::Korvel_GeraRegistrosTipoE(CText pTipo, CText pArquivo, CText pInicial, CText pFinal) {
    return Exporta("Korvel_GeraRegistrosTipoE", -1, [&] {
        return ::Korvel_GeraRegistrosTipoE(ExportArg(pTipo), ExportArg(pArquivo), ExportArg(pInicial),
                                           ExportArg(pFinal));
    });
}
