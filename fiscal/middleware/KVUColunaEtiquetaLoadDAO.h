#pragma once

#include "fiscal/middleware/KVUColunaEtiqueta.h"
#include "fiscal/middleware/KVUListDAO.h"

#include <memory>
#include <string>

// A loader of one column of a label layout.
class TColunaEtiquetaLoadDAO : public TListDAO<> {
public:
    // The column, owned by the caller.
    virtual std::unique_ptr<TColunaEtiqueta> newColunaEtiqueta() = 0;

protected:
    TColunaEtiquetaLoadDAO() = default;
    std::unique_ptr<TColunaEtiqueta> FColunaEtiqueta;
};
