#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUFormula.h"

#include <memory>

// Abstract loader of the formulas registered at the checkout. Building it runs no query: a database
// descendant runs the list cycle itself.
class TFormulaLoadDAO : public TListDAO<TFormula> {
public:
    // One formula from the current item of the source.
    virtual std::unique_ptr<TFormula> NewFormula() = 0;

protected:
    TFormulaLoadDAO();
};
