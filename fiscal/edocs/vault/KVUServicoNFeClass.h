#pragma once

#include "fiscal/middleware/KVUConexaoMiddlewareBancoDAO.h"
#include "fiscal/middleware/KVUGuardaDAO.h"

#include <string>

// Base of the services that work on the vault for one issuer: the connection, the vault DAO and the
// issuer's CNPJ are lent by the caller; a getter of one not set raises.
class TServicoNFeClass {
public:
    TServicoNFeClass() = default;
    virtual ~TServicoNFeClass() = default;
    TServicoNFeClass(const TServicoNFeClass&) = delete;
    TServicoNFeClass& operator=(const TServicoNFeClass&) = delete;

    TConexaoMiddlewareBancoDAO* DB() const;
    void SetDB(TConexaoMiddlewareBancoDAO* Value) noexcept { FDB = Value; }
    TGuardaDAO* GuardaDAO() const;
    void SetGuardaDAO(TGuardaDAO* Value) noexcept { FGuardaDAO = Value; }
    const std::string& CNPJ() const;
    void SetCNPJ(const std::string& Value) { FCNPJ = Value; }

protected:
    // Stores the row by its key; a refused write raises its message after the connection's open
    // transaction was rolled back and a new one started.
    void GravaNaGuarda(const std::string& Codfil, const std::string& Numecf, const std::string& Codser, int Numnot,
                       TGuarda* Guarda);

private:
    TConexaoMiddlewareBancoDAO* FDB = nullptr; // not owned
    TGuardaDAO* FGuardaDAO = nullptr;          // not owned
    std::string FCNPJ;
};
