/*
 * Points both queries at the given connection, or at dmGeral's when none is passed.
 */
#include "sales/dialogs/KVDSELFC.h"

#include "sales/foundation/KVDDB.h"

TdmSelfColor::TdmSelfColor(TDbConnection* pConexao) {
    TDbConnection* conexao = pConexao ? pConexao : &dmGeral().Db;
    qr_BaseCor.SetConnection(conexao);
    qr_Colorantes.SetConnection(conexao);
    qr_BaseCor.SetCachedUpdates(true);
}
