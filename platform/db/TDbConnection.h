#pragma once

#include "platform/db/DbError.h"
#include "platform/rtl/TStringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDbDriver;
class TDbRows;
struct TDbBind;

// How long a connection waits on the network and the server. Every new connection takes the process's
// defaults (SetDefaultDbWaits), which a deliverable sets from its settings file.
struct TDbWaits {
    // Seconds to wait for the server while opening; 0 waits as long as the network does.
    int ConnectTimeout = 10;
    // TCP keepalives: seconds idle before the first probe, seconds between probes, probes before giving up.
    bool KeepAlives = true;
    int KeepAliveIdle = 30;
    int KeepAliveInterval = 10;
    int KeepAliveCount = 3;
    // The server's statement_timeout in seconds; 0 leaves the server's own and sets no bound on the client.
    int StatementTimeout = 0;
    // Seconds past StatementTimeout that the client waits for a silent server's answer before it cancels the
    // statement and closes the connection (a commit is then in doubt).
    int StatementMargin = 5;
};

void SetDefaultDbWaits(const TDbWaits& waits);
TDbWaits DefaultDbWaits();

// A database connection. Provider "PostgreSQL" is reached through libpq with client encoding UTF-8.
class TDbConnection {
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    const std::string& ProviderName() const noexcept { return provider_; }
    void SetProviderName(const std::string& v) { provider_ = v; }
    // PostgreSQL: host name, address or socket folder, optionally followed by ":port", which then wins
    // over Port(). Oracle: "host:port:SID".
    const std::string& Server() const noexcept { return server_; }
    void SetServer(const std::string& v) { server_ = v; }
    const std::string& Database() const noexcept { return database_; }
    void SetDatabase(const std::string& v) { database_ = v; }
    // 0 is the driver's default port.
    int Port() const noexcept { return port_; }
    void SetPort(int v) noexcept { port_ = v; }
    const std::string& Username() const noexcept { return user_; }
    void SetUsername(const std::string& v) { user_ = v; }
    const std::string& Password() const noexcept { return password_; }
    void SetPassword(const std::string& v) { password_ = v; }
    // There is no login dialog here; kept for the callers that switch it off.
    bool LoginPrompt() const noexcept { return loginPrompt_; }
    void SetLoginPrompt(bool v) noexcept { loginPrompt_ = v; }
    // Driver options as Name=Value lines; the PostgreSQL driver always speaks UTF-8 and reads none of them.
    TStringList& SpecificOptions() noexcept { return specificOptions_; }
    const TStringList& SpecificOptions() const noexcept { return specificOptions_; }
    const TDbWaits& Waits() const noexcept { return waits_; }
    void SetWaits(const TDbWaits& v) noexcept { waits_ = v; }
    int ConnectTimeout() const noexcept { return waits_.ConnectTimeout; }
    void SetConnectTimeout(int v) noexcept { waits_.ConnectTimeout = v; }

    // Runs inside Open, after the session is up; an error it raises fails the opening and closes the session.
    void SetAfterConnect(std::function<void(TDbConnection&)> handler) { afterConnect_ = std::move(handler); }

    // Raises EDbConnectionError; a live session is left as it is, one the server or the network ended is
    // replaced by a new one.
    void Open();
    void Close() noexcept;
    // False once the link failed or the server ended the session, whether or not a statement noticed it.
    bool Connected() const noexcept;
    void SetConnected(bool v);

    // One level only: starting a second one raises EDbError.
    void StartTransaction();
    // Raises EDbCommitInDoubt when the connection is lost before the server answers,
    // and EDbError when the server rolled the transaction back instead.
    void Commit();
    void Rollback();
    bool InTransaction() const noexcept;
    // A statement of the open transaction failed: the server refuses every other until it is rolled back
    // (to a savepoint or wholly).
    bool TransactionFailed() const noexcept;
    // Savepoints inside the open transaction; the name must be a plain identifier.
    void Savepoint(const std::string& name);
    void RollbackToSavepoint(const std::string& name);
    void ReleaseSavepoint(const std::string& name);

    // The server's stored form of a role's password (SCRAM-SHA-256 unless the server's
    // password_encryption says otherwise), so no clear password travels in a statement text.
    std::string EncryptPassword(const std::string& role, const std::string& password);

    // Runs a text without parameters (several statements separated by semicolons are allowed).
    void ExecSQL(const std::string& sql);

    // Asks the server, from another thread, to stop the statement running; BreakLink then cuts the link of one
    // that does not stop.
    void Cancel() noexcept;
    void BreakLink() noexcept;

    // Driver level, for the query components of this layer: one statement with positional parameters;
    // raises EDbError when the server refuses it. Prepared: through a statement prepared once per session
    // for the same text and parameter types.
    std::unique_ptr<TDbRows> Execute(const std::string& sql, const std::vector<TDbBind>& params, bool prepared);
    // The open session's driver; null while closed.
    TDbDriver* Driver() const noexcept { return driver_.get(); }

private:
    void CheckOpen() const;

    std::string provider_ = "PostgreSQL";
    std::string server_;
    std::string database_;
    int port_ = 0;
    std::string user_;
    std::string password_;
    bool loginPrompt_ = false;
    TDbWaits waits_;
    TStringList specificOptions_;
    std::function<void(TDbConnection&)> afterConnect_;
    std::unique_ptr<TDbDriver> driver_;
};
