// Queries from the layout dictionary on the demo rows.
#include "sales/foundation/KVULayout.h"

#include "platform/data/TDbDataSet.h"
#include "platform/db/TDbQuery.h"
#include "platform/rtl/Exception.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests rename tables and rewrite dictionary rows, so the demo data is loaded again before
// each one.
class LayoutBanco : public ::testing::Test {
protected:
    void SetUp() override {
        korvel::test::OpenTestConnection(conn, db);
        Exec("SELECT carrega_demo_vendalo()");
    }
    void Exec(const std::string& sql) { korvel::test::Exec(conn, sql); }

    korvel::test::PgTestDatabase db;
    TDbConnection conn;
};

// The text is compared character by character. Later columns are indented by seven blanks, the
// length of "select ", and the text ends without a line break when there is a condition.
const char* const SqlClientes = "select CLI.FILCLI as \"Filial\", \r\n"
                                "       CLI.CODCLI as \"Código\", \r\n"
                                "       CLI.NOMCLI as \"Nome\", \r\n"
                                "       CLI1.NOMFIL as \"Loja\", \r\n"
                                "       CLI.SIGNAT + 1 as \"Versão\", \r\n"
                                "       COALESCE(CLI.NUMDOC, '-') as \"Documento\"\r\n"
                                "  From KV_CLI CLI \r\n"
                                "  LEFT OUTER JOIN TD_FIL CLI1 ON CLI1.CODFIL = CLI.FILCLI\r\n"
                                "where CLI.FILCLI = '001'";

TEST_F(LayoutBanco, SelectFromTheDictionary) {
    // The condition is passed without "where", which the builder adds. The looked-up table gets
    // the table code plus a running number as its alias, here CLI1.
    const std::string sql = MontaSQLLayout(conn, "KV", "CLI", TStringList(), "", "CLI.FILCLI = '001'", "");
    EXPECT_EQ(sql, SqlClientes);
    TDbDataSet q(&conn);
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("Nome").AsString(), "Ana Souza");
    EXPECT_EQ(q.FieldByName("Loja").AsString(), "Loja Centro");
    // The column is the expression SIGNAT + 1, so 3 means that the row holds 2.
    EXPECT_EQ(q.FieldByName("Versão").AsInteger(), 3);

    // Excluded columns, extra items and joins.
    TStringList extras;
    extras.Add("CON.CONTAT as \"Contato\"");
    // The excluded columns are given in one text, separated by hyphens. Leaving out NOMFIL also
    // removes the TD_FIL join, which no remaining column needs.
    const std::string outro = MontaSQLLayout(conn, "KV", "CLI", extras, "NOMFIL-SIGNAT-CODCLI", "",
                                             "  LEFT OUTER JOIN KV_CON CON ON CON.FILCLI = CLI.FILCLI");
    // Without a condition the text ends in a line break after the last join, so a caller can
    // append its own "where" directly, as the refresh test below does.
    EXPECT_EQ(outro, "select CLI.FILCLI as \"Filial\", \r\n"
                     "       CLI.NOMCLI as \"Nome\", \r\n"
                     "       COALESCE(CLI.NUMDOC, '-') as \"Documento\", \r\n"
                     "       CON.CONTAT as \"Contato\"\r\n"
                     "  From KV_CLI CLI \r\n"
                     "  LEFT OUTER JOIN KV_CON CON ON CON.FILCLI = CLI.FILCLI\r\n");
    TDbDataSet q2(&conn);
    q2.SQL().SetText(outro);
    q2.Open();
    EXPECT_EQ(q2.RecordCount(), 2);
}

TEST_F(LayoutBanco, DomainDescriptionsAndNumberedLists) {
    // A table made for this test lets four dictionary rows cover a domain with text codes, one
    // with integer codes and two lookups into the same table.
    Exec("CREATE TABLE kv_tst (codigo INTEGER, situac CHAR(1), nivel INTEGER, filori VARCHAR(3), fildes VARCHAR(3))");
    Exec("INSERT INTO kv_tst VALUES (1, 'A', 2, '001', '002')");
    Exec("INSERT INTO kv_arq (codtab, path) VALUES ('TST', 'KV_TST')");
    // TIPFIL 'D' takes the description from KV_DOM and 'V' from another table. TIPCPO 'C' matches
    // CODCHR and 'S' matches CODINT, while NUMDOM is the length to which the description is cut.
    Exec("INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, tipfil, tipcpo, numdom, arqlis, codlis, deslis, codgru, "
         "sequen) VALUES "
         "('TST', 'SITUAC', 'Situação', 'SITUAC', 'D', 'C', 4, NULL, NULL, NULL, 1, 1), "
         "('TST', 'NIVEL', 'Nível \"N\"', 'NIVEL', 'D', 'S', 20, NULL, NULL, NULL, 1, 2), "
         "('TST', 'FILORI', 'Origem', 'FILORI', 'V', NULL, NULL, 'DFIL', 'dfil.CODFIL = TST.FILORI', 'DFIL.NOMFIL', 1, "
         "3), "
         "('TST', 'FILDES', 'Destino', 'FILDES', 'V', NULL, NULL, 'DFIL', 'DFIL.CODFIL = TST.FILDES', 'DFIL.NOMFIL', "
         "1, 4)");
    Exec("INSERT INTO kv_dom (codarq, nomcpo, codchr, codint, desdom) VALUES ('TST', 'SITUAC', 'A', NULL, 'Ativado'), "
         "('TST', 'NIVEL', NULL, 2, 'Intermediário')");
    const std::string sql = MontaSQLLayout(conn, "KV", "TST", TStringList(), "", "", "");
    EXPECT_NE(sql.find("substr(( SELECT SITUAC.DESDOM FROM KV_DOM SITUAC WHERE SITUAC.CODARQ = 'TST'  and  "
                       "SITUAC.NOMCPO = 'SITUAC'  and  SITUAC.CODCHR = Trim( TST.SITUAC)       ),1,4) as \"Situação\""),
              std::string::npos)
        << sql;
    EXPECT_NE(sql.find("NIVEL.CODINT = TST.NIVEL       ),1,20)"), std::string::npos) << sql;
    // Both lookups read TD_FIL, so each needs its own alias. The dictionary's DFIL is replaced by
    // that alias in either case, since this row spells it "dfil" in the join condition.
    EXPECT_NE(sql.find("       INNER JOIN TD_FIL TST1 ON TST1.CODFIL = TST.FILORI"), std::string::npos) << sql;
    EXPECT_NE(sql.find("       INNER JOIN TD_FIL TST2 ON TST2.CODFIL = TST.FILDES"), std::string::npos) << sql;
    TDbDataSet q(&conn);
    q.SQL().SetText(sql);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    // "Ativado" is cut to the four characters given by NUMDOM.
    EXPECT_EQ(q.FieldByName("Situação").AsString(), "Ativ");
    // The label itself contains double quotes, so they have to be escaped in the column alias for
    // the statement to parse and the field to keep its name.
    EXPECT_EQ(q.FieldByName("Nível \"N\"").AsString(), "Intermediário");
    EXPECT_EQ(q.FieldByName("Origem").AsString(), "Loja Centro");
    // Origin and destination show different branches, which proves that each column reads through
    // its own join.
    EXPECT_EQ(q.FieldByName("Destino").AsString(), "Loja Norte");
}

TEST_F(LayoutBanco, HistoryQueriesAndQueryRefresh) {
    // the schema carries the receivables layout of the sales program: this test lays out its own
    Exec("DELETE FROM kv_lay WHERE codtab = 'REC'");
    Exec("DELETE FROM kv_arq WHERE codtab = 'REC'");
    Exec("INSERT INTO kv_arq (codtab, path) VALUES ('REC', 'KV_REC')");
    Exec("INSERT INTO kv_lay (codtab, nomcpo, nomusu, expres, codgru, sequen) VALUES ('REC', 'NUMPAR', 'Parcela', "
         "'NUMPAR', 1, 1)");
    TDbDataSet q(&conn);
    EXPECT_NO_THROW(MontaSQLHistorico(conn, "KV", q, "REC", "REC.CODFIL = '001'"));
    // The dictionary rows above supply just NUMPAR. The plan column, the joins to the sale and its
    // payment plan and the sort order are added by MontaSQLHistorico for REC. The caller's
    // condition is put in parentheses, which keeps an OR inside it together.
    EXPECT_EQ(q.SQL().Text(), "select REC.NUMPAR as \"Parcela\", \r\n"
                              "       PLA.DESPGT as \"Plano\"\r\n"
                              "  From KV_REC REC \r\n"
                              "       INNER JOIN KV_VEN VEN ON VEN.CODFIL = REC.CODFIL AND VEN.SEQUEN = REC.SEQUEN\r\n"
                              "       INNER JOIN KV_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT\r\n"
                              "where (REC.CODFIL = '001') ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN\r\n");

    // The same text again leaves an open query open without reading it again.
    TDbDataSet c(&conn);
    const std::string sql = MontaSQLLayout(conn, "KV", "CLI", TStringList(), "", "", "");
    // The query has not been opened before; the call sets the text and opens it.
    AtualizaSQLQuery(c, sql);
    ASSERT_TRUE(c.Active());
    EXPECT_EQ(c.RecordCount(), 2);
    Exec("INSERT INTO kv_cli (filcli, codcli, nomcli) VALUES ('001', '     3', 'Carla')");
    AtualizaSQLQuery(c, sql);
    // KV_CLI now has a third customer, but the unchanged text leaves the two rows already read in
    // place.
    EXPECT_EQ(c.RecordCount(), 2);
    AtualizaSQLQuery(c, sql + "where CLI.FILCLI = '001'");
    // Branch 001 now holds Ana Souza and the new Carla.
    EXPECT_EQ(c.RecordCount(), 2);
    c.Close();
    // The text is the same as in the last call, but the query is closed, so it has to be opened
    // again.
    AtualizaSQLQuery(c, sql + "where CLI.FILCLI = '001'");
    EXPECT_TRUE(c.Active());
}

TEST_F(LayoutBanco, FailingDictionaryReadAbortsSilently) {
    // Renaming the table makes the dictionary query fail on the server. The caller gets EAbort,
    // the exception that by convention shows no message, instead of the database error.
    Exec("ALTER TABLE kv_lay RENAME TO kv_lay_fora");
    EXPECT_THROW(MontaSQLLayout(conn, "KV", "CLI", TStringList(), "", "", ""), EAbort);
}

TEST_F(LayoutBanco, FieldFormatsAndPanelLines) {
    TDbDataSet q(&conn);
    q.SQL().Add("SELECT FILCLI, NOMCLI, NUMDOC, SIGNAT, ATU_EM, 'T' AS ATIVO FROM KV_CLI ORDER BY FILCLI");
    q.Open();
    // The blanks around the table code do not matter. The query returns raw column names, so its
    // fields are matched to the dictionary by NOMCPO and not by label.
    AplicaLayoutCampos(conn, q, " CLI ", "NOMCPO");
    // The numeric column gets separate patterns for positive and negative values; the text column
    // stays without a format.
    EXPECT_EQ(q.FieldByName("SIGNAT").DisplayFormat(), "##,##0.#0;-##,##0.#0");
    EXPECT_EQ(q.FieldByName("NOMCLI").DisplayFormat(), "");

    // Field names come as the server gives them (lower case here); the dictionary is matched in upper case.
    const TLayoutPainel painel = LayoutPainelRegistro(conn, "cli", q, "NUMDOC,");
    ASSERT_EQ(painel.Linhas.Count(), 4);
    // A line has four parts separated by tabs: field, display width, caption and a flag. Here the
    // caption is the field name itself, while nomcli below gets a longer caption than its
    // DisplayLabel.
    EXPECT_EQ(painel.Linhas[0], "filcli\t" + std::to_string(q.FieldByName("FILCLI").DisplayWidth()) + "\tfilcli\tF");
    EXPECT_EQ(q.FieldByName("NOMCLI").DisplayLabel(), "Nome");
    EXPECT_NE(painel.Linhas[1].find("\tNome do cliente\tF"), std::string::npos) << painel.Linhas[1];
    EXPECT_EQ(painel.Linhas[3].substr(0, 6), "ativo\t");
    ASSERT_EQ(painel.TiposControle.Count(), 1);
    // The parts are field, control, value when checked and value when unchecked.
    EXPECT_EQ(painel.TiposControle[0], "ativo;CheckBox;T;F");

    EXPECT_TRUE(CampoObrigatorio(conn, "cli", "nomcli"));
    EXPECT_FALSE(CampoObrigatorio(conn, "CLI", "NUMDOC"));
    // A column that the dictionary does not know counts as not required and raises no error.
    EXPECT_FALSE(CampoObrigatorio(conn, "CLI", "NENHUM"));
}

} // namespace
