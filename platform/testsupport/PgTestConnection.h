#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestDatabase.h"

namespace korvel::test {

// Points a connection at a test database and opens it.
void OpenTestConnection(TDbConnection& conn, const PgTestDatabase& db);

} // namespace korvel::test
