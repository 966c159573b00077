#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/db/TDbScript.h"
#include "platform/db/TDbStoredProc.h"

#include <memory>

// Makes every query, script and stored-procedure component of the library with its standard options.
class TFuncoesUniDAC {
public:
    // Cached updates off, fields writable, no required-field check, and the PostgreSQL field options.
    static std::unique_ptr<TDbQuery> CriaQuery(TDbConnection* pConn);
    static std::unique_ptr<TDbScript> CriaScript(TDbConnection* pConn);
    static std::unique_ptr<TDbStoredProc> CriaStoredProcedure(TDbConnection* pConn);
    // The provider name, ignoring case.
    static bool IsOracle(const TDbConnection* pConn);
    static bool IsPostgreSQL(const TDbConnection* pConn);
};
