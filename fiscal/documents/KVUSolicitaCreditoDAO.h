#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVULojaneDAO.h"

class TSolicitaCredito;
class TSqlAdd;
class TTransacao;

// Records a customer's credit request made at the checkout as an open credit analysis (KV_ACR).
class TSolicitaCreditoDAO : public TLojaneDAO {
public:
    explicit TSolicitaCreditoDAO(TConexaoLojaneBancoDAO* pDB) : TLojaneDAO(pDB) {}

    // The row's number is the database's. Failures come back as tfErro and go to the log.
    TRetorno PersisteSolicitacao(const TSolicitaCredito& pSolicitaCredito, const TTransacao& pTransacao);

private:
    void PreencheParametrosSolicitacao(TSqlAdd& pSqlAdd, const TSolicitaCredito& pSolicitaCredito,
                                       const TTransacao& pTransacao);
};
