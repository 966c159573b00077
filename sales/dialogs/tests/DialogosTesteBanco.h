#pragma once

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/KVFPRINC.h"

#include <initializer_list>
#include <string>

namespace korvel::test {

// Both program connections on the test database, PostgreSQL dialect, and the demo loaders run in order.
inline void AbreBancosDialogos(PgTestDatabase& pDb, TfrmMenu& pFrm, std::initializer_list<const char*> pDemos) {
    // what the main window offered the search dialogs
    Registra<IServicosPesquisa>(ServicosPesquisaMenu());
    vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
    dmGeral().Db.Close();
    dmGeral().Db.SetProviderName("PostgreSQL");
    OpenTestConnection(dmGeral().Db, pDb);
    pFrm.DBGeral.SetProviderName("PostgreSQL");
    OpenTestConnection(pFrm.DBGeral, pDb);
    for (const char* f : pDemos)
        dmGeral().Db.ExecSQL(std::string("SELECT ") + f + "()");
}

} // namespace korvel::test
