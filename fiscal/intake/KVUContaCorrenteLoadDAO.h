#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUContaCorrente.h"

#include <memory>

// Abstract loader of current-account movements. Building it runs no query: a database descendant runs the
// list cycle itself, and NewContaCorrente builds one movement from the current item of its source.
class TContaCorrenteLoadDAO : public TListDAO<TContaCorrente> {
public:
    virtual std::unique_ptr<TContaCorrente> NewContaCorrente() = 0;

protected:
    TContaCorrenteLoadDAO();
};
