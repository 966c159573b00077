#include "platform/testsupport/PgTestDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

namespace korvel::test {

namespace {

std::string EnvFile() {
    if (const char* p = std::getenv("KORVEL_PG_ENV"))
        return p;
    return std::string(KORVEL_BINARY_DIR) + "/pg/env";
}

std::string Quote(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

std::string ConnInfoFor(const std::string& db) {
    const auto& c = PgCluster::Get();
    return "host=" + Quote(c.host) + " port=" + c.port + " user=" + Quote(c.user) + " dbname=" + Quote(db) +
           " client_encoding=UTF8";
}

} // namespace

const PgCluster& PgCluster::Get() {
    static const PgCluster cluster = [] {
        std::ifstream in(EnvFile());
        if (!in) {
            // The cluster script leaves its reason beside the missing env file when it could not start.
            std::string env = EnvFile();
            std::ifstream why(env.substr(0, env.find_last_of('/') + 1) + "error");
            std::string reason;
            if (why && std::getline(why, reason) && !reason.empty())
                throw std::runtime_error(reason);
            throw std::runtime_error("no private PostgreSQL cluster: " + env +
                                     " is missing; run database tests through ctest, whose fixture starts it");
        }
        std::map<std::string, std::string> vars;
        std::string line;
        while (std::getline(in, line)) {
            auto eq = line.find('=');
            if (eq != std::string::npos)
                vars[line.substr(0, eq)] = line.substr(eq + 1);
        }
        PgCluster c{vars["KORVEL_PGHOST"], vars["KORVEL_PGPORT"], vars["KORVEL_PGUSER"], vars["KORVEL_PGTEMPLATE"],
                    vars["KORVEL_PGLOG"]};
        if (c.host.empty() || c.port.empty())
            throw std::runtime_error("incomplete cluster description in " + EnvFile());
        return c;
    }();
    return cluster;
}

void PgAdminExec(const std::string& sql) {
    PGconn* conn = PQconnectdb(ConnInfoFor("postgres").c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the private cluster: " + msg);
    }
    PGresult* res = PQexec(conn, sql.c_str());
    bool ok = PQresultStatus(res) == PGRES_COMMAND_OK || PQresultStatus(res) == PGRES_TUPLES_OK;
    std::string msg = ok ? "" : PQresultErrorMessage(res);
    PQclear(res);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error(sql + ": " + msg);
}

PgTestDatabase::PgTestDatabase(PgTestTemplate from) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    name_ = "t_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
    if (from == PgTestTemplate::Empty)
        PgAdminExec("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8'");
    else
        PgAdminExec("CREATE DATABASE " + name_ + " TEMPLATE " + PgCluster::Get().templateName);
}

PgTestDatabase::~PgTestDatabase() {
    try {
        PgAdminExec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // the cluster is removed with the fixture anyway
    }
}

std::string PgTestDatabase::ConnInfo() const { return ConnInfoFor(name_); }

} // namespace korvel::test
