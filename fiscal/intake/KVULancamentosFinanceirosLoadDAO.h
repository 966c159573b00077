#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVULancamentoFinanceiro.h"

#include <memory>

// Abstract loader of the financial postings of a transaction. Building it runs no query.
class TLancamentosFinanceirosLoadDAO : public TListDAO<TLancamentoFinanceiro> {
public:
    // A new list of the postings, in the sequence of their source; the caller owns it.
    virtual std::unique_ptr<TKorvelList<TLancamentoFinanceiro>> newLancamentosFinanceiros() = 0;

protected:
    TLancamentosFinanceirosLoadDAO();
};
