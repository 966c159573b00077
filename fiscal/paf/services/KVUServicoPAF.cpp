/*
 * Settles, for each of the two databases, which connection a service works with, and passes
 * transaction calls on to the middleware. A connection handed in wins over a configuration given
 * with it; with neither, the pointer stays null and the derived service has to test it before use.
 */
#include "fiscal/paf/services/KVUServicoPAF.h"

#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "platform/rtl/Exception.h"

TServicoPAF::TServicoPAF(TConexaoMiddlewareBancoDAO* In_DBMiddleware, const TIniGuardaLocal* In_CfgDBMiddleware,
                         TConexaoLojaneBancoDAO* In_DBLojane, const TCfgBancodeDados* In_CfgDBLojane) {
    FCfgDBMiddleware = In_CfgDBMiddleware;
    if (In_DBMiddleware != nullptr) {
        FDBMiddleware = In_DBMiddleware;
    } else if (In_CfgDBMiddleware != nullptr) {
        FDonoMiddleware =
            TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, In_CfgDBMiddleware->host, In_CfgDBMiddleware->database,
                                              In_CfgDBMiddleware->usuario, In_CfgDBMiddleware->senha);
        FDBMiddleware = FDonoMiddleware.get();
        FConexaoInternaMiddleware = true;
    }

    FCfgDBLojane = In_CfgDBLojane;
    if (In_DBLojane != nullptr) {
        FDBLojane = In_DBLojane;
    } else if (In_CfgDBLojane != nullptr) {
        // If this raises, the destructor does not run, but FDonoMiddleware is a finished member
        // and still frees its connection.
        FDonoLojane =
            TFabricaLojaneDAO::NewConexao(QualBancoDoTipo(In_CfgDBLojane->FTipo), In_CfgDBLojane->FHost,
                                          In_CfgDBLojane->FDatabase, In_CfgDBLojane->FUsuario, In_CfgDBLojane->FSenha);
        FDBLojane = FDonoLojane.get();
        FConexaoInternaLojane = true;
    }
}

TServicoPAF::~TServicoPAF() {
    // The explicit resets fix the order; left to the language, members go in reverse declaration
    // order, back office first.
    FDonoMiddleware.reset();
    FDonoLojane.reset();
}

void TServicoPAF::StartTransaction() {
    // On a borrowed or absent connection the call does nothing and reports nothing, here and in
    // Commit and Rollback.
    if (FConexaoInternaMiddleware && FDBMiddleware != nullptr)
        FDBMiddleware->StartTransaction();
}

void TServicoPAF::Commit() {
    if (FConexaoInternaMiddleware && FDBMiddleware != nullptr)
        FDBMiddleware->Commit();
}

void TServicoPAF::Rollback() {
    if (FConexaoInternaMiddleware && FDBMiddleware != nullptr)
        FDBMiddleware->Rollback();
}
