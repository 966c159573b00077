/*
 * Splits a script into statements and runs them in order on one connection. Without an error
 * event, an exception goes straight to the caller; with one, each statement passes through a guard
 * that uses a savepoint when a transaction is already open.
 */
#include "platform/db/TDbScript.h"

#include "platform/db/SqlScanner.h"

namespace {

const std::string kSavepoint = "kv_script_stmt";

} // namespace

void TDbScript::Execute() {
    if (!conn_)
        throw EDbError("Nenhuma conexão foi atribuída ao script.");
    const std::vector<std::string> statements = SplitSqlScript(sql_.Text());
    if (!onError_) {
        for (const std::string& stmt : statements)
            conn_->ExecSQL(stmt);
        return;
    }
    const bool callerTransaction = conn_->InTransaction();
    for (const std::string& stmt : statements)
        if (!RunGuarded(stmt, callerTransaction))
            return;
}

bool TDbScript::RunGuarded(const std::string& stmt, bool callerTransaction) {
    // Asked anew for each statement: a BEGIN in the script runs without a savepoint, and those
    // after it run with one.
    const bool guarded = conn_->InTransaction();
    if (guarded)
        conn_->Savepoint(kSavepoint);
    try {
        conn_->ExecSQL(stmt);
        // COMMIT, END or ROLLBACK took the savepoint with the block.
        if (guarded && conn_->InTransaction())
            conn_->ReleaseSavepoint(kSavepoint);
        return true;
    } catch (const EDbError& e) {
        // A failed COMMIT has already ended the block.
        if (guarded && conn_->InTransaction()) {
            conn_->RollbackToSavepoint(kSavepoint);
            // Rolling back to a savepoint keeps it defined, so it is released too.
            conn_->ReleaseSavepoint(kSavepoint);
        }
        if (onError_(e, stmt) == TScriptErrorAction::Continue)
            return true;
        if (!callerTransaction && conn_->InTransaction())
            conn_->Rollback();
        return false;
    }
}
