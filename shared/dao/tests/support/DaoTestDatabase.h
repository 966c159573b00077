#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"

#include <string>

namespace korvel::test {

// A fresh database with a KV_IDF row, the development signing settings and one open connection.
class DaoTestDatabase {
public:
    explicit DaoTestDatabase(int verbas = 220, const std::string& verseg = "5,11");

    std::string Servidor() const { return db.Host() + ":" + db.Port(); }
    // A new connection of its own, opened through the connection helper.
    void Conecta(TDbConnection& conn) const;

    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    std::string Texto(const std::string& sql);
    int Inteiro(const std::string& sql);

    PgTestDatabase db;
    TDbConnection conn;
};

} // namespace korvel::test
