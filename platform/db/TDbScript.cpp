#include "platform/db/TDbScript.h"

#include "platform/db/SqlScanner.h"

void TDbScript::Execute() {
    if (!conn_)
        throw EDbError("Nenhuma conexão foi atribuída ao script.");
    for (const std::string& stmt : SplitSqlScript(sql_.Text()))
        conn_->ExecSQL(stmt);
}
