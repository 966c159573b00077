#pragma once

#include "fiscal/middleware/KVUConexaoMiddlewareBancoDAO.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUIniGuardaLocal.h"

#include <memory>

// Base of the middleware services: works on a connection to the store that its caller lends it, or on
// one of its own opened from the local vault data. Only an own connection is committed or rolled back
// here; on a lent one the transaction is the lender's business.
class TServicoMiddleware {
public:
    // Raises when In_GuardaLocal is missing, even with a lent connection.
    TServicoMiddleware(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal);
    virtual ~TServicoMiddleware();
    TServicoMiddleware(const TServicoMiddleware&) = delete;
    TServicoMiddleware& operator=(const TServicoMiddleware&) = delete;

    bool ConexaoInterna() const noexcept { return FConexaoInterna; }
    TConexaoMiddlewareBancoDAO* DB() const noexcept { return FDB; }
    TIniGuardaLocal* GuardaLocal() const noexcept { return FGuardaLocal; }
    TGuardaDAO* GuardaDAO() const noexcept { return FGuardaDAO.get(); }

protected:
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    bool FConexaoInterna = false;
    TConexaoMiddlewareBancoDAO* FDB = nullptr;
    std::unique_ptr<TConexaoMiddlewareBancoDAO> FConexaoPropria;
    TIniGuardaLocal* FGuardaLocal = nullptr; // not owned
    std::unique_ptr<TGuardaDAO> FGuardaDAO;
};
