#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUDevolucao.h"

#include <memory>
#include <string>

// Abstract loader of returnable records. Building it runs no query: a database descendant runs the list
// cycle itself, building a return per sale and its items from the current row.
class TDevolucaoLoadDAO : public TListDAO<TDevolucao> {
public:
    // A new return of the current item of the source.
    virtual std::unique_ptr<TDevolucao> NewDevolucao() = 0;
    // A new item of the current item of the source, added to pDevolucao, which owns it.
    virtual TDevolucaoItem* NewItemDevolucao(TDevolucao* pDevolucao) = 0;
    // The returnable records of the shipment notes linked to a sale; the caller owns the list.
    virtual std::unique_ptr<TKorvelList<TDevolucao>> GetRemessasVinculadas(const std::string& pCodFil,
                                                                           const std::string& pSequen) = 0;

protected:
    TDevolucaoLoadDAO();
};
