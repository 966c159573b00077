#pragma once

#include "platform/db/TDbConnection.h"

// Commits the open transaction and starts the next one in the same round trip (COMMIT AND CHAIN).
// Failures as TDbConnection::Commit; the next transaction is open afterwards unless the connection was
// lost. Without an open transaction it only starts one.
void CommitAndChain(TDbConnection& conn);
