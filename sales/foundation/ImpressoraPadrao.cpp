#include "sales/foundation/ImpressoraPadrao.h"

#include <cups/cups.h>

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
