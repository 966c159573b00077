#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUListaObjetos.h"
#include "shared/domain/KVURecebimentoDeCliente.h"

#include <memory>

// Abstract loader of the items a customer pays off at the checkout. Building it runs no query.
class TRecebimentosDeClientesLoadDAO : public TListDAO<TRecebimentoDeCliente> {
public:
    // A new list of the receipts, in the sequence of their source; the caller owns it.
    virtual std::unique_ptr<TListaObjetos<TRecebimentoDeCliente>> newRecebimento() = 0;

protected:
    TRecebimentosDeClientesLoadDAO();
};
