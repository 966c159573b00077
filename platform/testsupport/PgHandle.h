#pragma once

#include "platform/db/PgDriver.h"
#include "platform/db/TDbConnection.h"

#include <libpq-fe.h>

namespace korvel::test {

// The libpq session under an open connection, for the raw floors of benchmarks and for tests that look at the
// session itself; null when the connection is closed or runs on another driver.
inline PGconn* PgHandle(const TDbConnection& conn) {
    auto* pg = dynamic_cast<TPgDriver*>(conn.Driver());
    return pg ? pg->Handle() : nullptr;
}

inline PGconn* PgHandle(const TDbConnection* conn) {
    return conn ? PgHandle(*conn) : nullptr;
}

// Owning pointers of a connection.
template <class P>
requires requires(const P& p) {
    static_cast<const TDbConnection*>(p.get());
}
PGconn* PgHandle(const P& conn) {
    return PgHandle(static_cast<const TDbConnection*>(conn.get()));
}

} // namespace korvel::test
