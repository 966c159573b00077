#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// What the server reported about a failed statement (empty fields were not reported).
struct TDbErrorInfo {
    std::string Message; // primary message
    std::string Detail;
    std::string Hint;
    std::string SqlState;
    std::string Schema;
    std::string Table;
    std::string Column;
    std::string Constraint;
    // The driver's own error code (ODBC native error); 0 when none.
    int NativeCode = 0;
};

// A database error; the message is the server's primary message, followed by its detail on a new line.
class EDbError : public Exception {
public:
    explicit EDbError(const std::string& msg);
    explicit EDbError(TDbErrorInfo info);

    std::string ClassName() const override { return "EDbError"; }

    const TDbErrorInfo& Info() const noexcept { return info_; }
    const std::string& SqlState() const noexcept { return info_.SqlState; }
    const std::string& TableName() const noexcept { return info_.Table; }
    const std::string& ColumnName() const noexcept { return info_.Column; }
    const std::string& ConstraintName() const noexcept { return info_.Constraint; }
    const std::string& Detail() const noexcept { return info_.Detail; }

private:
    TDbErrorInfo info_;
};

// Why opening a connection failed.
enum class TDbConnectFailure {
    ServerUnreachable, // no server answered at that address
    DatabaseMissing,   // the server answered that the database does not exist
    Other,             // refused login, bad options, missing driver, ...
};

class EDbConnectionError final : public EDbError {
public:
    EDbConnectionError(TDbConnectFailure kind, const std::string& msg) : EDbError(msg), kind_(kind) {}
    std::string ClassName() const override { return "EDbConnectionError"; }
    TDbConnectFailure Kind() const noexcept { return kind_; }

private:
    TDbConnectFailure kind_;
};

// The connection broke while COMMIT was on its way: the transaction may or may not have been kept.
class EDbCommitInDoubt final : public EDbError {
public:
    using EDbError::EDbError;
    std::string ClassName() const override { return "EDbCommitInDoubt"; }
};
