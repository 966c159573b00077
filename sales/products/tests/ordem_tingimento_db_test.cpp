// The tinting sheet of a DAV: its rows for the tint items and the sheet printed to PDF, read back page by page.
#include "platform/db/TDbQuery.h"
#include "platform/report/TReport.h"
#include "platform/rtl/Format.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestSql.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/products/KVDImpressaoOrdemTingimento.h"
#include "sales/products/KVFImpressaoOrdemTingimento.h"
#include "sales/shell/RegistroFormularios.h"
#include "sales/shell/tests/AmbienteShell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds one DAV with four items linked to two tint formulas, then checks it at two levels: the
// rows of the data module and the text of the printed sheet. SetUp chooses the PostgreSQL dialect
// and provider before it opens the shared dmGeral connection on the fixture's own database, and
// loads the demo data before the inserts that extend it. TearDown closes that connection and sets
// the dialect to Oracle again, because both outlive a single test.
class OrdemTingimento : public ::testing::Test {
protected:
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Exec("SELECT carrega_demo_dav()");
        Exec("SELECT carrega_demo_dav_tintas()");
        // a formula of each tint system: the base and a pigment of 0.5
        Exec("INSERT INTO kv_tin (codfil, sequen, desmat, espmat, codext, sistin, flgest) VALUES "
             "('001', 'T10', 'Verde Mar', 'Fosco', 'VM-10', 0, 'A'), ('001', 'T11', 'Cinza Chumbo', NULL, 'CC-11', 1, "
             "'A')");
        Exec("INSERT INTO kv_iti (codfil, sequen, numite, tipiti, flgati, filcxs, id_cxs, qtdite) VALUES "
             "('001', 'T10', 1, 'C', 'T', '001', 2, 0.5), ('001', 'T10', 2, 'B', 'T', '001', 1, 1), "
             "('001', 'T10', 3, 'C', 'F', '001', 3, 0.9), "
             "('001', 'T11', 1, 'B', 'T', '001', 1, 1), ('001', 'T11', 2, 'C', 'T', '001', 3, 0.5)");
        // items 11, 12 and 14 carry tints, 13 is cancelled
        for (auto [item, quantidade, estado, formula] :
             {std::tuple{11, "2", "R", "T10"}, {12, "1", "R", "T11"}, {13, "1", "C", "T10"}, {14, "3", "R", "T11"}}) {
            // The item number serves as numite and ordite and gives the link ids 911 to 914, which
            // keeps the inserted keys distinct.
            const std::string n = std::to_string(item);
            Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite, "
                 "vlrite, flgest) VALUES ('001', 'O', '00000013', " +
                 n + ", " + n + ", '001', '000140', '00', 'UN', " + quantidade + ", 50, '" + estado + "')");
            // Links the item to its formula. Item 13 gets a link too, so its absence from the rows
            // is due to its state C and not to a missing formula.
            Exec("INSERT INTO kv_bsc (codfil, id, filped, tipped, numped, iteped, filtin, seqtin) VALUES ('001', " +
                 std::to_string(900 + item) + ", '001', 'O', '00000013', " + n + ", '001', '" + formula + "')");
        }
    }
    void TearDown() override {
        LimpaRegistroFormularios();
        dmGeral().Db.Close();
        vendalo::SetTipoBancoSQL(vendalo::tbOracle);
    }
    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    static std::string Pagina(const std::string& pdf, int pagina) {
        const std::string p = std::to_string(pagina);
        // The same number as first and last page limits pdftotext to one page, and the final dash
        // sends the text to standard output.
        return korvel::test::RunProgram({"pdftotext", "-layout", "-f", p, "-l", p, pdf, "-"}).Output;
    }

    korvel::test::TAmbienteShell ambiente;
    korvel::test::PgTestDatabase db;
};

TEST_F(OrdemTingimento, RowsOfTheTintItemsWithTheQuantitiesToDispense) {
    TdmImpressaoOrdemTingimento& dm = dmImpressaoOrdemTingimento();
    dm.PreparaOrdemTingimento("001", "O", "00000013");
    TDataSet& q = dm.qr_OrdemTingimento;
    struct Linha {
        int Item;
        const char* Tipo;
        const char* Referencia;
        const char* Dispensa;
        const char* Total;
    };
    // the cancelled item 13 and the inactive line of T10 give no rows; the base comes first within an item
    const Linha esperadas[] = {{11, "Base", "BASEA-36", "1,00", "2,0000"}, {11, "Pigmento", "CORAM", "3,00", "1,0000"},
                               {12, "Base", "BASEA-36", "1,00", "1,0000"}, {12, "Pigmento", "CORAZ", "1,00", "0,5000"},
                               {14, "Base", "BASEA-36", "1,00", "3,0000"}, {14, "Pigmento", "CORAZ", "1,00", "1,5000"}};
    // Three live items with a base and a pigment each make 6 rows. The check stops the test, since
    // the loop below steps through the rows blindly.
    ASSERT_EQ(q.RecordCount(), 6);
    q.First();
    for (const Linha& l : esperadas) {
        SCOPED_TRACE(l.Item);
        EXPECT_EQ(q.FieldByName("NUMITE").AsInteger(), l.Item);
        EXPECT_EQ(q.FieldByName("TIPITE").AsString(), l.Tipo);
        EXPECT_EQ(q.FieldByName("REFITI").AsString(), l.Referencia);
        // QTDDPS does not grow with the ordered quantity: CORAZ shows 1,00 for item 12 with
        // quantity 1 and for item 14 with quantity 3.
        EXPECT_EQ(q.FieldByName("QTDDPS").DisplayText(), l.Dispensa);
        // QTDTOT is the formula quantity times the item's: for item 14 the pigment gives 0.5 x 3 =
        // 1,5000. The mask has a point, the output the decimal comma.
        EXPECT_EQ(FormatFloat("0.0000", q.FieldByName("QTDTOT").AsFloat()), l.Total);
        q.Next();
    }
    q.First();
    EXPECT_EQ(q.FieldByName("QTDITE").DisplayText(), "2,0000");
    EXPECT_EQ(q.FieldByName("PRODUTO").AsString(), "Verde Mar - Fosco");
    EXPECT_EQ(q.FieldByName("CODIGOVENDEDOR").AsString(), "001/000010");
    EXPECT_EQ(q.FieldByName("NOMUSU").AsString(), "Maria Vendedora");
    q.Locate("NUMITE", Variant(12));
    // T11 has a null espmat, so the name stands alone without the " - " that joins the two parts
    // in T10.
    EXPECT_EQ(q.FieldByName("PRODUTO").AsString(), "Cinza Chumbo");
}

TEST_F(OrdemTingimento, TheSheetPrintsEachItemWithItsSignaturesAndMovesAnItemThatNoLongerFits) {
    TfrmImpressaoOrdemTingimento formulario;
    formulario.PreparaOrdemTingimento("001", "O", "00000013");
    TReport& r = formulario.rpOrdemTingimento;
    const std::string pdf = ambiente.Pasta() + "/ordem.pdf";
    r.DeviceType = "PDFFile";
    r.TextFileName = pdf;
    r.ShowPrintDialog = false;
    r.AllowPrintToFile = true;
    ASSERT_TRUE(r.Print());
    // Items 11 and 12 share the first page and item 14 moves whole to the second.
    EXPECT_EQ(r.PageCount(), 2);
    const std::string primeira = Pagina(pdf, 1), segunda = Pagina(pdf, 2);
    for (const std::string& p : {primeira, segunda}) {
        EXPECT_THAT(p, HasSubstr("ORDEM DE TINGIMENTO"));
        EXPECT_THAT(p, HasSubstr("00000013"));
        EXPECT_THAT(p, HasSubstr("Operador"));
    }
    EXPECT_THAT(primeira, HasSubstr("Página: 00001"));
    EXPECT_THAT(primeira, HasSubstr("Verde Mar - Fosco"));
    EXPECT_THAT(primeira, HasSubstr("Cinza Chumbo"));
    // The layout option pads with a varying number of blanks, hence " +" in these expressions in
    // place of fixed gaps.
    EXPECT_THAT(primeira, testing::ContainsRegex("Tingido em: +_____ / _____ / __________ +Hora: _____ : _____"));
    EXPECT_THAT(primeira, testing::ContainsRegex("CORAM.*Pigmento +3,00"));
    EXPECT_THAT(primeira, testing::ContainsRegex("BASEA-36.*Base +1,00"));
    // the third item has less than 76.2 mm left on the first page
    EXPECT_THAT(segunda, HasSubstr("Página: 00002"));
    EXPECT_THAT(segunda, HasSubstr("3,0000"));
    // Verde Mar belongs to item 11 alone. Cinza Chumbo could not prove the split, because items 12
    // and 14 use the same formula T11.
    EXPECT_THAT(segunda, Not(HasSubstr("Verde Mar")));
}

} // namespace
