#pragma once

#include "fiscal/middleware/KVUEtiqueta.h"
#include "fiscal/middleware/KVUListDAO.h"

#include <memory>

// A loader of a label layout.
class TEtiquetaLoadDAO : public TListDAO<> {
public:
    // A new label owned by the caller, or null after a logged failure.
    virtual std::unique_ptr<TEtiqueta> newEtiqueta() = 0;

protected:
    TEtiquetaLoadDAO() = default;
};
