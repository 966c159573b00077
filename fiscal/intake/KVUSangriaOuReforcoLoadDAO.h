#pragma once

#include "fiscal/middleware/KVUListDAO.h"
#include "shared/domain/KVUSangriaOuReforco.h"

#include <memory>

// Abstract loader of cash withdrawals and reinforcements. Building it runs no query: a descendant runs the
// list cycle itself, and newSangriaOuReforco builds one movement from the current item of its source.
class TSangriaOuReforcoLoadDAO : public TListDAO<TSangriaOuReforco> {
public:
    virtual std::unique_ptr<TSangriaOuReforco> newSangriaOuReforco() = 0;

protected:
    TSangriaOuReforcoLoadDAO();
};
