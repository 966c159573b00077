/*
 * Passes transaction calls on by the connection's state; Commit and Rollback do nothing without a
 * connection or an open transaction.
 */
#include "shared/dao/KVUTransacaoBancoDAO.h"

bool TTransacaoBancoDAO::InTransaction() const noexcept {
    return FConn && FConn->InTransaction();
}

void TTransacaoBancoDAO::StartTransaction() {
    if (!InTransaction())
        FConn->StartTransaction();
}

void TTransacaoBancoDAO::Commit() {
    if (InTransaction())
        FConn->Commit();
}

void TTransacaoBancoDAO::Rollback() {
    if (InTransaction())
        FConn->Rollback();
}
