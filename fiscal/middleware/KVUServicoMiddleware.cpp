/*
 * Settles which connection a service works on and builds its vault DAO on that connection's
 * transaction. A lent connection is only pointed at, while an own one is also held by
 * FConexaoPropria. The transaction methods act only on an own connection.
 */
#include "fiscal/middleware/KVUServicoMiddleware.h"

#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "platform/rtl/Exception.h"

TServicoMiddleware::TServicoMiddleware(TConexaoMiddlewareBancoDAO* In_DB, TIniGuardaLocal* In_GuardaLocal) {
    if (!In_GuardaLocal)
        throw Exception("Dados de conexão com Banco de Dados da Guarda não inicializado. [TServicoMiddleware]");
    FGuardaLocal = In_GuardaLocal;
    if (In_DB) {
        FDB = In_DB;
        FConexaoInterna = false;
    } else {
        FConexaoPropria = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, FGuardaLocal->host, FGuardaLocal->database,
                                                            FGuardaLocal->usuario, FGuardaLocal->senha);
        // FDB is a plain alias here; ownership stays with FConexaoPropria.
        FDB = FConexaoPropria.get();
        FConexaoInterna = true;
    }
    FGuardaDAO = TFabricaMiddlewareDAO::GetGuardaDAO(FDB->TransacaoBancoDAO());
}

// The DAO goes before the connection it works on.
TServicoMiddleware::~TServicoMiddleware() {
    FGuardaDAO.reset();
    FConexaoPropria.reset();
}

void TServicoMiddleware::StartTransaction() {
    // Does nothing on a lent connection, so a derived service can make the same calls in both
    // cases.
    if (FConexaoInterna && FDB)
        FDB->StartTransaction();
}

void TServicoMiddleware::Commit() {
    if (FConexaoInterna && FDB)
        FDB->Commit();
}

void TServicoMiddleware::Rollback() {
    if (FConexaoInterna && FDB)
        FDB->Rollback();
}
