// Server functions of the renegotiation: the updated value of an instalment and its cash operation.
#include "platform/db/TDbConnection.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the functions against a database of the fixture's own, with one interest setting and three
// instalments that differ in due date and state. The functions are called through SELECT, and
// results are compared as text.
class RenegociacaoFuncoesDb : public ::testing::Test {
protected:
    void SetUp() override {
        conn_.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(conn_, db_);
        // The row is added when the table is empty; without one the UPDATE below would change
        // nothing and no interest rate would be set.
        conn_.ExecSQL("INSERT INTO kv_cfg (natven) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM kv_cfg)");
        conn_.ExecSQL("UPDATE kv_cfg SET jurrec = 0.1");
        conn_.ExecSQL("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, vlrpar, datven) VALUES"
                      " ('001', 'R1', 1, ' 0', 'A', 150.00, TIMESTAMP '2025-03-01'),"
                      " ('001', 'R1', 2, ' 0', 'A', 150.00, TIMESTAMP '2025-03-20'),"
                      " ('001', 'R1', 3, ' 0', 'Q', 150.00, TIMESTAMP '2025-03-01')");
    }

    // A null result comes back as the text NULL, so a case can tell it from the empty string
    // operacaocaixa gives.
    std::string Texto(const std::string& pSql) { return korvel::test::Scalar(conn_, pSql, "NULL", "NULL"); }

    // Declared before the connection and so destroyed after it.
    korvel::test::PgTestDatabase db_;
    TDbConnection conn_;
};

TEST_F(RenegociacaoFuncoesDb, UpdatedValueOfAnOpenInstalment) {
    struct Caso {
        const char* Nome;
        int NumPar;
        const char* Valor;
    } casos[] = {
        {"ten days overdue", 1, "151.50"},
        {"not yet due", 2, "150.00"},
        {"closed", 3, "NULL"},
        {"not found", 9, "NULL"},
    };
    // Against 11 March, instalment 1 is ten days late: 150.00 x 0.1% x 10 = 1.50. Compounding
    // daily would round to 151.51, so the expected value also fixes simple interest.
    for (const Caso& c : casos)
        EXPECT_EQ(Texto("SELECT calcrecatu('001', 'R1', " + std::to_string(c.NumPar) +
                        ", ' 0', 0, TIMESTAMP '2025-03-11')::text"),
                  c.Valor)
            << c.Nome;
}

TEST_F(RenegociacaoFuncoesDb, CashOperationOfAnInstalment) {
    EXPECT_EQ(Texto("SELECT operacaocaixa('REC', '001', 'R1', 1, ' 0')"), "");
    conn_.ExecSQL("INSERT INTO kv_ope (codfil, numecf, trn_id, filrec, seqrec, numpar, subpar, datope, meipgt)"
                  " VALUES ('001', '002', 1, '001', 'R1', 1, ' 0', TIMESTAMP '2025-03-05 10:00', 'D')");
    EXPECT_EQ(Texto("SELECT operacaocaixa('REC', '001', 'R1', 1, ' 0')"), "05/03/2025 Caixa 002 D");
    // The operation just inserted has the same instalment key, so the empty result comes from the
    // first argument alone.
    EXPECT_EQ(Texto("SELECT operacaocaixa('CCC', '001', 'R1', 1, ' 0')"), "");
}

TEST_F(RenegociacaoFuncoesDb, DemoCustomerHasTwoOpenSales) {
    conn_.ExecSQL("SELECT carrega_demo_renegociacao()");
    // The join repeats a sale for each of its open instalments, so DISTINCT is needed to list it
    // once.
    EXPECT_EQ(Texto("SELECT string_agg(DISTINCT ven.sequen, ',' ORDER BY ven.sequen) FROM kv_ven ven JOIN kv_rec rec"
                    " ON rec.codfil = ven.codfil AND rec.sequen = ven.sequen WHERE ven.filcli = '001'"
                    " AND ven.codcli = ' 52001' AND ven.flgest = 'A' AND rec.flgest = 'A' AND rec.seqche IS NULL"
                    " AND rec.cartao IS NULL"),
              "0000095001,0000095002");
    EXPECT_EQ(Texto("SELECT count(*)::text FROM kv_pla WHERE renego = 'T' AND rensob IS NOT NULL"), "3");
}

} // namespace
