#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/dao/KVUConfiguracoes.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

// The checkout program's version control and mail sender and recipient of KV_CFG, one TConfiguracoes per row;
// every other setting keeps its default.
class TConfiguracoesLoadDAO : public TListDAO<TConfiguracoes> {
public:
    void CarregaLista() override;

protected:
    TConfiguracoesLoadDAO();
};

// Loaded, on the transaction's connection, while it is made.
class TConfiguracoesLoadQueryDAO final : public TConfiguracoesLoadDAO {
public:
    explicit TConfiguracoesLoadQueryDAO(TTransacaoBancoDAO* pTransacao);

    TDbQuery* GetQuery() const noexcept { return Query.get(); }
    void AbreQuery() override;
};
