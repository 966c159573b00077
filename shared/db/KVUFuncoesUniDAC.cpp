/*
 * Creates queries, scripts and stored procedures bound to a connection, and tells which provider a
 * connection uses. The caller owns the component and must keep the connection alive while using
 * it.
 */
#include "shared/db/KVUFuncoesUniDAC.h"

#include "platform/db/SqlScanner.h"

std::unique_ptr<TDbQuery> TFuncoesUniDAC::CriaQuery(TDbConnection* pConn) {
    auto q = std::make_unique<TDbQuery>(pConn);
    q->SetCachedUpdates(false);
    q->SetReadOnly(false);
    q->SetRequiredCheck(false);
    q->SpecificOptions().SetValue("PostgreSQL.ExtendedFieldsInfo", "False");
    q->SpecificOptions().SetValue("PostgreSQL.UnknownAsString", "True");
    return q;
}

std::unique_ptr<TDbScript> TFuncoesUniDAC::CriaScript(TDbConnection* pConn) {
    return std::make_unique<TDbScript>(pConn);
}

std::unique_ptr<TDbStoredProc> TFuncoesUniDAC::CriaStoredProcedure(TDbConnection* pConn) {
    return std::make_unique<TDbStoredProc>(pConn);
}

// A null connection is neither Oracle nor PostgreSQL, so a false here does not imply the other
// provider.
bool TFuncoesUniDAC::IsOracle(const TDbConnection* pConn) {
    return pConn && SameName(pConn->ProviderName(), "Oracle");
}

bool TFuncoesUniDAC::IsPostgreSQL(const TDbConnection* pConn) {
    return pConn && SameName(pConn->ProviderName(), "PostgreSQL");
}
