/*
 * Runs the KV_CFG path reader against a test database and gives it to TkvSalvaArqServidor, first
 * with no row in the table and then with one. The same reader serves both halves, so the second
 * also shows that a new row is seen at once.
 */
#include "signing/kvcfg/TPathArquivosKvCfg.h"

#include "signing/tests/support/SigningTestSupport.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace korvel::test;

class PathArquivosKvCfgTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        WriteFile(Dir.File("nota.pdf"), "nota");
    }

    PgTestDatabase db;
    TDbConnection conn;
    TempFolder Dir;
};

TEST_F(PathArquivosKvCfgTest, RootComesFromKvCfg) {
    TPathArquivosKvCfg kvCfg(conn);
    TkvSalvaArqServidor none(&kvCfg, "", Dir.File("nota.pdf"), false, false);
    try {
        none.SalvarNoServidor(true);
        ADD_FAILURE() << "stored without a root";
    } catch (const ESalvaArqServidor& e) {
        EXPECT_EQ(e.Message(), "Informe um caminho público em KV_CFG.PATH_ARQUIVOS.");
    }

    // Blanks around the path and a trailing delimiter are dropped.
    std::string root = Dir.File("publico");
    TDbQuery insert(&conn);
    insert.SQL().Add("INSERT INTO KV_CFG (PATH_ARQUIVOS) VALUES (:PATH)");
    insert.ParamByName("PATH").SetAsString("  " + root + "/  ");
    insert.ExecSQL();
    // The query trims blanks only, so the slash is still here; the store joins the folder without
    // doubling it, giving root + "/Anexos/nota.pdf" below.
    EXPECT_EQ(kvCfg.PathArquivos(), root + "/");
    TkvSalvaArqServidor store(&kvCfg, "Anexos", Dir.File("nota.pdf"), false, false);
    EXPECT_EQ(store.SalvarNoServidor(true), root + "/Anexos/nota.pdf");
    EXPECT_EQ(ReadFile(root + "/Anexos/nota.pdf"), "nota");
}

} // namespace
