// Exports of the non-fiscal documents, the fiscal day and the fiscal-memory readings.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatDia.h"
#include "printer/CupomatNaoFiscal.h"
#include "printer/exports/CupomatExporta.h"

#include "platform/rtl/ExportText.h"

using CText = const char*;

// Forwards the non-fiscal documents, cash movements, day opening and closing, and fiscal-memory
// readings to their routines. Each call converts its texts inside the lambda given to Exporta,
// which keeps exceptions away from the caller and replaces them with a fixed code. That code is 0
// except for the two exports that close a document, which answer 1. The memory readings at the end
// differ only in name and number of texts, so two macros generate them.
int cupomat::Korvel_FI_AbreComprovanteNaoFiscalVinculado(CText pForma, CText pValor, CText pCupom) {
    return Exporta("Korvel_FI_AbreComprovanteNaoFiscalVinculado", 0, [&] {
        return ::Korvel_FI_AbreComprovanteNaoFiscalVinculado(ExportArg(pForma), ExportArg(pValor), ExportArg(pCupom));
    });
}

// The unnamed third text, in the place where the plain variant takes pCupom, is dropped. The
// routine therefore receives five of the six texts, and pDocumento moves up to third place.
int cupomat::Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD(CText pForma, CText pValor, CText, CText pDocumento,
                                                            CText pNome, CText pEndereco) {
    return Exporta("Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD", 0, [&] {
        return ::Korvel_FI_AbreComprovanteNaoFiscalVinculadoMFD(
            ExportArg(pForma), ExportArg(pValor), ExportArg(pDocumento), ExportArg(pNome), ExportArg(pEndereco));
    });
}

int cupomat::Korvel_FI_UsaComprovanteNaoFiscalVinculado(CText pTexto) {
    return Exporta("Korvel_FI_UsaComprovanteNaoFiscalVinculado", 0,
                   [&] { return ::Korvel_FI_UsaComprovanteNaoFiscalVinculado(ExportArg(pTexto)); });
}

int cupomat::Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF(CText pTexto) {
    return Exporta("Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF", 0,
                   [&] { return ::Korvel_FI_UsaComprovanteNaoFiscalVinculadoTEF(ExportArg(pTexto)); });
}

int cupomat::Korvel_FI_FechaComprovanteNaoFiscalVinculado() {
    // An escaped exception answers 1 here, so a caller cannot use 0 as the sign of that failure as
    // it can with the opening call.
    return Exporta("Korvel_FI_FechaComprovanteNaoFiscalVinculado", 1,
                   [] { return ::Korvel_FI_FechaComprovanteNaoFiscalVinculado(); });
}

// None of the three texts is read; the routine is called without arguments.
int cupomat::Korvel_FI_EstornoNaoFiscalVinculadoMFD(CText, CText, CText) {
    return Exporta("Korvel_FI_EstornoNaoFiscalVinculadoMFD", 0,
                   [] { return ::Korvel_FI_EstornoNaoFiscalVinculadoMFD(); });
}

int cupomat::Korvel_FI_SegundaViaNaoFiscalVinculadoMFD() {
    return Exporta("Korvel_FI_SegundaViaNaoFiscalVinculadoMFD", 0,
                   [] { return ::Korvel_FI_SegundaViaNaoFiscalVinculadoMFD(); });
}

int cupomat::Korvel_FI_AbreRelatorioGerencialMFD(CText pIndice) {
    return Exporta("Korvel_FI_AbreRelatorioGerencialMFD", 0,
                   [&] { return ::Korvel_FI_AbreRelatorioGerencialMFD(ExportArg(pIndice)); });
}

int cupomat::Korvel_FI_RelatorioGerencial(CText pTexto) {
    return Exporta("Korvel_FI_RelatorioGerencial", 0,
                   [&] { return ::Korvel_FI_RelatorioGerencial(ExportArg(pTexto)); });
}

int cupomat::Korvel_FI_FechaRelatorioGerencial() {
    // As with the linked receipt, closing answers 1 after an escaped exception.
    return Exporta("Korvel_FI_FechaRelatorioGerencial", 1, [] { return ::Korvel_FI_FechaRelatorioGerencial(); });
}

int cupomat::Korvel_FI_RecebimentoNaoFiscal(CText pIndice, CText pValor, CText pForma) {
    return Exporta("Korvel_FI_RecebimentoNaoFiscal", 0, [&] {
        return ::Korvel_FI_RecebimentoNaoFiscal(ExportArg(pIndice), ExportArg(pValor), ExportArg(pForma));
    });
}

int cupomat::Korvel_FI_Sangria(CText pValor) {
    return Exporta("Korvel_FI_Sangria", 0, [&] { return ::Korvel_FI_Sangria(ExportArg(pValor)); });
}

int cupomat::Korvel_FI_Suprimento(CText pValor, CText pForma) {
    return Exporta("Korvel_FI_Suprimento", 0,
                   [&] { return ::Korvel_FI_Suprimento(ExportArg(pValor), ExportArg(pForma)); });
}

int cupomat::Korvel_FI_AberturaDoDia(CText pValor, CText pForma) {
    return Exporta("Korvel_FI_AberturaDoDia", 0,
                   [&] { return ::Korvel_FI_AberturaDoDia(ExportArg(pValor), ExportArg(pForma)); });
}

int cupomat::Korvel_FI_FechamentoDoDia() {
    return Exporta("Korvel_FI_FechamentoDoDia", 0, [] { return ::Korvel_FI_FechamentoDoDia(); });
}

int cupomat::Korvel_FI_LeituraX() {
    return Exporta("Korvel_FI_LeituraX", 0, [] { return ::Korvel_FI_LeituraX(); });
}

int cupomat::Korvel_FI_ReducaoZ(CText pData, CText pHora) {
    return Exporta("Korvel_FI_ReducaoZ", 0, [&] { return ::Korvel_FI_ReducaoZ(ExportArg(pData), ExportArg(pHora)); });
}

int cupomat::Korvel_FI_ReducaoZImpAntiga(CText pData, CText pHora) {
    // Failures are recorded under the same name as those of Korvel_FI_ReducaoZ, so the name alone
    // does not tell which of the two exports was called.
    return Exporta("Korvel_FI_ReducaoZ", 0,
                   [&] { return ::Korvel_FI_ReducaoZImpAntiga(ExportArg(pData), ExportArg(pHora)); });
}

// Defines an export taking two texts. #nome turns the macro's argument into the recorded name, so
// the export, the routine it calls and the name in the failure record cannot drift apart. For
// Korvel_FI_LeituraMemoriaFiscalData it yields cupomat::Korvel_FI_LeituraMemoriaFiscalData, which
// calls the global routine of that name.
#define KORVEL_LEITURA2(nome)                                                                                          \
    int cupomat::nome(CText a, CText b) {                                                                              \
        return Exporta(#nome, 0, [&] { return ::nome(ExportArg(a), ExportArg(b)); });                                  \
    }
// The same with a third text, which is converted and passed on, not dropped as in some exports
// above.
#define KORVEL_LEITURA3(nome)                                                                                          \
    int cupomat::nome(CText a, CText b, CText c) {                                                                     \
        return Exporta(#nome, 0, [&] { return ::nome(ExportArg(a), ExportArg(b), ExportArg(c)); });                    \
    }
// Each line expands to a complete function definition, hence no semicolon. Every plain reading
// takes two texts and its MFD counterpart three; a macro with the wrong count would not match the
// header's declaration and would fail to compile.
KORVEL_LEITURA2(Korvel_FI_LeituraMemoriaFiscalData)
KORVEL_LEITURA3(Korvel_FI_LeituraMemoriaFiscalDataMFD)
KORVEL_LEITURA2(Korvel_FI_LeituraMemoriaFiscalReducao)
KORVEL_LEITURA3(Korvel_FI_LeituraMemoriaFiscalReducaoMFD)
KORVEL_LEITURA2(Korvel_FI_LeituraMemoriaFiscalSerialData)
KORVEL_LEITURA3(Korvel_FI_LeituraMemoriaFiscalSerialDataMFD)
KORVEL_LEITURA2(Korvel_FI_LeituraMemoriaFiscalSerialReducao)
KORVEL_LEITURA3(Korvel_FI_LeituraMemoriaFiscalSerialReducaoMFD)
