#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/domain/KVUCheque.h"

#include <memory>

// Abstract loader of received cheques. Building it runs no query.
class TChequeLoadDAO : public TListDAO<TCheque> {
public:
    // One cheque from the current item of the source.
    virtual std::unique_ptr<TCheque> NewCheque() = 0;
    // A new list of the cheques, in the sequence of their source; the caller owns it.
    virtual std::unique_ptr<TKorvelList<TCheque>> NewCheques() = 0;

protected:
    TChequeLoadDAO();
};
