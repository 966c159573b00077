/*
 * Gives a test its own PostgreSQL database with a version row and a login role, and removes the
 * roles again when the object goes. Each role made is noted in papeis_, which the destructor walks
 * twice. Queries and grants run over conn, while creating and dropping roles goes through
 * PgAdminExec.
 */
#include "fiscal/interface/tests/support/FiscoraTestDatabase.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "signing/tests/support/SigningTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace korvel::test {

FiscoraTestDatabase::FiscoraTestDatabase(int verbas) {
    UseDevelopmentSigningSettings();
    OpenTestConnection(conn, db);
    Exec("INSERT INTO KV_IDF (VERBAS, VERSEG, MANUT, RELEASE) VALUES (" + std::to_string(verbas) + ", '5,11', 'F', 0)");
    papel_ = "FISCORA_" + std::to_string(::getpid());
    // GRANT ON ALL TABLES reaches only tables that already exist, so the connection must be open
    // on the finished schema before a role is made.
    CriaPapel(papel_);
}

FiscoraTestDatabase::~FiscoraTestDatabase() {
    try {
        // DROP OWNED acts on the connected database, so it has to run before conn closes;
        // PostgreSQL refuses to drop a role that still holds grants.
        for (const std::string& p : papeis_)
            Exec("DROP OWNED BY \"" + p + "\"");
        conn.Close();
        for (const std::string& p : papeis_)
            PgAdminExec("DROP ROLE IF EXISTS \"" + p + "\"");
    } catch (const std::exception&) {
        // a role left behind is dropped by the next run of the same process id
    }
}

void FiscoraTestDatabase::CriaPapel(const std::string& nome) {
    PgAdminExec("DROP ROLE IF EXISTS \"" + nome + "\"");
    PgAdminExec("CREATE ROLE \"" + nome + "\" LOGIN PASSWORD 'Teste12'");
    papeis_.push_back(nome);
    Exec("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"" + nome + "\"");
    Exec("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO \"" + nome + "\"");
}

std::string FiscoraTestDatabase::Texto(const std::string& sql) {
    TDbQuery q(&conn);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsString();
}

int FiscoraTestDatabase::Inteiro(const std::string& sql) {
    TDbQuery q(&conn);
    q.SQL().Add(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

int FiscoraTestDatabase::SessoesDoPapel(const std::string& papel) {
    const std::string sql = "SELECT COUNT(*) FROM pg_stat_activity WHERE usename = '" + papel + "'";
    // a backend leaves the list a moment after its client has closed the connection
    for (int i = 0; i < 50; ++i) {
        const int n = Inteiro(sql);
        if (n == 0)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Reached after 50 tries 100 ms apart, about five seconds; the last count may still be above
    // 0.
    return Inteiro(sql);
}

} // namespace korvel::test
