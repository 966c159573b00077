#pragma once

#include <string>
#include <vector>

namespace korvel::test {

// Where the private cluster started by the test fixture listens.
struct PgCluster {
    std::string host; // socket folder
    std::string port;
    std::string user;
    std::string templateName;
    std::string serverLog; // the server's log file
    std::string password;  // of the superuser, asked of every login over TCP (the socket needs none)

    // Reads the fixture's env file; throws with a clear message when no cluster is running.
    static const PgCluster& Get();
};

// What a test database starts from.
enum class PgTestTemplate {
    BackOffice, // the fixture's template with the back-office schema
    Empty,      // an empty UTF-8 database (template0), for stores of their own
};

// A fresh database, dropped at destruction.
class PgTestDatabase {
public:
    explicit PgTestDatabase(PgTestTemplate from = PgTestTemplate::BackOffice);
    // The back-office schema with the rows of the demo loaders (server functions such as
    // "carrega_demo_vendalo", called in this order). The first database of a list of loaders is kept in
    // the cluster as the template of the next ones, so each list runs once per cluster.
    explicit PgTestDatabase(std::vector<std::string> demoLoaders);
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Host() const { return PgCluster::Get().host; }
    const std::string& Port() const { return PgCluster::Get().port; }
    const std::string& User() const { return PgCluster::Get().user; }
    // The cluster's own password, which a test gives the logins it connects over TCP.
    const std::string& TcpPassword() const { return PgCluster::Get().password; }
    // libpq connection string for this database.
    std::string ConnInfo() const;
    // Whether the demo loader ran when the database was made.
    bool HasDemo(const std::string& loader) const;

private:
    std::string name_;
    std::vector<std::string> demoLoaders_;
};

// Runs one statement on the cluster's maintenance database; throws on error.
void PgAdminExec(const std::string& sql);

} // namespace korvel::test
