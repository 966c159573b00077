/*
 * Resolves an optional connection to a usable reference, with an exception instead of null when
 * there is none.
 */
#include "sales/dialogs/ConexaoGeral.h"

#include "platform/rtl/Exception.h"
#include "sales/shell/KVFPRINC.h"

TDbConnection& ConexaoGeral(TDbConnection* pConexao) {
    if (pConexao)
        return *pConexao;
    if (TfrmMenu* menu = frmMenu())
        return menu->DBGeral;
    throw Exception("Banco de dados Geral não disponível.");
}
