/*
 * Runs the amount-in-words function against a real database, where the currency names come from
 * the KV_CFG table.
 */
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/FuncoesDiversas.h"

#include <gtest/gtest.h>

namespace {

class ValorPorExtensoDb : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        // Rows left in the table would compete with the one inserted next, so it is emptied first.
        Exec("DELETE FROM KV_CFG");
        Exec("INSERT INTO KV_CFG (SINGULINT, PLURALINT, SINGULDEC, PLURALDEC) VALUES ('Real', 'REAIS', 'Centavo', "
             "'Centavos')");
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    // Declared before the connection, so it is destroyed after it.
    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

} // namespace

TEST_F(ValorPorExtensoDb, CurrencyNamesFromSettingsInLowerCase) {
    EXPECT_EQ(ValorPorExtenso("1,00", true, true, conn), "um real");
    EXPECT_EQ(ValorPorExtenso("3,01", true, true, conn), "tres reais e um centavo");
    // With the second argument false the names are left out, but the spaces around them stay.
    EXPECT_EQ(ValorPorExtenso("3,01", false, true, conn), "tres  e um ");
    // Without a settings row the names are blank and the call still succeeds.
    Exec("DELETE FROM KV_CFG");
    EXPECT_EQ(ValorPorExtenso("2,00", true, true, conn), "dois ");
}
