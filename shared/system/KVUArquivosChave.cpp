/*
 * Builds the paths of the two key files from one process-wide folder, which DefineArquivosChave
 * stores and the two path functions read under the same mutex.
 */
#include "shared/system/KVUArquivosChave.h"

#include "platform/rtl/Paths.h"

#include <mutex>
#include <optional>

namespace {

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

std::optional<std::string>& Pasta() {
    static std::optional<std::string> pasta;
    return pasta;
}

std::string PastaChaves() {
    std::lock_guard<std::mutex> g(Trava());
    return Pasta() ? *Pasta() : ExecutableDirectory();
}

// The stored folder already ends in a delimiter and the callers add another, so "/k/" gives
// "/k//chvasn1.prv" and comes out as "/k/chvasn1.prv".
std::string ReduzDelimitadores(const std::string& s) {
    std::string r;
    for (char c : s)
        if (!(c == PathDelim && !r.empty() && r.back() == PathDelim))
            r += c;
    return r;
}

} // namespace

void DefineArquivosChave(const std::string& pPasta) {
    std::lock_guard<std::mutex> g(Trava());
    Pasta() = IncludeTrailingPathDelimiter(pPasta);
}

std::string ArquivoChavePrivada() {
    return ReduzDelimitadores(PastaChaves() + PathDelim + "chvasn1.prv");
}

std::string ArquivoChavePublica() {
    return ReduzDelimitadores(PastaChaves() + PathDelim + "chvasn1.pub");
}
