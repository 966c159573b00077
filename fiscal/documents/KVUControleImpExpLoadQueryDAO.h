#pragma once

#include "fiscal/documents/KVUControleImpExpLoadDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

// Loaded, on the transaction's connection, while it is made: manifests, separations, stock counts and their items
// whose import is switched on.
class TControleImpExpLoadQueryDAO final : public TControleImpExpLoadDAO {
public:
    explicit TControleImpExpLoadQueryDAO(TTransacaoBancoDAO* pTransacao);

    void AbreQuery() override;
};
