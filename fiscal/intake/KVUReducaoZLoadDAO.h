#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUReducaoZ.h"

#include <memory>
#include <string>

// Abstract loader of reductions Z. Building it runs no query: a database descendant runs the query cycle
// itself, and newReducaoZ builds one reduction from the current item of its source.
class TReducaoZLoadDAO : public TListDAO<TReducaoZ> {
public:
    // The key of the current row.
    virtual std::string GetChaveAtual() = 0;
    // A new reduction from the current row, keyed by GetChaveAtual.
    virtual std::unique_ptr<TReducaoZ> newReducaoZ() = 0;

protected:
    TReducaoZLoadDAO();
};
