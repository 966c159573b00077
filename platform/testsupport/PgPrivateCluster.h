#pragma once

#include <string>

namespace korvel::test {

// A PostgreSQL cluster of one test's own (scripts/pgcluster in a temporary folder), for the faults no other test
// may see: a restart, a stopped server. Stopped and removed at destruction.
class PgPrivateCluster {
public:
    PgPrivateCluster();
    ~PgPrivateCluster();
    PgPrivateCluster(const PgPrivateCluster&) = delete;
    PgPrivateCluster& operator=(const PgPrivateCluster&) = delete;

    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    // The empty database every private cluster has.
    std::string Database() const { return "postgres"; }
    // Stops the server (every session ended) and starts it again on the same port.
    void Restart();
    // From now on every role but the cluster's superuser logs in with its password (scram-sha-256).
    void RequirePasswords();

private:
    void AdminExec(const std::string& sql) const;

    std::string dir_;
    std::string host_;
    std::string user_;
    int port_ = 0;
};

} // namespace korvel::test
