#pragma once

#include "platform/data/TDbDataSet.h"
#include "sales/foundation/KVUUpSQL.h"

class TDataSet;
class TDbConnection;

// The authorisation's cached rows of a DAV: its requests (KV_AUT) and its sellers (KV_VDD), with their update
// objects, on a given connection. The authorisation dialog shows and edits them; the DAV's pre-save checks fill
// and write them, with or without the dialog.
class TDadosAutorizacao {
public:
    // The rows on pConexao; a null one is given later (SetConnection).
    explicit TDadosAutorizacao(TDbConnection* pConexao = nullptr);
    TDadosAutorizacao(const TDadosAutorizacao&) = delete;
    TDadosAutorizacao& operator=(const TDadosAutorizacao&) = delete;

    // The DAV's header (cached), set by the DAV screen; a new seller row takes its key.
    TDataSet* Pedido = nullptr;

    TDbDataSet qrAUT, qr_Vdd;
    TKORVELUpdateSQL updAut, up_Vdd;

    // A new seller row waits until the last one has a seller, gets the DAV's key and goes when posted without one.
    void qr_VddBeforeInsert();
    void qr_VddAfterInsert();
    void qr_VddAfterPost();
};
