#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUDevolucao.h"

#include <memory>
#include <string>

// The returnable records of sold items, one return per sale with its items. The descendant creates List and
// Query, stores its filters and ends its constructor with Inicia(); what it loads there goes to the caller, who
// takes it with LiberaLista.
class TDevolucaoLoadDAO : public TListDAO<TDevolucao> {
public:
    // A new return for the current record.
    virtual std::unique_ptr<TDevolucao> NewDevolucao() = 0;
    // A new item of the current record, added to pDevolucao; the item stays pDevolucao's.
    virtual TDevolucaoItem* NewItemDevolucao(TDevolucao* pDevolucao) = 0;
    // The returnable records of the shipment notes linked to a sale; the list is the caller's.
    virtual std::unique_ptr<TKorvelList<TDevolucao>> GetRemessasVinculadas(const std::string& pCodFil,
                                                                           const std::string& pSequen) = 0;

protected:
    TDevolucaoLoadDAO();
};
