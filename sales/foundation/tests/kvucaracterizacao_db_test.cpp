// Characterisation columns on the demo catalogue.
#include "sales/foundation/KVUCaracterizacao.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CaracterizacaoBanco : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        Exec("SELECT carrega_demo_vendalo()");
        // The lists are read from the database once and then kept, so the demo rows must be loaded
        // before this call.
        CarregaCaracterizacoes(listas, conn);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
    TListasCaracterizacao listas;
};

TEST_F(CaracterizacaoBanco, CataloguePerUse) {
    const TStringList* produtos = ListaCaracterizacoes(listas, nullptr, 'P', 'G');
    ASSERT_NE(produtos, nullptr);
    ASSERT_EQ(produtos->Count(), 2);
    // An entry is the five-digit code, a semicolon, the description and a closing semicolon. The
    // order is not that of the codes, as 00002 comes first.
    EXPECT_EQ((*produtos)[0], "00002;Acabamento;");
    EXPECT_EQ((*produtos)[1], "00001;Família de cor;");
    ASSERT_NE(ListaCaracterizacoes(listas, nullptr, 'C', 'G'), nullptr);
    EXPECT_EQ((*ListaCaracterizacoes(listas, nullptr, 'C', 'G'))[0], "00003;SegmentoRamo;");
    // Two kinds of "nothing" exist: 'G' gives a null pointer, while 'X' gives a list with no
    // entries. A caller must check the pointer before it counts.
    EXPECT_EQ(ListaCaracterizacoes(listas, nullptr, 'G', 'G'), nullptr);
    ASSERT_NE(ListaCaracterizacoes(listas, nullptr, 'X', 'G'), nullptr);
    EXPECT_EQ(ListaCaracterizacoes(listas, nullptr, 'X', 'G')->Count(), 0);
    // each owner frees only its own lists
    TListasCaracterizacao outras;
    CarregaCaracterizacoes(outras, conn);
    LiberaCaracterizacoes(outras);
    EXPECT_EQ(ListaCaracterizacoes(outras, nullptr, 'P', 'G'), nullptr);
    ASSERT_NE(ListaCaracterizacoes(listas, nullptr, 'P', 'G'), nullptr);
    EXPECT_NE(MontaSQLCaracterizacaoProduto(conn, listas, {"001", "000001", "", ""}), "");
    // Freed lists still give a statement that can run: it keeps the key columns and finds no row,
    // so the caller needs no special case.
    EXPECT_EQ(MontaSQLCaracterizacaoProduto(conn, outras, {"001", "000001", "", ""}),
              "SELECT FILMAT, CODMAT FROM KV_CRTXPRO WHERE 1=0");
    LiberaCaracterizacoes(listas);
    EXPECT_EQ(ListaCaracterizacoes(listas, nullptr, 'P', 'G'), nullptr);
    EXPECT_EQ(MontaSQLCaracterizacaoProduto(conn, listas, {"001", "000001", "", ""}),
              "SELECT FILMAT, CODMAT FROM KV_CRTXPRO WHERE 1=0");
}

TEST_F(CaracterizacaoBanco, ValuesBecomeColumns) {
    const std::string sql = MontaSQLCaracterizacaoProduto(conn, listas, {"001", "000001", "", ""});
    // The columns follow the order of the catalogue list, not of the stored values. Descriptions
    // become quoted column names, which keeps their blanks, accents and capitals.
    EXPECT_EQ(sql, "SELECT '001' AS \"FILMAT\",'000001' AS \"CODMAT\", 'Fosco\\Acetinado' AS \"Acabamento\", "
                   "'Brancos' AS \"Família de cor\" FROM DUAL");
    TDbDataSet q(&conn);
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("Família de cor").AsString(), "Brancos");
    // a "\\" reads back as it is stored
    EXPECT_EQ(q.FieldByName("Acabamento").AsString(), "Fosco\\Acetinado");

    // Without values: one null column per characterisation of the use.
    EXPECT_EQ(MontaSQLCaracterizacaoProduto(conn, listas, {"001", "000002", "", ""}),
              "SELECT '001' AS \"FILMAT\",'000002' AS \"CODMAT\", null AS \"Acabamento\", null AS \"Família de cor\" "
              "FROM DUAL");
    // The customer code is padded with blanks on the left to six characters and must be passed in
    // that form.
    EXPECT_EQ(MontaSQLCaracterizacaoCliente(conn, listas, {"001", "     1", "", ""}),
              "SELECT '001' AS \"FILCLI\",'     1' AS \"CODCLI\", 'Varejo' AS \"SegmentoRamo\" FROM DUAL");
    // A use without catalogue rows, and a blank key.
    EXPECT_EQ(MontaSQLCaracterizacaoGrade(conn, listas, {"001", "000001", "01", "18L"}),
              "SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM KV_CRTXGRA  WHERE 1=0");
    EXPECT_EQ(MontaSQLCaracterizacaoEndereco(conn, listas, {" ", "", "", ""}),
              "SELECT FILCLI, CODCLI, FILEND, NUMEND FROM KV_CRTXEND WHERE 1=0");
}

// Quotes inside values and descriptions stay inside their literal and identifier.
TEST_F(CaracterizacaoBanco, QuotesStayQuoted) {
    // The description contains double quotes because it becomes a column name, where that
    // character ends the name unless it is doubled.
    Exec("INSERT INTO td_crt (codtab, descrt, usodet, ordcrt) VALUES (7, 'Linha \"Premium\"', 'E', 1)");
    // In this literal the doubled quotes store single ones, so the row holds D'Ávila' OR 1=1 --.
    // As a column value it must come back as text and not end the literal early.
    Exec("INSERT INTO kv_crtxend (filcli, codcli, filend, numend, codcrt, usodet, descrt) VALUES ('001', '     1', "
         "'001', 2, 7, 'E', 'D''Ávila'' OR 1=1 --')");
    // SetUp read the catalogue before characterisation 7 was added. Without this second load the
    // statement would have no column for it.
    CarregaCaracterizacoes(listas, conn);
    const std::string sql = MontaSQLCaracterizacaoEndereco(conn, listas, {"001", "     1", "001", "2"});
    TDbDataSet q(&conn);
    q.SQL().SetText(sql);
    q.Open();
    // A single row shows that the statement parsed as a whole and that the stored text did not
    // become part of it; on failure the statement is printed.
    ASSERT_EQ(q.RecordCount(), 1) << sql;
    EXPECT_EQ(q.FieldByName("Linha \"Premium\"").AsString(), "D'Ávila' OR 1=1 --");
    EXPECT_EQ(q.FieldByName("NUMEND").AsString(), "2");
}

} // namespace
