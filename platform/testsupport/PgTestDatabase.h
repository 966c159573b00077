#pragma once

#include <string>

namespace korvel::test {

// Where the private cluster started by the test fixture listens.
struct PgCluster {
    std::string host; // socket folder
    std::string port;
    std::string user;
    std::string templateName;
    std::string serverLog; // the server's log file

    // Reads the fixture's env file; throws with a clear message when no cluster is running.
    static const PgCluster& Get();
};

// A fresh database cloned from the fixture's template, dropped at destruction.
class PgTestDatabase {
public:
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Host() const { return PgCluster::Get().host; }
    const std::string& Port() const { return PgCluster::Get().port; }
    const std::string& User() const { return PgCluster::Get().user; }
    // libpq connection string for this database.
    std::string ConnInfo() const;

private:
    std::string name_;
};

// Runs one statement on the cluster's maintenance database; throws on error.
void PgAdminExec(const std::string& sql);

} // namespace korvel::test
