#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"

#include <memory>
#include <string>

// Makes connections from the texts the exports receive.
class TFabricaConexaoUni {
public:
    // A connection not yet opened, for pServerType "ORA" or "PG" (case-sensitive); open it with
    // THelperConexaoUni::Conecta. Any other type raises TKorvelException.
    static std::unique_ptr<TDbConnection> GetNewConexao(const std::string& pServidor, const std::string& pDataBase,
                                                        const std::string& pServerType, const std::string& pUserName,
                                                        const std::string& pPassword);
    // "ORA" for 0, "PG" for 1, empty otherwise.
    static std::string BancoPeloIndice(int pIndiceBanco);
    static std::unique_ptr<TDbQuery> GetNewQuery(TDbConnection* pConn);
};
