#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUBonus.h"
#include "shared/domain/KVUListaObjetos.h"

#include <memory>

// Abstract loader of the bonus entries of a transaction. Building it runs no query: a database descendant
// runs the list cycle itself.
class TBonusLoadDAO : public TListDAO<TBonus> {
public:
    // A new list of the bonus entries, in the sequence of their source; the caller owns it.
    virtual std::unique_ptr<TListaObjetos<TBonus>> NewListaBonus() = 0;

protected:
    TBonusLoadDAO();
};
