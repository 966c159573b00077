/*
 * Prepares a database for the data-access tests: signing keys first, then the connection, then the
 * KV_IDF row that the access functions read. Texto and Inteiro query through the shared
 * connection, so they see its temporary tables and uncommitted rows.
 */
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include "platform/testsupport/TestSql.h"
#include "shared/db/KVUHelperConexaoUni.h"
#include "signing/SigningSettings.h"

#include <cstdlib>

namespace korvel::test {

DaoTestDatabase::DaoTestDatabase(int verbas, const std::string& verseg) {
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    // An earlier test in the same process may have loaded another key file.
    TSigningSettings::Reload();
    Conecta(conn);
    TDbQuery q(&conn);
    q.SQL().Add("INSERT INTO KV_IDF (VERBAS, VERSEG, MANUT, RELEASE) VALUES (:VERBAS, :VERSEG, 'F', 0)");
    q.ParamByName("VERBAS").SetAsInteger(verbas);
    q.ParamByName("VERSEG").SetAsString(verseg);
    q.ExecSQL();
}

void DaoTestDatabase::Conecta(TDbConnection& c) const {
    THelperConexaoUni::ConectaPassandoDados(c, 1, Servidor(), db.Name(), db.User(), "");
}

std::string DaoTestDatabase::Texto(const std::string& sql) {
    return Scalar(conn, sql);
}

int DaoTestDatabase::Inteiro(const std::string& sql) {
    return ScalarInt(conn, sql);
}

} // namespace korvel::test
