#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUPagamento.h"

#include <memory>

// Abstract loader of the payments of a transaction. Building it runs no query.
class TPagamentosLoadDAO : public TListDAO<TPagamento> {
public:
    // A new list of the payments, in the sequence of their source; the caller owns it.
    virtual std::unique_ptr<TKorvelList<TPagamento>> newPagamentos() = 0;

protected:
    TPagamentosLoadDAO();
};
