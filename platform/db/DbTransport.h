#pragma once

#include <string>

// Which driver a connection goes through when its own driver options (transport, odbc_driver, dsn) do not say.
// Every connection takes the process's default at Open; a deliverable sets it from its settings file.
struct TDbTransport {
    // "odbc" takes a PostgreSQL connection through ODBC; empty or "libpq" keeps it on libpq. Oracle is always ODBC.
    std::string Transport;
    // The ODBC driver's name as registered in odbcinst.ini, or a data source of odbc.ini.
    std::string OdbcDriver;
    std::string Dsn;
};

void SetDefaultDbTransport(const TDbTransport& transport);
TDbTransport DefaultDbTransport();
