#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUListaObjetos.h"
#include "shared/domain/KVUPendencia.h"

#include <memory>

// Abstract loader of the amounts left pending at the checkout. Building it runs no query.
class TPendenciasLoadDAO : public TListDAO<TPendencia> {
public:
    // A new list of the pending items of the source; the caller owns it.
    virtual std::unique_ptr<TListaObjetos<TPendencia>> NewPendencias() = 0;

protected:
    TPendenciasLoadDAO();
};
