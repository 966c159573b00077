#pragma once

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "shared/base/KVURetorno.h"

#include <functional>

// Runs a writer's statements under a savepoint of the caller's open transaction. On PostgreSQL a failed
// statement leaves the whole transaction refusing every other one; when the write ends in failure (a result
// of tfErro or an exception) after such a statement, the transaction is rolled back to the savepoint, so that
// the caller keeps its earlier work and may go on. Otherwise the rows written stay where they are, failure or
// not. Without an open transaction each statement stands alone and the write runs as it is. An exception of
// the write is raised again after the savepoint is settled.
TRetorno GravaSobPontoDeSalvamento(TDbConnection* pConn, const std::function<TRetorno()>& pGravacao);

// Runs one statement under a savepoint of the caller's open transaction: a failed statement is undone alone, as
// the back office's other database does, so that the rows written before it stay and the caller may commit them.
// The statement's error is raised again.
void ExecutaSobPontoDeSalvamento(TDbConnection* pConn, TDbQuery& pQuery);
