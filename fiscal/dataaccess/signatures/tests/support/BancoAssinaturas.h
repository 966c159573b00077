#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"

#include <string>

namespace korvel::test {

// A fresh database with its KV_IDF row (VERBAS 220, VERSEG "5,11"), the development signing
// settings, and one open connection.
class TBancoAssinaturas {
public:
    TBancoAssinaturas();

    // Another connection of its own on the same database.
    void Conecta(TDbConnection& pConn) const;

    void Exec(const std::string& pSql) { korvel::test::Exec(conn, pSql); }
    std::string Texto(const std::string& pSql);
    int Inteiro(const std::string& pSql);

    PgTestDatabase db;
    TDbConnection conn;
};

} // namespace korvel::test
