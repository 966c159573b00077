/*
 * Runs the classifier against a PostgreSQL test database to check where its ceilings come from.
 * Each test changes TD_MPB or KV_FUN through the fixture's connection, then builds a fresh TMPBem
 * and looks at the kit count, the reported connection type or the error text.
 */
#include "shared/mpbem/KVUMPBem.h"

#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

namespace {

class MPBemDb : public ::testing::Test {
protected:
    void SetUp() override { korvel::test::OpenTestConnection(conn, db); }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    // Builds a new classifier on every call, so a table change made between two calls is seen by
    // the second.
    size_t KitsDeUmaCPU(double valor) {
        TMPBem mpb(conn);
        mpb.AddNew(84715010, valor, 1, "CPU", "CPU", EncodeDate(2014, 6, 10), "", true);
        mpb.Calcular();
        return mpb.GetConjuntosFormados().size();
    }
    // Declared before conn so that conn is destroyed first, while the database object still
    // exists.
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

TEST_F(MPBemDb, CeilingsComeFromTheBenefitTable) {
    EXPECT_EQ(KitsDeUmaCPU(2000), 1u);
    EXPECT_EQ(KitsDeUmaCPU(2000.01), 0u);
    Exec("UPDATE TD_MPB SET VLRMAX = 1000 WHERE DESMPB = 'Inciso I'");
    EXPECT_EQ(KitsDeUmaCPU(1500), 0u);
    TMPBem mpb(conn);
    EXPECT_EQ(mpb.TipoConn(), TTipoConn::tpConnDB);
    EXPECT_DOUBLE_EQ(mpb.GetVLRMAXInciso("INCISO IV"), 2100);
    EXPECT_DOUBLE_EQ(mpb.GetVLRMAXInciso("Inciso IX"), 0);
}

TEST_F(MPBemDb, OpensItsOwnConnectionFromTheExportArguments) {
    TMPBem mpb(db.Host() + ":" + db.Port(), db.Name(), "PG", db.User(), "");
    EXPECT_EQ(mpb.TipoConn(), TTipoConn::tpConnDB);
    TMPBem semServidor("", "", "PG", "", "");
    EXPECT_EQ(semServidor.TipoConn(), TTipoConn::tpSemDB);
}

TEST_F(MPBemDb, MissingIncisoRowAdmitsOnlyFreePieces) {
    Exec("DELETE FROM TD_MPB WHERE DESMPB = 'Inciso I'");
    EXPECT_EQ(KitsDeUmaCPU(1), 0u);
    // The missing row gives a ceiling of 0, and 0 is not above it.
    EXPECT_EQ(KitsDeUmaCPU(0), 1u);
}

TEST_F(MPBemDb, WithoutTheFeatureTheBuiltInCeilingsApply) {
    Exec("DELETE FROM KV_FUN WHERE NOMFUN = 'TD_MPB'");
    // Would turn the 2000 CPU down if the table were still read.
    Exec("UPDATE TD_MPB SET VLRMAX = 1");
    TMPBem mpb(conn);
    EXPECT_EQ(mpb.TipoConn(), TTipoConn::tpSemDB);
    EXPECT_EQ(KitsDeUmaCPU(2000), 1u);
}

TEST_F(MPBemDb, UnreadableBenefitTableGivesTheVersionMessage) {
    Exec("DROP TABLE TD_MPB");
    try {
        TMPBem mpb(conn);
        // Reached only if the constructor does not throw.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(
            e.what(),
            "Não foi possível fazer conexão com o banco de dados!\r\nVersão mínima para uso desta DLL é 5.0I.");
    }
}

} // namespace
