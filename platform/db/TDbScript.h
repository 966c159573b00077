#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/rtl/TStringList.h"

#include <functional>
#include <string>

// What a script does after a statement failed.
enum class TScriptErrorAction { Continue, Abort };

// Called for each failing statement with the server's error and the statement's whole text
// (its leading comment lines included).
using TScriptErrorEvent = std::function<TScriptErrorAction(const EDbError& error, const std::string& statement)>;

// Several statements separated by semicolons, run one after the other without parameters.
// Without an error event, the first statement the server refuses stops the run with its error; those
// before it stay done. With one, the event decides: Continue goes on with the next statement, Abort
// stops without raising and rolls back a transaction block that the script itself opened. Inside a
// transaction each statement runs under a savepoint, so a failure answered with Continue leaves the
// rest of the block intact.
class TDbScript {
public:
    explicit TDbScript(TDbConnection* conn = nullptr) : conn_(conn) {}

    TDbConnection* Connection() const noexcept { return conn_; }
    void SetConnection(TDbConnection* conn) noexcept { conn_ = conn; }
    TStringList& SQL() noexcept { return sql_; }

    void SetOnError(TScriptErrorEvent handler) { onError_ = std::move(handler); }

    void Execute();

private:
    // Runs one statement under the error event; false when the script is to stop.
    bool RunGuarded(const std::string& stmt, bool callerTransaction);

    TDbConnection* conn_;
    TStringList sql_;
    TScriptErrorEvent onError_;
};
