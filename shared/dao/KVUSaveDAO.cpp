/*
 * Refuses access to an unset controller and makes queries on the connection that the caller
 * provides.
 */
#include "shared/dao/KVUSaveDAO.h"

#include "platform/rtl/Exception.h"

TControlador* TSaveDAO::Controlador() const {
    if (!FControlador)
        throw Exception("FControlador não instanciado.");
    return FControlador;
}

std::unique_ptr<TDbQuery> TSaveDAO::CriaQuery(TTransacaoBancoDAO*) const {
    return std::make_unique<TDbQuery>(Conn);
}
