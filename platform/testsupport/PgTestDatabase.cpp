#include "platform/testsupport/PgTestDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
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
        PgCluster c{vars["KORVEL_PGHOST"],     vars["KORVEL_PGPORT"], vars["KORVEL_PGUSER"],
                    vars["KORVEL_PGTEMPLATE"], vars["KORVEL_PGLOG"],  vars["KORVEL_PGPASSWORD"]};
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

void AwaitBackendEnd(int pid, int limitSeconds) {
    PGconn* conn = PQconnectdb(ConnInfoFor("postgres").c_str());
    const std::string sql = "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid);
    for (int i = 0; PQstatus(conn) == CONNECTION_OK && i < limitSeconds * 50; ++i) {
        PGresult* res = PQexec(conn, sql.c_str());
        const bool gone = PQresultStatus(res) == PGRES_TUPLES_OK && std::string(PQgetvalue(res, 0, 0)) == "0";
        PQclear(res);
        if (gone) {
            PQfinish(conn);
            return;
        }
        ::usleep(20'000);
    }
    PQfinish(conn);
    throw std::runtime_error("backend " + std::to_string(pid) + " still runs");
}

namespace {

std::string NewDatabaseName() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return "t_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
}

// One connection to a database of the cluster, closed at scope exit.
class AdminConnection {
public:
    explicit AdminConnection(const std::string& db)
        : conn_(PQconnectdb((ConnInfoFor(db) + " options='-c datestyle=ISO "
                                               "-c search_path=public,dialeto,oracle,pg_catalog'")
                                .c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error("cannot reach the private cluster: " + std::string(PQerrorMessage(conn_)));
    }
    ~AdminConnection() { PQfinish(conn_); }
    AdminConnection(const AdminConnection&) = delete;
    AdminConnection& operator=(const AdminConnection&) = delete;

    // Runs a statement; throws with the server's message. Returns the first value of the result, if any.
    std::string Exec(const std::string& sql, const char* param = nullptr) {
        PGresult* res = PQexecParams(conn_, sql.c_str(), param ? 1 : 0, nullptr, &param, nullptr, nullptr, 0);
        const auto status = PQresultStatus(res);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        std::string value = ok && PQntuples(res) > 0 ? PQgetvalue(res, 0, 0) : "";
        std::string msg = ok ? "" : PQresultErrorMessage(res);
        PQclear(res);
        if (!ok)
            throw std::runtime_error(sql + ": " + msg);
        return value;
    }

private:
    PGconn* conn_;
};

bool IsLoaderName(const std::string& s) {
    if (s.empty() || s.size() > 60)
        return false;
    for (char c : s)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// FNV-1a: the same name in every test process.
std::uint64_t StableHash(const std::string& s) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The template holding the schema and the rows of the loaders, made by the first process that asks
// (under an advisory lock, so that concurrent tests wait for it instead of making it twice).
std::string DemoTemplate(const std::vector<std::string>& loaders) {
    std::string key;
    for (const auto& l : loaders) {
        if (!IsLoaderName(l))
            throw std::invalid_argument("not a demo loader name: " + l);
        key += l + ",";
    }
    const std::uint64_t hash = StableHash(key);
    const std::string name = "tpl_" + std::to_string(hash % 1000000000000ULL);
    AdminConnection admin("postgres"); // its advisory lock goes with it
    admin.Exec("SELECT pg_advisory_lock(" + std::to_string(static_cast<std::int64_t>(hash >> 1)) + ")");
    if (admin.Exec("SELECT COUNT(*) FROM pg_database WHERE datname = $1", name.c_str()) == "0") {
        const std::string building = NewDatabaseName();
        admin.Exec("CREATE DATABASE " + building + " TEMPLATE " + PgCluster::Get().templateName +
                   " STRATEGY FILE_COPY");
        {
            AdminConnection db(building);
            for (const auto& l : loaders)
                db.Exec("SELECT " + l + "()");
        }
        // renamed only when complete: a failed load leaves nothing under the kept name
        admin.Exec("ALTER DATABASE " + building + " RENAME TO " + name);
    }
    return name;
}

} // namespace

PgTestDatabase::PgTestDatabase(std::vector<std::string> demoLoaders) : name_(NewDatabaseName()) {
    const std::string from = DemoTemplate(demoLoaders);
    PgAdminExec("CREATE DATABASE " + name_ + " TEMPLATE " + from + " STRATEGY FILE_COPY");
    demoLoaders_ = std::move(demoLoaders);
}

bool PgTestDatabase::HasDemo(const std::string& loader) const {
    for (const auto& l : demoLoaders_)
        if (l == loader)
            return true;
    return false;
}

PgTestDatabase::PgTestDatabase(PgTestTemplate from) {
    name_ = NewDatabaseName();
    if (from == PgTestTemplate::Empty)
        PgAdminExec("CREATE DATABASE " + name_ + " TEMPLATE template0 ENCODING 'UTF8'");
    else
        PgAdminExec("CREATE DATABASE " + name_ + " TEMPLATE " + PgCluster::Get().templateName +
                    " STRATEGY FILE_COPY"); // a plain file copy: the test cluster runs without fsync
}

// The drop is waited for: one left to the server keeps a connection of the cluster until it ends, and the drops
// of many programs running at once, each a case after another in one process, would take them all.
PgTestDatabase::~PgTestDatabase() {
    PGconn* conn = PQconnectdb(ConnInfoFor("postgres").c_str());
    if (PQstatus(conn) == CONNECTION_OK)
        PQclear(PQexec(conn, ("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").c_str()));
    PQfinish(conn);
}

std::string PgTestDatabase::ConnInfo() const {
    return ConnInfoFor(name_);
}

} // namespace korvel::test
