#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUReducaoZ.h"

#include <memory>
#include <string>

// Abstract loader of the totalisers of a reduction Z. Building it runs no query: the descendant runs the
// query cycle itself.
class TReducaoZTotalizadorLoadDAO : public TListDAO<TReducaoZTotalizador> {
public:
    // The key of the current row.
    virtual std::string GetChaveAtual() = 0;
    // A new totaliser from the current row.
    virtual std::unique_ptr<TReducaoZTotalizador> newReducaoZTotalizador() = 0;

protected:
    TReducaoZTotalizadorLoadDAO() = default;
};
