/*
 * Shared wording for transactions that did not end normally: outcome unknown after a lost COMMIT,
 * lost with the link, or rolled back by the server.
 */
#include "platform/db/DbDriver.h"

std::string CommitInDoubtMessage(const std::string& cause) {
    return "A conexão com o banco de dados foi perdida durante o COMMIT: não se sabe se a transação foi gravada. (" +
           cause + ")";
}

// Starts with a newline because it is appended to another message.
std::string TransactionLostNote() {
    return "\nA conexão caiu durante a transação: a transação foi perdida e nada dela foi gravado.";
}

void ThrowCommitRolledBack() {
    TDbErrorInfo info;
    info.Message = "A transação foi desfeita pelo servidor por causa de um erro anterior: nada foi gravado.";
    info.SqlState = "25P02"; // in failed transaction
    throw EDbError(std::move(info));
}
