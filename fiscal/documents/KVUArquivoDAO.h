#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <string>

class TDbQuery;

// Stores files (bank remittance files among them) in KV_AQV under identifiers of the sequence SQAQV, in the
// caller's transaction.
class TArquivoDAO : public TLojaneDAO {
public:
    using TLojaneDAO::TLojaneDAO;

    // The file at pPathCompleto under a new identifier, placed in pId as soon as it is drawn. A failure raises
    // "Ocorreu um erro ao salvar o arquivo no Banco de Dados: " + its message.
    TRetorno PersisteArquivo(const std::string& pNome, TEnumArquivoBDTipo pTipo, const std::string& pPathCompleto,
                             const std::string& pContentType, int64_t& pId);

private:
    static void ValidaArquivo(const std::string& pNome, const std::string& pPathCompleto);
    static void PreencheParametrosArquivo(TDbQuery& pQuery, int64_t pId, const std::string& pNome,
                                          TEnumArquivoBDTipo pTipo, const std::string& pConteudo,
                                          const std::string& pContentType);
};
