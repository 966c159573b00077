#pragma once

#include "platform/db/TDbConnection.h"

#include <string>

namespace korvel::test {

// Signs every row of a signed table as the back office does (database-side form, development salt): in the
// access form over its KV_UID row when the row points to one, else in the plain form.
void AssinaTabela(TDbConnection& pConn, const std::string& pTabela, const std::string& pColunaAssinatura = "ASSINA");

// Every table the DAV loaders check, KV_CFG included.
void AssinaTabelasDav(TDbConnection& pConn);

} // namespace korvel::test
