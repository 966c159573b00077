#pragma once

#include "fiscal/documents/KVUInventario.h"
#include "fiscal/middleware/KVUListDAO.h"
#include "platform/db/TDbQuery.h"

#include <memory>
#include <string>

// Loads stock-count headers (without their items) of one branch and sequence.
class TInventarioLoadDAO : public TListDAO<TInventario> {
public:
    void AbreQuery() override;
    void CarregaLista() override;

    // One header from the current row of KV_INV.
    static std::unique_ptr<TInventario> NewInventario(TDbQuery& pQuery);
    // Items are not loaded here: always null.
    static std::unique_ptr<TInventarioItem> NewInventarioItem(TDbQuery& pQuery, TInventario* pInventario);

protected:
    TInventarioLoadDAO(const std::string& pFilial, const std::string& pSequencia);

    std::string FFilial;
    std::string FSequencia;
};
