#pragma once

#include "fiscal/documents/KVUControleImpExp.h"
#include "fiscal/middleware/KVUListDAO.h"

// Loads the control rows of the tables to import, in the order they are imported.
class TControleImpExpLoadDAO : public TListDAO<TControleImpExp> {
public:
    void AbreQuery() override;
    void CarregaLista() override;

protected:
    TControleImpExpLoadDAO();
};
