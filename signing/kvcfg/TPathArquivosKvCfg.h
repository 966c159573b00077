#pragma once

#include "signing/TkvSalvaArqServidor.h"

class TDbConnection;

// The store's root as the back office configures it: KV_CFG.PATH_ARQUIVOS, trimmed by the server.
class TPathArquivosKvCfg final : public IPathArquivos {
public:
    explicit TPathArquivosKvCfg(TDbConnection& conn) : FConn(conn) {}
    // Empty when the table has no row or the column is NULL.
    std::string PathArquivos() override;

private:
    TDbConnection& FConn;
};
