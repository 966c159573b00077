#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"

#include <string>
#include <vector>

namespace korvel::test {

// A fresh database with a KV_IDF row and an upper-case login role of its own with the programs'
// rights, the development signing settings, and a superuser connection for the checks.
class FiscoraTestDatabase {
public:
    explicit FiscoraTestDatabase(int verbas = 220);
    ~FiscoraTestDatabase();
    FiscoraTestDatabase(const FiscoraTestDatabase&) = delete;
    FiscoraTestDatabase& operator=(const FiscoraTestDatabase&) = delete;

    // "socket folder:port", as the exports take the server.
    std::string Servidor() const { return db.Host() + ":" + db.Port(); }
    const std::string& Nome() const { return db.Name(); }
    const std::string& Papel() const { return papel_; }

    // A further login role of this test, dropped with it.
    void CriaPapel(const std::string& nome);

    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    std::string Texto(const std::string& sql);
    int Inteiro(const std::string& sql);
    // Sessions of the role still known to the server, after waiting a little for closing ones to end.
    int SessoesDoPapel(const std::string& papel);

    PgTestDatabase db;
    TDbConnection conn;

private:
    std::string papel_;
    std::vector<std::string> papeis_;
};

} // namespace korvel::test
