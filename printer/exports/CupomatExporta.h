#pragma once

#include "printer/CupomatPassos.h"

#include <exception>

// The last line of defence of every export: what escapes an export's own guard (such as an argument
// that cannot be converted) is recorded under its name and answers the export's failure code.
template <typename Work> int Exporta(const char* pNome, int pFalha, Work work) noexcept {
    try {
        return work();
    } catch (const std::exception& e) {
        RegistraFalha(pNome, e.what());
    } catch (...) {
        RegistraFalha(pNome, "Erro desconhecido");
    }
    return pFalha;
}

// The same for the exports that answer one of the library's texts.
template <typename Work> const char* ExportaTexto(const char* pNome, const char* pFalha, Work work) noexcept {
    try {
        return work();
    } catch (const std::exception& e) {
        RegistraFalha(pNome, e.what());
    } catch (...) {
        RegistraFalha(pNome, "Erro desconhecido");
    }
    return pFalha;
}
