#pragma once

#include "platform/db/DbError.h"
#include "platform/db/DbTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What one column of a result is.
struct TDbColumn {
    std::string Name;
    TFieldType Type = ftString;
    // Characters of a text column, precision of a numeric one; 0 when unlimited or not reported.
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    // The driver's own type code and modifier, to tell one layout from another.
    unsigned NativeType = 0;
    int NativeMod = 0;

    bool operator==(const TDbColumn&) const = default;
};

// The rows of one statement, all read. Values are in PostgreSQL's text forms (DateStyle ISO, numbers with a
// point, Booleans "t"/"f" or "1"/"0", binary values as "\x" hex), whatever the driver, so fields read them alike.
class TDbRows {
public:
    virtual ~TDbRows() = default;
    // Whether the statement gave a result set (even an empty one).
    virtual bool HasResultSet() const noexcept = 0;
    virtual int RowsAffected() const noexcept = 0;
    virtual int Rows() const noexcept = 0;
    virtual int Columns() const noexcept = 0;
    virtual TDbColumn Column(int col) const = 0;
    // Whether Column(col) would be c.
    virtual bool SameColumn(int col, const TDbColumn& c) const { return Column(col) == c; }
    virtual bool IsNull(int row, int col) const noexcept = 0;
    // Empty for NULL.
    virtual std::string_view Value(int row, int col) const noexcept = 0;

    // Whether the values of the parameters bound as out, in-out or result came back as parameters (a call in the
    // ODBC escape); else a call answers in its first row.
    virtual bool HasOutValues() const noexcept { return false; }
    // The value of parameter i (0-based, as bound) in the text form above; NULL for one not bound for output.
    virtual bool OutIsNull(int) const noexcept { return true; }
    virtual std::string_view OutValue(int) const noexcept { return {}; }
};

// One positional parameter ($1, $2, ...): its type, its direction and its value in the text form above (raw bytes
// for a blob); Value null is NULL. An out or result parameter carries no value; an in-out one carries its own.
struct TDbBind {
    TFieldType Type = ftUnknown;
    const char* Value = nullptr;
    int Length = 0;
    TParamType Direction = ptInput;
};

// What a session speaks to and through what, where the statement texts differ (a stored procedure's call).
enum class TDbSessionKind {
    PostgreSQL,
    PostgreSQLOdbc,
    OracleOdbc,
};

// Where a transaction stands on the server.
enum class TDbTransactionState {
    None,
    Open,
    // A statement of the open transaction failed: the server refuses every other until it is rolled back.
    Failed,
};

// What a driver needs to open a session, taken from the connection's settings.
struct TDbOpenSettings {
    std::string Provider;
    std::string Server;
    std::string Database;
    int Port = 0;
    std::string User;
    std::string Password;
    int ConnectTimeout = 10;
    bool KeepAlives = true;
    int KeepAliveIdle = 30;
    int KeepAliveInterval = 10;
    int KeepAliveCount = 3;
    int StatementTimeout = 0;
    int StatementMargin = 5;
    // ODBC: the driver's name as registered, or a data source name.
    std::string OdbcDriver;
    std::string Dsn;
};

// One open session of a database kind. The connection and query classes speak only to this. With a
// StatementTimeout, a driver that can wait on its link answers every statement and commit within StatementTimeout
// + StatementMargin: past it the statement is cancelled and the link closed (a commit is then in doubt). A
// statement that fails because the link dropped inside a transaction says that the transaction was lost.
class TDbDriver {
public:
    virtual ~TDbDriver() = default;

    virtual TDbSessionKind SessionKind() const noexcept = 0;
    // False once the link failed or the server ended the session; a session ended while idle counts too.
    virtual bool Connected() const noexcept = 0;
    // One statement with positional parameters; raises EDbError with what the server reported. Prepared:
    // the text is prepared once per session for the same text and parameter types. Over ODBC, parameters bound
    // for output come back as the result's out values.
    virtual std::unique_ptr<TDbRows> Execute(const std::string& sql, const std::vector<TDbBind>& params,
                                             bool prepared) = 0;
    // A text without parameters, which may hold several statements.
    virtual void ExecSQL(const std::string& sql) = 0;

    virtual TDbTransactionState TransactionState() const noexcept = 0;
    virtual void StartTransaction() = 0;
    // Raises EDbCommitInDoubt when the link is lost before the server answers, EDbError when the server
    // rolled back instead. Chain: the next transaction starts at once.
    virtual void Commit(bool chain) = 0;
    virtual void Rollback() = 0;
    // The name is a checked plain identifier.
    virtual void Savepoint(const std::string& name) = 0;
    virtual void RollbackToSavepoint(const std::string& name) = 0;
    virtual void ReleaseSavepoint(const std::string& name) = 0;

    virtual std::string EncryptPassword(const std::string& role, const std::string& password) = 0;

    // From another thread: asks the server to stop the running statement; breaks the link when asked to.
    virtual void Cancel() noexcept = 0;
    virtual void BreakLink() noexcept = 0;
};

// The message of a commit whose answer never came.
std::string CommitInDoubtMessage(const std::string& cause);
// What a failed statement's message gains when the link dropped inside a transaction.
std::string TransactionLostNote();
// A commit that the server turned into a rollback.
[[noreturn]] void ThrowCommitRolledBack();
