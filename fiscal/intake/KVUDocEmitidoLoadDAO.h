#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>

// Abstract loader of issued documents. Building it opens and loads nothing: the concrete loader reads its
// source, and newDocEmitido builds one document from it.
class TDocEmitidoLoadDAO : public TListDAO<TDocEmitido> {
public:
    // A new document; the caller stores it where it belongs, which then owns it.
    virtual std::unique_ptr<TDocEmitido> newDocEmitido() = 0;

protected:
    // The transaction being read; not owned.
    explicit TDocEmitidoLoadDAO(TTransacao* pTransacao);

    TTransacao* FTransacao;
    // The document being built, until it is handed to the caller.
    std::unique_ptr<TDocEmitido> FDocEmitido;
};
