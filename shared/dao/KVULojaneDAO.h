#pragma once

#include "shared/dao/KVUControlador.h"

class TConexaoLojaneBancoDAO;

// Root of the reading DAOs of the back-office database, made on a connection object it does not own.
class TLojaneDAO : public TObjetoDAO {
public:
    // Refused: "Não é permitido instanciar o objeto com essa assinatura do método."
    TLojaneDAO();
    explicit TLojaneDAO(TConexaoLojaneBancoDAO* pDB) : FDB(pDB) {}

    TConexaoLojaneBancoDAO* GetDB() const noexcept { return FDB; }
    TControlador* Controlador = nullptr; // set by the factory, not owned

protected:
    TConexaoLojaneBancoDAO* FDB = nullptr;
};
