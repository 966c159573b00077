#pragma once

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

// Writes the middleware configuration into its single row of configuracao, in the caller's transaction.
class TCfgMiddlewareSaveDAO : public TSaveDAO {
public:
    explicit TCfgMiddlewareSaveDAO(TTransacaoBancoDAO* pTransacao);

    TTransacaoBancoDAO* Transacao = nullptr; // not owned

    bool ExisteConfiguracao();
    // Updates the row, or inserts it into an empty table. A failure is answered as tfErro and logged, not
    // raised; the transaction is left to the caller.
    void PersisteConfiguracoesMiddleware(const TCfgMiddleware& pCfg, TRetorno& pRetorno);
};
