#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

class TConexaoLojaneBancoDAO;
class TLojaneUtilDAO;
class TRecebimentoDeTerceiro;
class TSqlAdd;
class TTransacao;
class TTransacaoBancoDAO;

// Stores the bills of other companies paid at the checkout (KV_RTT) and their reversals, inside the
// connection's transaction; every failure comes back in the result and goes to the log.
class TRecebimentoDeTerceiroSaveDAO : public TSaveDAO {
public:
    explicit TRecebimentoDeTerceiroSaveDAO(TConexaoLojaneBancoDAO* pDB);

    TConexaoLojaneBancoDAO* DB = nullptr;         // not owned
    TTransacaoBancoDAO* TransacaoBanco = nullptr; // the connection's

    // Inserts the receipts that are no reversal (a blank Sequenciador first gets a new key), then updates the
    // rows of the reversals.
    void PersisteRecebimento(TKorvelList<TRecebimentoDeTerceiro>& pRecebimentos, TTransacao* pTransacao,
                             TRetorno& pRetorno);

private:
    TLojaneUtilDAO* Util() const;
    void SetParamRecebimento(TSqlAdd& pSqlAdd, TRecebimentoDeTerceiro& pRecebimento, const TTransacao* pTransacao);
};
