// Exports of the fiscal-printer library: 8-bit texts in, codes out, every failure kept inside.

#include "printer/exports/CupomatCabecalho.h"

#include "printer/CupomatEstado.h"
#include "printer/CupomatPassos.h"
#include "printer/CupomatPorta.h"
#include "printer/exports/CupomatExporta.h"

#include "shared/system/KVUFuncoesVersao.h"

#include "platform/rtl/ExportText.h"

#include <exception>

// Forwards the library's basic calls (model, port, speed, folder, last answer, versions) to the
// C++ routines of the same names and tidies up on unload. Each export runs its routine inside
// Exporta, so an exception becomes a recorded failure and a fixed code, while the routine's own
// result passes through unchanged.
KORVEL_VERSAO_ARQUIVO(KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH, 0);

namespace {

// The unload step: runs at dlclose or process exit.
__attribute__((destructor)) void DescarregaCupomat() {
    TEstadoCupomat* estado = EstadoCupomatExistente();
    // Without a state there is nothing to detach or release.
    if (estado == nullptr)
        return;
    try {
        // The detach runs only when the state is flagged for it, and before the release, while the
        // state still exists.
        if (estado->DescarregamentoInstalado)
            MyDLLProc(DLL_PROCESS_DETACH);
    } catch (const std::exception&) {
        // nothing can be reported while the library is being unloaded
    }
    // Placed after the try block, so the state is also released when the detach threw a standard
    // exception.
    LiberaEstadoCupomat();
}

} // namespace

int cupomat::Korvel_DefineModelo(const char* pModelo, const char* pPorta, int pTimeOut) {
    return Exporta("Korvel_DefineModelo", 0,
                   [&] { return ::Korvel_DefineModelo(ExportArg(pModelo), ExportArg(pPorta), pTimeOut); });
}

int cupomat::Korvel_FI_AbrePortaSerial() {
    // An escaped exception answers -5 here and -9 on closing, not the 0 of the other exports.
    return Exporta("Korvel_FI_AbrePortaSerial", -5, [] { return ::Korvel_FI_AbrePortaSerial(); });
}

int cupomat::Korvel_FI_FechaPortaSerial() {
    return Exporta("Korvel_FI_FechaPortaSerial", -9, [] { return ::Korvel_FI_FechaPortaSerial(); });
}

int cupomat::Korvel_FI_DefineVelocidade(int pVelocidade) {
    return Exporta("Korvel_FI_DefineVelocidade", 0, [&] { return ::Korvel_FI_DefineVelocidade(pVelocidade); });
}

int cupomat::Korvel_FI_PathDll(const char* pPasta) {
    return Exporta("PathDll", 0, [&] { return ::Korvel_FI_PathDll(ExportArg(pPasta)); });
}

int cupomat::Korvel_RetornoImpressora(int* pCodigo, char* pMensagem) {
    return Exporta("Korvel_RetornoImpressora", 0, [&] { return ::Korvel_RetornoImpressora(pCodigo, pMensagem); });
}

int cupomat::Korvel_FI_VersaoDll(char* pVersao) {
    return Exporta("Korvel_FI_VersaoDll", 0, [&] { return ::Korvel_FI_VersaoDll(pVersao); });
}

int cupomat::Korvel_Versao(char* pVersao) {
    return Exporta("Korvel_Versao", 0, [&] { return ::Korvel_Versao(pVersao); });
}
