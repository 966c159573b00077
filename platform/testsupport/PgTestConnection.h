#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestDatabase.h"

namespace korvel::test {

// Points a connection at a test database and opens it.
void OpenTestConnection(TDbConnection& conn, const PgTestDatabase& db);

// Whether this run of the database tests goes over the ODBC transport (KORVEL_TEST_DB_TRANSPORT=odbc).
bool TestOverOdbc();
// The name under which the build folder's odbcinst.ini registers the PostgreSQL ODBC driver.
const char* TestOdbcDriver();
// Points the driver manager at the build folder's odbcinst.ini (ODBCSYSINI) and an empty odbc.ini, never the
// machine's.
void UseTestOdbcDrivers();
// In the ODBC run: points the driver manager at the build folder's odbcinst.ini and sets the connection's
// transport and driver options; otherwise leaves the connection on libpq.
void ApplyTestTransport(TDbConnection& conn);

} // namespace korvel::test
