#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "shared/dao/KVUControlador.h"

#include <memory>

class TTransacaoBancoDAO;

// Root of the writing DAOs: they write on a connection whose transaction the caller controls.
class TSaveDAO : public TObjetoDAO {
public:
    TDbConnection* Conn = nullptr; // not owned

    // Raises "FControlador não instanciado." while unset.
    TControlador* Controlador() const;
    void SetControlador(TControlador* p) noexcept { FControlador = p; }

    // A new query on Conn, owned by the caller; the transaction argument is not used.
    std::unique_ptr<TDbQuery> CriaQuery(TTransacaoBancoDAO* pTransacao = nullptr) const;

private:
    TControlador* FControlador = nullptr;
};
