#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUTransacao.h"

#include <memory>

// Abstract loader of checkout transactions. Building it opens and loads nothing: the concrete loader is
// fed its source first (the document loader its XML text), then asked once for newTransacoes.
class TTransacaoLoadDAO : public TListDAO<TTransacao> {
public:
    // A new list of the loaded transactions, in the sequence of their source; the caller owns it and,
    // through it, the transactions.
    virtual std::unique_ptr<TKorvelList<TTransacao>> newTransacoes() = 0;

protected:
    TTransacaoLoadDAO();
};
