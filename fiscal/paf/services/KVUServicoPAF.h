#pragma once

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConexaoMiddlewareBancoDAO.h"
#include "fiscal/middleware/KVUIniGuardaLocal.h"
#include "shared/dao/KVUConexaoLojaneBancoDAO.h"

#include <memory>

// Base of the PAF-ECF services: the middleware and the back-office connection, each used as given (borrowed)
// or opened from its configuration and then owned. The configurations are never owned.
class TServicoPAF {
public:
    // Middleware first, back office second; a failure to connect leaves unchanged.
    TServicoPAF(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane);
    // Frees the owned connections only, middleware first.
    virtual ~TServicoPAF();
    TServicoPAF(const TServicoPAF&) = delete;
    TServicoPAF& operator=(const TServicoPAF&) = delete;

    bool ConexaoInternaMiddleware() const noexcept { return FConexaoInternaMiddleware; }
    bool ConexaoInternaLojane() const noexcept { return FConexaoInternaLojane; }
    TConexaoMiddlewareBancoDAO* DBMiddleware() const noexcept { return FDBMiddleware; }
    const TIniGuardaLocal* CfgDBMiddleware() const noexcept { return FCfgDBMiddleware; }
    TConexaoLojaneBancoDAO* DBLojane() const noexcept { return FDBLojane; }
    const TCfgBancodeDados* CfgDBLojane() const noexcept { return FCfgDBLojane; }

    // On the middleware connection, and only when the service owns it: a lender keeps its transaction.
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    bool FConexaoInternaMiddleware = false;
    bool FConexaoInternaLojane = false;
    TConexaoMiddlewareBancoDAO* FDBMiddleware = nullptr;
    const TIniGuardaLocal* FCfgDBMiddleware = nullptr;
    TConexaoLojaneBancoDAO* FDBLojane = nullptr;
    const TCfgBancodeDados* FCfgDBLojane = nullptr;
    std::unique_ptr<TConexaoMiddlewareBancoDAO> FDonoMiddleware;
    std::unique_ptr<TConexaoLojaneBancoDAO> FDonoLojane;
};

// What an export holds in place of a class reference: the creation function of one service class.
using TClasseServicoPAF = std::unique_ptr<TServicoPAF> (*)(TConexaoMiddlewareBancoDAO*, const TIniGuardaLocal*,
                                                           TConexaoLojaneBancoDAO*, const TCfgBancodeDados*);

// The creation function of T; T's own set-up runs after the base's.
template <class T>
std::unique_ptr<TServicoPAF>
CriaServicoPAF(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
               TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane) {
    return std::make_unique<T>(In_DBMiddleware, In_CfgDBMiddleware, In_DBLojane, In_CfgDBLojane);
}
