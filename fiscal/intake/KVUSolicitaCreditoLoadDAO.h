#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUSolicitaCredito.h"

#include <memory>

// Abstract loader of the credit requests made at the checkout. Building it runs no query: a database
// descendant runs the list cycle itself.
class TSolicitaCreditoLoadDAO : public TListDAO<TSolicitaCredito> {
public:
    // One request from the current item of the source.
    virtual std::unique_ptr<TSolicitaCredito> NewSolicitaCredito() = 0;

protected:
    TSolicitaCreditoLoadDAO();
};
