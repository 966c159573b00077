#pragma once

#include "platform/db/TDbConnection.h"

// One level of transaction over a connection it does not own: starting twice is one transaction, and
// commit and rollback without one do nothing.
class TTransacaoBancoDAO {
public:
    explicit TTransacaoBancoDAO(TDbConnection* pConn) : FConn(pConn) {}

    TDbConnection* Conn() const noexcept { return FConn; }

    bool InTransaction() const noexcept;
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    TDbConnection* FConn;
};
