#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// A failure that ends an export, already worded with the export's prefix and the failing step.
class EFalhaExportacao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Logs pTexto at nlErro and ends the export with it.
[[noreturn]] void FalhaExportacao(const std::string& pTexto);

// Runs one step of an export: a worded failure passes through, any other failure becomes
// pTexto + CR LF + its message, logged.
template <typename F> auto PassoExportacao(const std::string& pTexto, F&& f) -> decltype(f()) {
    try {
        return std::forward<F>(f)();
    } catch (const EFalhaExportacao&) {
        throw;
    } catch (const std::exception& e) {
        FalhaExportacao(pTexto + "\r\n" + e.what());
    }
}

// Runs the steps of an export; a worded failure of a step is the export's answer.
template <typename F> std::string Exportacao(F&& pPassos) {
    try {
        return std::forward<F>(pPassos)();
    } catch (const EFalhaExportacao& e) {
        return e.what();
    }
}
