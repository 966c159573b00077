/*
 * Runs a PostgreSQL server for a single test by calling the pgcluster script as a child program.
 * The constructor makes a folder, starts the cluster in it and learns the address from the env
 * file found there. AdminExec then connects with that address, and RequirePasswords uses it to
 * make the server reload its access rules.
 */
#include "platform/testsupport/PgPrivateCluster.h"

#include "platform/testsupport/RunProgram.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::test {

namespace {

const std::string kScript = std::string(KORVEL_SOURCE_DIR) + "/scripts/pgcluster";

// Needs at least two arguments, since the error message names the program and its subcommand.
void Run(const std::vector<std::string>& argv) {
    const ProgramResult r = RunProgram(argv, 180);
    if (r.ExitCode != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + " failed: " + r.Output);
}

} // namespace

PgPrivateCluster::PgPrivateCluster() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-private-pg.XXXXXX";
    // Replaces the X characters in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for a private cluster under " + pattern);
    dir_ = pattern;
    // No schema: the cluster's own empty databases are enough for what such a test does.
    std::filesystem::create_directories(dir_ + "/schema");
    Run({kScript, "start", dir_ + "/cluster", dir_ + "/schema"});
    std::ifstream env(dir_ + "/cluster/env");
    std::string line;
    while (std::getline(env, line)) {
        // Splits at the first "=", so a value may contain others; lines without one are skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "KORVEL_PGHOST")
            host_ = value;
        else if (key == "KORVEL_PGPORT")
            port_ = std::stoi(value);
        else if (key == "KORVEL_PGUSER")
            user_ = value;
    }
    if (host_.empty() || port_ == 0)
        throw std::runtime_error("the private cluster in " + dir_ + " wrote no address");
}

PgPrivateCluster::~PgPrivateCluster() {
    // An exception must not leave a destructor.
    try {
        Run({kScript, "stop", dir_ + "/cluster"});
    } catch (const std::exception&) {
        // the folder goes all the same; a server left behind shows in the next run's port search only
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void PgPrivateCluster::Restart() {
    Run({kScript, "restart", dir_ + "/cluster"});
}

void PgPrivateCluster::RequirePasswords() {
    // The server's files are in the cluster folder, or in the private folder its location file names.
    std::string home = dir_ + "/cluster";
    if (std::ifstream location(home + "/location"); location)
        std::getline(location, home);
    // PostgreSQL applies the first line that matches, so the superuser's trust line must precede
    // the general local one. The temporary stream closes at the end of the statement, so the file
    // is complete before the reload.
    std::ofstream(home + "/data/pg_hba.conf", std::ios::trunc) << "local all " << user_ << " trust\n"
                                                               << "local all all scram-sha-256\n"
                                                               << "host all all 127.0.0.1/32 scram-sha-256\n";
    AdminExec("SELECT pg_reload_conf()");
}

// Only a statement that returns rows, such as a SELECT, counts as success.
void PgPrivateCluster::AdminExec(const std::string& sql) const {
    const std::string port = std::to_string(port_);
    const char* const keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* const values[] = {host_.c_str(), port.c_str(), user_.c_str(), "postgres", nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    PGresult* res = PQstatus(conn) == CONNECTION_OK ? PQexec(conn, sql.c_str()) : nullptr;
    const bool ok = res && PQresultStatus(res) == PGRES_TUPLES_OK;
    // Copied now, because PQfinish frees the connection's message.
    const std::string msg = PQerrorMessage(conn);
    // PQclear accepts the null left by a failed connection.
    PQclear(res);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error(sql + " on the private cluster: " + msg);
}

} // namespace korvel::test
