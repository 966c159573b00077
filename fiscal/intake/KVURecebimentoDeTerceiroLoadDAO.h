#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVURecebimentoDeTerceiro.h"

#include <memory>

// Abstract loader of the receipts taken at the checkout on behalf of other companies. Building it runs no
// query.
class TRecebimentoDeTerceiroLoadDAO : public TListDAO<TRecebimentoDeTerceiro> {
public:
    // A new list of the receipts of the current item of the source; the caller owns it.
    virtual std::unique_ptr<TKorvelList<TRecebimentoDeTerceiro>> NewRecebimento() = 0;

protected:
    TRecebimentoDeTerceiroLoadDAO();
};
