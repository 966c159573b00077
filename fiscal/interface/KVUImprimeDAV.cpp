/*
 * Turns the caller's plain texts into the configuration record, order kind and target path the DAV
 * service takes, and lets its exceptions pass to the caller.
 */
#include "fiscal/interface/KVUImprimeDAV.h"

#include "fiscal/interface/KVUConexaoFiscora.h"
#include "fiscal/paf/services/KVUServicoDAVFiscora.h"

void ImprimeDAV(const std::string& pServidor, const std::string& pBanco, const std::string& pTipo,
                const std::string& pUsuario, const std::string& pSenha, const std::string& pPasta,
                const std::string& pArquivo, const std::string& pFilial, const std::string& pTipoDAV,
                const std::string& pNumero) {
    // Declared before the service, which receives its address, so the record is destroyed after
    // it.
    const TCfgBancodeDados cfg = MontaCfgBancoDados(pServidor, pBanco, pTipo, pUsuario, pSenha);
    TServicoDAVFiscora servico(nullptr, nullptr, nullptr, &cfg);
    // the folder and the name are joined as given
    servico.Gera_ImprimeDAV(pFilial, TEnum::TipoPedidoFromStr(pTipoDAV), pNumero, pPasta + pArquivo);
}
