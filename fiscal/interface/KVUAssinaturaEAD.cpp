/*
 * Signs a file with an EAD record: it opens a session, derives the connection hash from that
 * handle and passes both to the signer with the three paths. The signer reports failure as text,
 * which becomes an exception after the half-made destination is removed.
 */
#include "fiscal/interface/KVUAssinaturaEAD.h"

#include "platform/rtl/Exception.h"
#include "shared/log/KVUKorvelLog.h"
#include "signing/EAD.h"
#include "signing/SigningSession.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A destination that failed half-way (copied but unsigned) goes, unless it is the source itself.
void RemoveDestinoIncompleto(const std::string& pOrigem, const std::string& pDestino) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(pDestino, ec)))
        return;
    // Compares the files and not the spelling of their paths, so a source reached by another path
    // or a link is kept too.
    if (fs::exists(pOrigem, ec) && fs::equivalent(pOrigem, pDestino, ec))
        return;
    fs::remove(pDestino, ec);
}

} // namespace

std::string HashConexaoEAD(int pHandle) {
    return HashConexao(pHandle, 0, PerfilFiscora());
}

void AssinaArquivoEAD(const std::string& pOrigem, const std::string& pChavePrivada, const std::string& pDestino) {
    RegistraLog("AssinaArquivoEAD - Início", nlDepurar);
    try {
        const int handle = Conecta();
        const std::string resposta =
            AdicionaRegistroEAD(handle, HashConexaoEAD(handle), pOrigem, pChavePrivada, pDestino);
        if (!resposta.empty()) {
            RemoveDestinoIncompleto(pOrigem, pDestino);
            throw Exception("Não foi possivel Assinar arquivo.\r\n" + resposta);
        }
    } catch (const std::exception&) {
        // Caught just to pair the log lines; the bare throw keeps the exception's own type.
        RegistraLog("AssinaArquivoEAD - Fim", nlDepurar);
        throw;
    }
    RegistraLog("AssinaArquivoEAD - Fim", nlDepurar);
}
