#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUFechaCaixa.h"

#include <memory>

// Abstract loader of cash closings. Building it runs no query: a database descendant runs the list cycle
// itself, and newFechaCaixa builds one closing from the current item of its source.
class TFechaCaixaLoadDAO : public TListDAO<TFechaCaixa> {
public:
    virtual std::unique_ptr<TFechaCaixa> newFechaCaixa() = 0;

protected:
    TFechaCaixaLoadDAO();
};
