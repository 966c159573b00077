#pragma once

#include "shared/dao/KVUSaveDAO.h"

#include <memory>
#include <vector>

class TConexaoLojaneBancoDAO;
class TContaCorrente;
class TDbQuery;
class TTransacao;
class TTransacaoBancoDAO;

// Writes the customers' current-account (store-credit) entries into KV_CCC, inside the caller's transaction.
class TContaCorrenteSaveDAO : public TSaveDAO {
public:
    TContaCorrenteSaveDAO(TTransacao* pTransacao, TConexaoLojaneBancoDAO* pDB);
    explicit TContaCorrenteSaveDAO(TConexaoLojaneBancoDAO* pDB);
    ~TContaCorrenteSaveDAO() override;

    TConexaoLojaneBancoDAO* DB = nullptr;         // not owned
    TTransacaoBancoDAO* TransacaoBanco = nullptr; // the connection's
    TTransacao* Transacao = nullptr;              // not owned; may be null

    // Updates the state and invoice of existing entries, then inserts the new ones, in list order; an empty
    // Sequen, the composed Documento and maybe Complemento are written back. Nothing is caught.
    void PersisteContaCorrente(const std::vector<std::unique_ptr<TContaCorrente>>& pListaContaCorrente);

private:
    void PreencheParametrosContaCorrente(TDbQuery& pQuery, TContaCorrente& pContaCorrente);
};
