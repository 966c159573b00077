#include "platform/testsupport/PgTestConnection.h"

#include <string>

namespace korvel::test {

void OpenTestConnection(TDbConnection& conn, const PgTestDatabase& db) {
    conn.SetServer(db.Host());
    conn.SetPort(std::stoi(db.Port()));
    conn.SetDatabase(db.Name());
    conn.SetUsername(db.User());
    conn.Open();
}

} // namespace korvel::test
