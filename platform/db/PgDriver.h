#pragma once

#include "platform/db/DbDriver.h"

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include <libpq-fe.h>

// PostgreSQL through libpq. Only this layer and the test support (raw floors of benchmarks) see it.

// The server's type of a bound value; 0 lets the server infer it from its place.
unsigned PgTypeOid(TFieldType t) noexcept;
// The field type, size, precision and scale of a column of that server type and modifier.
TDbColumn PgColumn(std::string name, unsigned typeOid, int typmod);

// PostgreSQL's stored form of a role's password by the server's method ("scram-sha-256", "md5"), built on the
// client; conn may be null (a session of another driver).
std::string PgPasswordSecret(const std::string& role, const std::string& password, const std::string& method,
                             PGconn* conn = nullptr);

struct TPgResultDeleter {
    void operator()(PGresult* r) const noexcept { PQclear(r); }
};
using TPgResult = std::unique_ptr<PGresult, TPgResultDeleter>;

class TPgRows final : public TDbRows {
public:
    explicit TPgRows(TPgResult res);
    bool HasResultSet() const noexcept override { return PQresultStatus(res_.get()) == PGRES_TUPLES_OK; }
    int RowsAffected() const noexcept override;
    int Rows() const noexcept override { return PQntuples(res_.get()); }
    int Columns() const noexcept override { return PQnfields(res_.get()); }
    TDbColumn Column(int col) const override;
    bool SameColumn(int col, const TDbColumn& c) const override;
    bool IsNull(int row, int col) const noexcept override { return PQgetisnull(res_.get(), row, col); }
    std::string_view Value(int row, int col) const noexcept override {
        return {PQgetvalue(res_.get(), row, col), static_cast<size_t>(PQgetlength(res_.get(), row, col))};
    }
    const PGresult* Result() const noexcept { return res_.get(); }

private:
    TPgResult res_;
};

class TPgDriver final : public TDbDriver {
public:
    // Raises EDbConnectionError.
    explicit TPgDriver(const TDbOpenSettings& s);
    ~TPgDriver() override;

    TDbSessionKind SessionKind() const noexcept override { return TDbSessionKind::PostgreSQL; }
    bool Connected() const noexcept override;
    std::unique_ptr<TDbRows> Execute(const std::string& sql, const std::vector<TDbBind>& params,
                                     bool prepared) override;
    void ExecSQL(const std::string& sql) override;
    TDbTransactionState TransactionState() const noexcept override;
    void StartTransaction() override;
    void Commit(bool chain) override;
    void Rollback() override;
    void Savepoint(const std::string& name) override;
    void RollbackToSavepoint(const std::string& name) override;
    void ReleaseSavepoint(const std::string& name) override;
    std::string EncryptPassword(const std::string& role, const std::string& password) override;
    void Cancel() noexcept override;
    void BreakLink() noexcept override;

    PGconn* Handle() const noexcept { return conn_; }

private:
    TDbErrorInfo ErrorInfo(const PGresult* res) const;
    // Owns the result; raises EDbError when it reports a failure.
    TPgResult Checked(PGresult* raw) const;
    // Runs send (a PQsend* call), then flushes and reads within the bound; the last result, as PQexec gives it, or
    // null when nothing could be sent.
    template <class F> PGresult* Exchange(F&& send, bool commit = false);
    // Waits until a result can be read without blocking; false when the link failed.
    bool AwaitInput(std::chrono::steady_clock::time_point deadline, bool commit);
    // The bound passed: the statement is cancelled and the link closed.
    [[noreturn]] void Unanswered(bool commit);

    PGconn* conn_ = nullptr;
    // Milliseconds each statement may take on the client; -1 without a bound.
    int boundMs_ = -1;
    // The link was closed here after a silent server; libpq may not have noticed.
    bool broken_ = false;
    // Whether a transaction was open when the statement running now was sent.
    bool inTransactionAtSend_ = false;
    // Bind arrays, reused from one run to the next.
    std::vector<Oid> types_;
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    // Statements prepared in this session: text and types -> name, oldest first for eviction.
    std::unordered_map<std::string, std::string> prepared_;
    std::deque<std::string> preparedOrder_;
    // The look-up key of the last prepared run, its storage kept.
    std::string key_;
    // The statement of the last prepared run: a statement run again and again finds its name without a look-up.
    std::string lastSql_;
    std::vector<Oid> lastTypes_;
    const std::string* lastName_ = nullptr;
    unsigned long preparedSeq_ = 0;
};
