#pragma once

#include "fiscal/middleware/KVULinhaEtiqueta.h"
#include "fiscal/middleware/KVUListDAO.h"

#include <memory>

// A loader of one line of a label column.
class TLinhaEtiquetaLoadDAO : public TListDAO<> {
public:
    // The line, owned by the caller.
    virtual std::unique_ptr<TLinhaEtiqueta> newLinhaEtiqueta() = 0;

protected:
    TLinhaEtiquetaLoadDAO() = default;
    std::unique_ptr<TLinhaEtiqueta> FLinhaEtiqueta;
};
