#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUCancelamento.h"

#include <memory>

// Abstract loader of cancellations. Building it runs no query: a database descendant runs the list cycle
// itself, and newCancelamento builds one cancellation from the current item of its source.
class TCancelamentoLoadDAO : public TListDAO<TCancelamento> {
public:
    virtual std::unique_ptr<TCancelamento> newCancelamento() = 0;

protected:
    TCancelamentoLoadDAO();
};
