/*
 * Sets up the database the signature tests run on, loading the signing settings before connecting
 * and inserting the KV_IDF row through the open connection. Conecta also serves tests that need
 * further connections.
 */
#include "fiscal/dataaccess/signatures/tests/support/BancoAssinaturas.h"

#include "fiscal/dataaccess/signatures/tests/support/AssinadorLinhas.h"
#include "platform/db/TDbQuery.h"
#include "shared/db/KVUHelperConexaoUni.h"

namespace korvel::test {

TBancoAssinaturas::TBancoAssinaturas() {
    UsaChavesDesenvolvimento();
    Conecta(conn);
    Exec("INSERT INTO KV_IDF (VERBAS, VERSEG, MANUT, RELEASE) VALUES (220, '5,11', 'F', 0)");
}

void TBancoAssinaturas::Conecta(TDbConnection& pConn) const {
    THelperConexaoUni::ConectaPassandoDados(pConn, 1, db.Host() + ":" + db.Port(), db.Name(), db.User(), "");
}

// Returns the first column of the first row, so the query should yield a single value.
std::string TBancoAssinaturas::Texto(const std::string& pSql) {
    TDbQuery q(&conn);
    q.SQL().Add(pSql);
    q.Open();
    return q.Fields(0).AsString();
}

int TBancoAssinaturas::Inteiro(const std::string& pSql) {
    TDbQuery q(&conn);
    q.SQL().Add(pSql);
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace korvel::test
