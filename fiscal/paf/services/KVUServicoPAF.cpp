#include "fiscal/paf/services/KVUServicoPAF.h"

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
        // The back-office factory (connection with its controller and utility DAO) is not in this build yet.
        throw Exception("TFabricaLojaneDAO.NewConexao não disponível: a conexão com a retaguarda a partir da "
                        "configuração ainda não está implementada.");
    }
}

TServicoPAF::~TServicoPAF() {
    FDonoMiddleware.reset();
    FDonoLojane.reset();
}

void TServicoPAF::StartTransaction() {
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
