// Exports of the fiscal-printer library: 8-bit texts in, codes out, every failure kept inside.

#include "printer/CupomatEstado.h"
#include "printer/CupomatPassos.h"
#include "printer/CupomatPorta.h"
#include "printer/exports/CupomatExporta.h"

#include "shared/system/KVUFuncoesVersao.h"

#include "platform/rtl/Export.h"
#include "platform/rtl/ExportText.h"

#include <exception>

KORVEL_VERSAO_ARQUIVO(KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH, 0);

// The C++ routines carry the exports' names, so the exports take their symbol names through
// assembler labels.
extern "C" {
KORVEL_EXPORT int ExportDefineModelo(const char*, const char*, int) __asm__("Korvel_DefineModelo");
KORVEL_EXPORT int ExportAbrePortaSerial() __asm__("Korvel_FI_AbrePortaSerial");
KORVEL_EXPORT int ExportFechaPortaSerial() __asm__("Korvel_FI_FechaPortaSerial");
KORVEL_EXPORT int ExportDefineVelocidade(int) __asm__("Korvel_FI_DefineVelocidade");
KORVEL_EXPORT int ExportPathDll(const char*) __asm__("Korvel_FI_PathDll");
KORVEL_EXPORT int ExportRetornoImpressora(int*, char*) __asm__("Korvel_RetornoImpressora");
KORVEL_EXPORT int ExportVersaoDll(char*) __asm__("Korvel_FI_VersaoDll");
KORVEL_EXPORT int ExportVersao(char*) __asm__("Korvel_Versao");
}

namespace {

// The unload step: runs at dlclose or process exit.
__attribute__((destructor)) void DescarregaCupomat() {
    TEstadoCupomat* estado = EstadoCupomatExistente();
    if (estado == nullptr)
        return;
    try {
        if (estado->DescarregamentoInstalado)
            MyDLLProc(DLL_PROCESS_DETACH);
    } catch (const std::exception&) {
        // nothing can be reported while the library is being unloaded
    }
    LiberaEstadoCupomat();
}

} // namespace

int ExportDefineModelo(const char* pModelo, const char* pPorta, int pTimeOut) {
    return Exporta("Korvel_DefineModelo", 0,
                   [&] { return Korvel_DefineModelo(ExportArg(pModelo), ExportArg(pPorta), pTimeOut); });
}

int ExportAbrePortaSerial() {
    return Exporta("Korvel_FI_AbrePortaSerial", -5, [] { return Korvel_FI_AbrePortaSerial(); });
}

int ExportFechaPortaSerial() {
    return Exporta("Korvel_FI_FechaPortaSerial", -9, [] { return Korvel_FI_FechaPortaSerial(); });
}

int ExportDefineVelocidade(int pVelocidade) {
    return Exporta("Korvel_FI_DefineVelocidade", 0, [&] { return Korvel_FI_DefineVelocidade(pVelocidade); });
}

int ExportPathDll(const char* pPasta) {
    return Exporta("PathDll", 0, [&] { return Korvel_FI_PathDll(ExportArg(pPasta)); });
}

int ExportRetornoImpressora(int* pCodigo, char* pMensagem) {
    return Exporta("Korvel_RetornoImpressora", 0, [&] { return Korvel_RetornoImpressora(pCodigo, pMensagem); });
}

int ExportVersaoDll(char* pVersao) {
    return Exporta("Korvel_FI_VersaoDll", 0, [&] { return Korvel_FI_VersaoDll(pVersao); });
}

int ExportVersao(char* pVersao) {
    return Exporta("Korvel_Versao", 0, [&] { return Korvel_Versao(pVersao); });
}
