// Stock positions and available quantities on the demo stock.
#include "sales/foundation/KVUPosicaoEstoque.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs each test on the demo stock and keeps every message box request in mensagens, so that a
// test can check both the figures and whether the user was told of an error. The members depend on
// their order: conn is destroyed before db, and respostas before the vector its callback fills.
class EstoqueBanco : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        Exec("SELECT carrega_demo_vendalo()");
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }
    // Branch, colour and the named columns of every row, "-" for NULL.
    std::vector<std::string> Linhas(TDataSet& q, const std::vector<std::string>& colunas) {
        // Flattens the dataset to one string per row, so that a whole result, row order included,
        // is compared in one expectation. The cursor is left at the end.
        std::vector<std::string> r;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string l = q.FieldByName("CODFIL").AsString() + "/" + q.FieldByName("CODCOR").AsString();
            for (const auto& c : colunas)
                l += " " + (q.FieldByName(c).IsNull() ? std::string("-") : q.FieldByName(c).AsString());
            r.push_back(l);
        }
        return r;
    }
    // Runs the generated statement for product TA18 over sub-stocks 0 and 1. The builder returns
    // only text, so REFPRO and DATPOS must be bound here before Open; pPosicao goes both to the
    // builder and into DATPOS.
    std::vector<std::string> Posicao(TDateTime pPosicao, TDateTime pLimite, const std::vector<std::string>& colunas) {
        TDbDataSet q(&conn);
        q.SQL().SetText(MontaSQLPosicaoEstoque(conn, "TA18", {0, 1}, false, pPosicao, pLimite));
        q.ParamByName("REFPRO").SetAsString("TA18");
        q.ParamByName("DATPOS").SetAsDateTime(pPosicao);
        q.Open();
        return Linhas(q, colunas);
    }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    std::vector<TMessageRequest> mensagens;
    // Answers each message box with OK so that no test waits for a user.
    TMessageAnswererScope respostas{[this](const TMessageRequest& r) {
        mensagens.push_back(r);
        return idOK;
    }};
};

// The limit date picks the source of the figures. From the balances a cell without stock is NULL,
// shown as "-"; from the movements it is 0. The two sources also differ in content: branch 002 has
// 3 in its balance but 0 from movements, and the reservation of 2 appears only in the balance.
TEST_F(EstoqueBanco, PositionFromBalancesOrFromMovements) {
    // Limit today: the current balances; every cell in every active branch, with or without balance.
    EXPECT_EQ(Posicao(Date(), Date(), {"QTD1", "RES1", "SLD1", "QTD2", "TOTCOM", "QTDPED"}),
              (std::vector<std::string>{"001/01 10 2 8 4 1400 0", "001/02 - - - - 0 0", "002/01 3 - 3 - 294 0",
                                        "002/02 - - - - 0 0"}));
    // Limit yesterday: rebuilt from the movements, at the position date.
    EXPECT_EQ(Posicao(Date(), IncDay(Date(), -1), {"QTD1", "RES1", "CUSTOMEDIO1", "CUSTOMEDIO3"}),
              (std::vector<std::string>{"001/01 10 0 10 1000", "001/02 0 0 0 0", "002/01 0 0 0 0", "002/02 0 0 0 0"}));
    // Same limit, earlier position: two days ago the first cell held 12 instead of 10, so the
    // position date bounds the movements that are counted.
    EXPECT_EQ(Posicao(IncDay(Date(), -2), IncDay(Date(), -1), {"QTD1", "CUSTOMEDIO1"}).front(), "001/01 12 12");
}

TEST_F(EstoqueBanco, StockGridPerActiveSubStock) {
    TDbDataSet q(&conn);
    const TSaldoSubestoques saldo = CarregaSaldoSubestoques(conn, q, "TA18");
    EXPECT_TRUE(mensagens.empty());
    // Sub-stocks 0 and 1 are active, 2 is not.
    EXPECT_EQ(saldo.Colunas.Count(), 1 + 2 * 4 + 2);
    // A column is one tab-separated string that starts with the field name; for the stock columns
    // the last part is the name of the sub-stock.
    EXPECT_EQ(saldo.Colunas[0], "CODFIL\t3\t Filial \t\t");
    EXPECT_EQ(saldo.Colunas[1], "QTD1\t10\tSaldo\tF\tLoja");
    EXPECT_EQ(saldo.Colunas[8], "LOC2\t30\tLocalizações\tF\tDepósito");
    EXPECT_EQ(saldo.Colunas[10], "DESMUL\t30\tEstoque\t\t");
    // QTD3 would belong to the inactive sub-stock 2, so the field must be missing from the query
    // too, not just from the column list.
    EXPECT_EQ(q.FindField("QTD3"), nullptr);
    EXPECT_EQ(
        Linhas(q, {"QTD1", "RES1", "SLD1", "LOC1", "QTD2"}),
        (std::vector<std::string>{"001/01 10 2 8 A-01 4", "001/02 - - - - -", "002/01 3 - 3 - -", "002/02 - - - - -"}));
    // The footers are totals over all rows, already formatted as text with a decimal comma: 10 + 3
    // for QTD1 and 8 + 3 for SLD1. NULL cells add nothing.
    EXPECT_EQ(saldo.Rodapes.at("QTD1"), "13,0000");
    EXPECT_EQ(saldo.Rodapes.at("SLD1"), "11,0000");
    EXPECT_EQ(saldo.Rodapes.at("QTD2"), "4,0000");
    EXPECT_EQ(q.FieldByName("QTD1").DisplayFormat(), "#,###,##0.###0;-#,###,##0.###0");

    // The EAN code and the base reference find the cells of the reference.
    TDbDataSet porEan(&conn);
    CarregaSaldoSubestoques(conn, porEan, "7890000000017");
    // The EAN code belongs to a single cell, so only colour 01 comes back, once per branch; the
    // base reference below brings all four rows.
    EXPECT_EQ(Linhas(porEan, {"QTD1", "SLD1"}), (std::vector<std::string>{"001/01 10 8", "002/01 3 3"}));
    TDbDataSet porBase(&conn);
    CarregaSaldoSubestoques(conn, porBase, "TINTA");
    EXPECT_EQ(porBase.RecordCount(), 4);

    // A kit shows the whole kits its components make up.
    TDbDataSet kit(&conn);
    CarregaSaldoSubestoques(conn, kit, "KITP");
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(Linhas(kit, {"QTD1", "SLD1"}), (std::vector<std::string>{"001/00 3 3", "002/00 - -"}));
}

TEST_F(EstoqueBanco, StockGridErrorIsShown) {
    // Takes away a table the grid query needs, so the load fails inside the database.
    Exec("ALTER TABLE td_mul RENAME TO td_mul_fora");
    TDbDataSet q(&conn);
    const TSaldoSubestoques saldo = CarregaSaldoSubestoques(conn, q, "TA18");
    // The failure does not reach the caller as an exception: the column list comes back empty and
    // exactly one message is shown.
    EXPECT_EQ(saldo.Colunas.Count(), 0);
    ASSERT_EQ(mensagens.size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the text is left open and printed on
    // failure.
    EXPECT_EQ(mensagens[0].Text.rfind("Ocorreu um erro ao buscar Saldo de Estoque\n\r", 0), 0u) << mensagens[0].Text;
    EXPECT_EQ(mensagens[0].Caption, "Erro");
}

TEST_F(EstoqueBanco, AvailableQuantityOfCellKitAndLot) {
    Exec("INSERT INTO kv_orc (codfil, tipped, numped) VALUES ('001', '1', '00000042')");
    // Three items of the same DAV for the same cell, of which only the first may count as its own
    // reservation in branch 001: the second has flgest 'A' instead of 'R' and the third reserves
    // in branch 002.
    Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres) "
         "VALUES ('001', '1', '00000042', 1, '001', '000001', '01', '18L', 2, 'R', '001'), "
         "('001', '1', '00000042', 2, '001', '000001', '01', '18L', 5, 'A', '001'), "
         "('001', '1', '00000042', 3, '001', '000001', '01', '18L', 1, 'R', '002')");
    auto saldo = [&](bool semReserva, bool lote, const char* numped, const char* filmat, const char* codmat,
                     const char* cor, const char* tam) {
        return ObtemSaldoKit(conn, filmat, codmat, semReserva, lote, "1", numped, "001", "A123", "001", tam, 0, cor);
    };
    EXPECT_DOUBLE_EQ(saldo(false, false, "", "001", "000001", "01", "18L"), 8);
    // The available 8 plus the DAV's own reservation of 2. Had the other two items counted as
    // well, the result would be 16.
    EXPECT_DOUBLE_EQ(saldo(false, false, "00000042", "001", "000001", "01", "18L"), 10);
    // With semReserva set the own reservation is not added back, so the result stays at 8 although
    // the DAV is named.
    EXPECT_DOUBLE_EQ(saldo(true, false, "00000042", "001", "000001", "01", "18L"), 8);
    // With lote set the quantity is that of lot A123 alone, 4, not that of the whole cell.
    EXPECT_DOUBLE_EQ(saldo(false, true, "", "001", "000001", "01", "18L"), 4);
    // Kit: one paint (10) and two rollers (7) per kit.
    EXPECT_DOUBLE_EQ(saldo(false, false, "", "001", "000003", "00", "UN"), 3);
    // A cell without a balance row counts as 0 and raises no error.
    EXPECT_DOUBLE_EQ(saldo(false, false, "", "001", "000001", "02", "18L"), 0);

    EXPECT_DOUBLE_EQ(ObtemSaldoLote(conn, "001", "001", "L1", 0), 5);
    EXPECT_DOUBLE_EQ(ObtemSaldoLote(conn, "001", "001", "L1", 1), 0);
}

TEST_F(EstoqueBanco, AvailableQuantityThroughOneKeptQuery) {
    Exec("INSERT INTO kv_orc (codfil, tipped, numped) VALUES ('001', '1', '00000042')");
    Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, flgest, filres) "
         "VALUES ('001', '1', '00000042', 1, '001', '000001', '01', '18L', 2, 'R', '001')");
    // One query asked in turn with and without the lot and the DAV's own reservation, and again.
    const struct {
        // The cases are ordered so that neighbours differ in their options or in the item, which
        // makes any text or parameter left over from the previous call show up as a wrong figure.
        // The fifth combines both options: 4 from the lot plus the own 2 gives 6.
        bool semReserva, lote;
        const char *numped, *codmat, *cor, *tam;
        double esperado;
    } casos[] = {
        {false, false, "00000042", "000001", "01", "18L", 10}, {false, true, "", "000001", "01", "18L", 4},
        {false, false, "", "000003", "00", "UN", 3},           {true, false, "00000042", "000001", "01", "18L", 8},
        {false, true, "00000042", "000001", "01", "18L", 6},   {false, false, "00000042", "000001", "01", "18L", 10},
        {false, false, "", "000001", "02", "18L", 0}};
    TDbQuery q(&conn);
    q.SetAutoPrepare(true);
    // The second round meets a query that has already been through every case, so the first case
    // now follows the last one.
    for (int volta = 0; volta < 2; ++volta)
        for (const auto& c : casos)
            EXPECT_DOUBLE_EQ(ObtemSaldoKit(q, "001", c.codmat, c.semReserva, c.lote, "1", c.numped, "001", "A123",
                                           "001", c.tam, 0, c.cor),
                             c.esperado)
                << c.codmat << " " << c.numped << " lote " << c.lote << " volta " << volta;
}

} // namespace
