#pragma once

#include "fiscal/middleware/KVUQueryDAO.h"
#include "shared/base/KVUKorvelList.h"

#include <memory>

// A Load DAO: reads every row of its query into a keyed list while it is made, then closes the query.
// The descendant creates List (and Query, unless it reads a document instead), stores its filters and
// ends its constructor with Inicia(). The list belongs to the DAO until the caller takes it with
// LiberaLista.
template <class T = TKorvelObject> class TListDAO : public TQueryDAO {
public:
    using TLista = TKorvelList<T>;

    std::unique_ptr<TLista> List;

    // True once loaded: destroying the DAO frees List.
    bool destruirLista() const noexcept { return FDestruirLista; }
    // Hands the list to the caller, who keeps it after the DAO is gone.
    std::unique_ptr<TLista> LiberaLista() {
        FDestruirLista = false;
        return std::move(List);
    }

    // One record per row of the open query, under its key; nothing for an empty query.
    virtual void CarregaLista() = 0;

protected:
    TListDAO() = default;
    // Opened, loaded, closed.
    void Inicia() {
        TQueryDAO::Inicia();
        CarregaLista();
        FechaQuery();
        FDestruirLista = true;
    }

private:
    bool FDestruirLista = false;
};
