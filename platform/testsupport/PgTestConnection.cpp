/*
 * Opens connections to a test database over libpq or, when the environment asks for it, ODBC. The
 * variable is read at each call.
 */
#include "platform/testsupport/PgTestConnection.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace korvel::test {

void OpenTestConnection(TDbConnection& conn, const PgTestDatabase& db) {
    conn.SetServer(db.Host());
    conn.SetPort(std::stoi(db.Port()));
    conn.SetDatabase(db.Name());
    conn.SetUsername(db.User());
    // Comes before Open, so that the transport options are in place when the session starts.
    ApplyTestTransport(conn);
    conn.Open();
}

bool TestOverOdbc() {
    const char* t = std::getenv("KORVEL_TEST_DB_TRANSPORT");
    // An exact match: unset or "ODBC" means libpq.
    return t && std::strcmp(t, "odbc") == 0;
}

const char* TestOdbcDriver() {
    return "KorvelPostgreSQL";
}

void UseTestOdbcDrivers() {
    ::setenv("ODBCSYSINI", KORVEL_BINARY_DIR "/odbc", 1);
    ::setenv("ODBCINI", KORVEL_BINARY_DIR "/odbc/odbc.ini", 1);
}

void ApplyTestTransport(TDbConnection& conn) {
    if (!TestOverOdbc())
        return;
    UseTestOdbcDrivers();
    conn.SpecificOptions().SetValue("transport", "odbc");
    conn.SpecificOptions().SetValue("odbc_driver", TestOdbcDriver());
}

} // namespace korvel::test
