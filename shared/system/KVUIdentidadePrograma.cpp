/*
 * Keeps the identity of the running program and derives the version text, product word and
 * release-notes address from it. The current identity is a single value behind a mutex, replaced
 * whole and handed out as a copy, so callers work on it without the lock. The functions that take
 * an identity as parameter do not touch that shared value.
 */
#include "shared/system/KVUIdentidadePrograma.h"

#include "platform/rtl/StrUtils.h"
#include "shared/system/KVUFuncoesWindows.h"

#include <mutex>

namespace {

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

// Returns a reference to the shared value, so it may be used only while Trava is held.
TIdentidadePrograma& Atual() {
    static TIdentidadePrograma identidade = IdentidadeVendalo();
    return identidade;
}

} // namespace

TIdentidadePrograma IdentidadeVendalo() {
    return {"", "Korvel Lojane Pedix", "KorvelLojanePedix", "55", 0, "220"};
}

TIdentidadePrograma IdentidadeFiscora() {
    return {"Fiscora", "Dll Fiscora", "DllFiscora", "57", 0, "220"};
}

void DefineIdentidadePrograma(const TIdentidadePrograma& pIdentidade) {
    std::lock_guard<std::mutex> g(Trava());
    Atual() = pIdentidade;
}

TIdentidadePrograma IdentidadePrograma() {
    std::lock_guard<std::mutex> g(Trava());
    return Atual();
}

std::string PalavraProduto(const TIdentidadePrograma& pIdentidade) {
    return TrimLeft(StringReplace(pIdentidade.Titulo, "Korvel Lojane", "", rfReplaceAll));
}

std::string ObtemVersaoSistema(const TIdentidadePrograma& pIdentidade) {
    const std::string& d = pIdentidade.DigitosVersao;
    // "57" gives "5.7-R0" with release 0, "12345" gives "1.234-R0" and "5" gives "5.0-R0".
    std::string resto = d.size() > 1 ? d.substr(1, 3) : std::string("0");
    return d.substr(0, 1) + "." + resto + "-R" + std::to_string(pIdentidade.Release);
}

std::string ObtemVersaoSistema() {
    return ObtemVersaoSistema(IdentidadePrograma());
}

std::string EnderecoDocumentoLiberacao(const std::string& pEnderecoBase, const TIdentidadePrograma& pIdentidade) {
    const std::string& d = pIdentidade.DigitosVersao;
    // Here the rest is not limited to three digits, and a single digit leaves nothing after the
    // dot: "5" ends in "5.".
    return pEnderecoBase + "Documento_de_Libera%C3%A7%C3%A3o_da_Vers%C3%A3o_" + d.substr(0, 1) + "." +
           UpperCase(d.size() > 1 ? d.substr(1) : std::string());
}

void AbreDocumentoLiberacao(const std::string& pEnderecoBase) {
    // The output is discarded, so a missing xdg-open goes unnoticed by the caller; the run is
    // limited to ten seconds.
    TFuncoesWindows::GetSaidaComandoDOS({"xdg-open", EnderecoDocumentoLiberacao(pEnderecoBase, IdentidadePrograma())},
                                        "", 10000);
}
