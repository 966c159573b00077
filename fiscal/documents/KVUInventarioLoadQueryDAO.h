#pragma once

#include "fiscal/documents/KVUInventarioLoadDAO.h"
#include "shared/dao/KVUTransacaoBancoDAO.h"

#include <string>

// Loaded, on the transaction's connection, while it is made.
class TInventarioLoadQueryDAO final : public TInventarioLoadDAO {
public:
    TInventarioLoadQueryDAO(const std::string& pFilial, TTransacaoBancoDAO* pTransacao, const std::string& pSequencia);

    void AbreQuery() override;
};
