#pragma once

#include "platform/db/DbDriver.h"

#include <memory>

// The database kinds an ODBC session speaks to; they differ in the session set-up and in how a failed statement
// leaves the transaction.
enum class TOdbcServerKind {
    Oracle,
    PostgreSQL,
};

// A session through the ODBC driver manager: the driver named in the settings (OdbcDriver, as registered in
// odbcinst.ini) or a data source (Dsn). Raises EDbConnectionError.
std::unique_ptr<TDbDriver> OpenOdbcDriver(const TDbOpenSettings& settings, TOdbcServerKind kind);

// The connection handle (an SQLHDBC) under a session of this transport, for the raw floors of benchmarks and for
// tests that look at the session itself; null for a session of another driver.
void* OdbcConnectionHandle(const TDbDriver* driver) noexcept;

// The ODBC connection string of the settings; a value that could end its keyword is braced, so none adds one.
std::string OdbcConnectionString(const TDbOpenSettings& settings, TOdbcServerKind kind);

// A statement with $1, $2, ... turned into ODBC markers: the text and, for each marker, which parameter it takes
// (0-based). Quoted texts, quoted names, comments and dollar-quoted bodies are left alone.
struct TOdbcStatement {
    std::string Text;
    std::vector<int> Markers;
    // Where each marker stands in Text.
    std::vector<size_t> Places;
};
TOdbcStatement OdbcMarkers(std::string_view sql);
