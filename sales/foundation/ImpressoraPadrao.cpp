/*
 * Lists the printers and settles which one is the default, through a replaceable pair of functions
 * that start out asking CUPS. A name set with DefineImpressoraPadrao is kept in process-wide state
 * under a mutex and wins over the provider's default. ExisteImpressoraPadrao stands apart: it asks
 * CUPS directly and looks at neither the chosen name nor the provider.
 */
#include "sales/foundation/ImpressoraPadrao.h"

#include <cups/cups.h>

#include <mutex>

bool ExisteImpressoraPadrao() {
    // the default destination: lpoptions, then the PRINTER and LPDEST variables, then the server's
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destino)
        return false;
    // "opening" the printer: a connection to the queue within five seconds, closed at once
    http_t* conexao = cupsConnectDest(destino, CUPS_DEST_FLAGS_NONE, 5000, nullptr, nullptr, 0, nullptr, nullptr);
    const bool abre = conexao != nullptr;
    if (conexao)
        httpClose(conexao);
    cupsFreeDests(1, destino);
    return abre;
}

namespace {

std::vector<std::string> ImpressorasCups() {
    cups_dest_t* destinos = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
    std::vector<std::string> nomes;
    // An instance is a saved set of options for a queue; skipping those lists each queue once.
    for (int i = 0; i < n; ++i)
        if (!destinos[i].instance)
            nomes.emplace_back(destinos[i].name);
    cupsFreeDests(n, destinos);
    return nomes;
}

std::string PadraoCups() {
    cups_dest_t* destino = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!destino)
        return {};
    std::string nome = destino->name;
    cupsFreeDests(1, destino);
    return nome;
}

struct TEstadoImpressora {
    std::mutex Trava;
    std::string Escolhida;
};

TEstadoImpressora& Estado() {
    static TEstadoImpressora estado;
    return estado;
}

} // namespace

// The reference is writable, so either function can be swapped, and an empty one is tolerated by
// the readers below. The mutex does not cover it.
TProvedorImpressoras& ProvedorImpressoras() {
    static TProvedorImpressoras provedor{ImpressorasCups, PadraoCups};
    return provedor;
}

std::vector<std::string> ListaImpressoras() {
    const TProvedorImpressoras& p = ProvedorImpressoras();
    return p.Impressoras ? p.Impressoras() : std::vector<std::string>{};
}

std::string ImpressoraPadrao() {
    {
        std::lock_guard<std::mutex> trava(Estado().Trava);
        // The lock is held only for this check, so the provider, which may wait on the print
        // server, runs without it.
        if (!Estado().Escolhida.empty())
            return Estado().Escolhida;
    }
    const TProvedorImpressoras& p = ProvedorImpressoras();
    const std::string padrao = p.Padrao ? p.Padrao() : std::string();
    // With no default the result is this message, not a printer name.
    return padrao.empty() ? "Nenhuma impressora Padrão foi detectada" : padrao;
}

void DefineImpressoraPadrao(const std::string& pNome) {
    std::lock_guard<std::mutex> trava(Estado().Trava);
    // An empty name drops the choice, and the provider's default applies again.
    Estado().Escolhida = pNome;
}
