#pragma once

#include "platform/db/TDbConnection.h"
#include "shared/base/KVURetorno.h"

#include <functional>

// Runs a writer's statements under a savepoint of the caller's open transaction. On PostgreSQL a failed
// statement leaves the whole transaction refusing every other one; when the write ends in failure (a result
// of tfErro or an exception) after such a statement, the transaction is rolled back to the savepoint, so that
// the caller keeps its earlier work and may go on. Otherwise the rows written stay where they are, failure or
// not. Without an open transaction each statement stands alone and the write runs as it is. An exception of
// the write is raised again after the savepoint is settled.
TRetorno GravaSobPontoDeSalvamento(TDbConnection* pConn, const std::function<TRetorno()>& pGravacao);
