/*
 * Keeps a failed write from spoiling the caller's transaction: the savepoint is settled the same
 * way after a normal return and after an exception, judged by the connection's state and not by
 * the TRetorno.
 */
#include "fiscal/documents/KVUPontoDeSalvamento.h"

#include <atomic>
#include <string>

namespace {

// Unique per process, so that writers called by other writers nest their savepoints.
std::string NovoNome() {
    static std::atomic<unsigned long> contador{0};
    return "kv_gravacao_" + std::to_string(++contador);
}

void Encerra(TDbConnection* pConn, const std::string& pNome) {
    // The rollback comes first, because PostgreSQL refuses RELEASE SAVEPOINT in a failed
    // transaction.
    if (pConn->TransactionFailed())
        pConn->RollbackToSavepoint(pNome);
    pConn->ReleaseSavepoint(pNome);
}

} // namespace

TRetorno GravaSobPontoDeSalvamento(TDbConnection* pConn, const std::function<TRetorno()>& pGravacao) {
    if (!pConn || !pConn->InTransaction())
        return pGravacao();
    const std::string nome = NovoNome();
    pConn->Savepoint(nome);
    TRetorno r;
    try {
        r = pGravacao();
    } catch (...) {
        Encerra(pConn, nome);
        throw;
    }
    Encerra(pConn, nome);
    return r;
}
