#pragma once

#include "shared/base/KVURetorno.h"
#include "shared/dao/KVUSaveDAO.h"

#include <memory>

class TConexaoLojaneBancoDAO;
class TDocEmitidoSaveDAO;
class TListaRecebimento;
class TTransacao;
class TTransacaoBancoDAO;

// Writes the instalments of issued documents into KV_REC, links instalments of returns to their returns and asks
// that the state of every document touched be recomputed, inside the caller's transaction.
class TRecebimentoSaveDAO : public TSaveDAO {
public:
    TRecebimentoSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB);
    explicit TRecebimentoSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TRecebimentoSaveDAO() override;

    TTransacao* Transacao = nullptr;              // not owned; may be null
    TConexaoLojaneBancoDAO* DB = nullptr;         // not owned
    TTransacaoBancoDAO* TransacaoBanco = nullptr; // the connection's
    std::unique_ptr<TDocEmitidoSaveDAO> DocEmitidoSaveDAO;

    // Updates first, then inserts, then the return links, then one state update per document. tfOk, or tfErro
    // ("Erro ao gravar recebimentos: " + message, logged) at the first failure; never raises.
    TRetorno PersisteRec(const TListaRecebimento& pListaRecebimentos);

private:
    void Grava(const TListaRecebimento& pListaRecebimentos);
};
