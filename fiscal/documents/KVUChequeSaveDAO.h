#pragma once

#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

class TCheque;
class TConexaoLojaneBancoDAO;
class TDbQuery;
class TLojaneUtilDAO;
class TSqlAdd;
class TTransacao;
class TTransacaoBancoDAO;

// Stores the cheques a checkout received (KV_CHR) and their withdrawal from the drawer, inside the
// connection's transaction. The shared-query DAO is the connection controller's.
class TChequeSaveDAO : public TSaveDAO {
public:
    explicit TChequeSaveDAO(TConexaoLojaneBancoDAO* pDB);

    TConexaoLojaneBancoDAO* DB = nullptr;         // not owned
    TTransacaoBancoDAO* TransacaoBanco = nullptr; // the connection's

    // Updates the known cheques, then inserts the new ones with a new Sequen, each statement prepared once.
    // Nothing is caught.
    void PersisteCheque(TKorvelList<TCheque>& pCheques, TTransacao* pTransacao);
    // Moves every uncancelled row of each cheque to the branch's withdrawal bearer; failures come back in
    // pRetorno and go to the log.
    void PersisteRetiradaCheque(TKorvelList<TCheque>& pCheques, TTransacao* pTransacao, TRetorno& pRetorno);

private:
    TLojaneUtilDAO* Util() const;
    void SetParamCheque(TSqlAdd& pQuery, const TCheque& pCheque, const TTransacao* pTransacao);
    void SetParamRetiradaCheque(TSqlAdd& pSqlAdd, const TCheque& pCheque);
};
