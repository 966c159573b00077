/*
 * Runs the DAV data module against a PostgreSQL test database filled with demo rows and checks
 * what its queries return, compute and write back. Before each test the fixture opens the shared
 * connection of dmGeral, loads the demo and only then builds the module on that connection. The
 * tests open a header and then, where needed, its items, and read the values of whichever row is
 * current, so moving the cursor is part of each check. Edits stay in the cached datasets until
 * ApplyUpdates sends them, and the results are then read back with plain SQL, outside the module.
 */
#include "sales/dav/KVDPEDIX.h"

#include "platform/db/TDbQuery.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/TestSql.h"
#include "platform/ui/RtfText.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using ::testing::HasSubstr;

namespace {

// The demo DAVs of branch 001 (db/79_dav_funcoes.sql, carrega_demo_dav).
class Pedix : public ::testing::Test {
protected:
    // The order matters: the old connection is closed before the provider is changed, and the
    // module is built last, when the connection is open, the SQL dialect is set and the demo rows
    // are loaded.
    void SetUp() override {
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        Exec("SELECT carrega_demo_dav()");
        dm = std::make_unique<TdmPedix>(&dmGeral().Db);
    }
    // The module holds a pointer to dmGeral's connection, so it is destroyed before that
    // connection is closed.
    void TearDown() override {
        dm.reset();
        dmGeral().Db.Close();
    }

    void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    std::string Texto(const std::string& sql) { return korvel::test::Scalar(dmGeral().Db, sql, "<null>", "<null>"); }
    // The type is fixed at "O" and the rows come ordered by NUMITE. Passing an empty codfil, or
    // vazio as true, opens the query without rows.
    void AbreItens(const std::string& numped, const std::string& codfil = "001", bool vazio = false) {
        dm->AbreQueryItens(codfil, "O", numped, "001", "1", "001", "IOR.NUMITE", vazio);
    }
    // Moves the cursor of qr_Item and tells whether the item was found. Valor and Campo read the
    // current row, so a test asserts this call before it uses them.
    bool Item(int numite) { return dm->qr_Item.Locate("NUMITE", Variant(numite)); }
    double Valor(const char* campo) { return dm->qr_Item.FieldByName(campo).AsFloat(); }
    std::string Campo(const char* campo) { return dm->qr_Item.FieldByName(campo).AsString(); }

    // Declared before dm on purpose: C++ destroys members in reverse order, so the database object
    // outlives the module even if TearDown did not reset it.
    korvel::test::PgTestDatabase db;
    std::unique_ptr<TdmPedix> dm;
};

TEST_F(Pedix, HeaderOfADav) {
    struct {
        const char* numped;
        // In the first three cases only the document of fourteen zeros gives 1; a missing document
        // and a different one both give 0.
        int sttnfp;
        // Loads are rounded to the nearest whole number and do not fall below 1: 2.4 gives 2 and
        // 2.6 gives 3, while no vehicle, a vehicle of 0 kg and less than one load each give 1.
        int qtdent;
    } casos[] = {
        {"00000012", 1, 1}, // fourteen zeros; no vehicle
        {"00000013", 0, 2}, // no document; 2.4 loads
        {"00000014", 0, 3}, // another document; 2.6 loads
        {"00000015", 0, 1}, // vehicle of 0 kg
        {"00000016", 0, 1}, // below one load
    };
    for (const auto& c : casos) {
        dm->AbreQueryPedido("001", "O", c.numped);
        // An ASSERT and not an EXPECT, because the field reads below need a current row.
        ASSERT_EQ(dm->qr_Pedido.RecordCount(), 1) << c.numped;
        // NUMPED2 is the eight-digit number with two more zeros in front: "00000012" becomes
        // "0000000012".
        EXPECT_EQ(dm->qr_Pedido.FieldByName("NUMPED2").AsString(), std::string("00") + c.numped);
        EXPECT_EQ(dm->qr_Pedido.FieldByName("STTNFP").AsInteger(), c.sttnfp) << c.numped;
        EXPECT_EQ(dm->qr_Pedido.FieldByName("QTDENT").AsInteger(), c.qtdent) << c.numped;
    }
    dm->AbreQueryPedido("001", "O", "00000012");
    EXPECT_EQ(dm->qr_Pedido.FieldByName("FLGEST").AsString(), "A"); // stored "R"
    // The reserve is reported here and not in FLGEST, which the query turns from the stored "R"
    // into "A". CachesAppliedInOneTransaction shows the pair being written back as FLGEST "A" and
    // RESERV "T".
    EXPECT_EQ(dm->qr_Pedido.FieldByName("ESTA_RESERVADO").AsString(), "T");
    EXPECT_EQ(dm->qr_Pedido.FieldByName("EENT_SIGEST").AsString(), "RJ");
    EXPECT_EQ(dm->qr_Pedido.FieldByName("VEND_APEUSU").AsString(), "MARIA");
    EXPECT_EQ(dm->qr_Pedido.FieldByName("NOME_COMPLETO").AsString(), "Ana Souza");
    EXPECT_DOUBLE_EQ(dm->qr_Pedido.FieldByName("TOTITE").AsFloat(), 985);   // 1000 - 10 freight - 5 discount
    EXPECT_DOUBLE_EQ(dm->qr_Pedido.FieldByName("TOTQTDITE").AsFloat(), 10); // the cancelled item left out

    // the seller row is missing: the inner join leaves no header
    dm->AbreQueryPedido("001", "O", "00000017");
    EXPECT_TRUE(dm->qr_Pedido.IsEmpty());
}

// Compares the column names of the full and the empty header in both directions, so a column added
// to just one of the two queries fails here. The branch name is the one column that the empty
// header may lack.
TEST_F(Pedix, EmptyHeaderHasTheColumnsOfTheHeader) {
    dm->AbreQueryPedido("001", "O", "00000012");
    std::map<std::string, TFieldType> completo;
    for (int i = 0; i < dm->qr_Pedido.FieldCount(); ++i)
        completo[dm->qr_Pedido.Fields(i).FieldName()] = dm->qr_Pedido.Fields(i).DataType();
    // This reopens the same qr_Pedido, so the columns of the full header had to be collected
    // before the call.
    dm->AbreQueryPedidoSimples();
    EXPECT_TRUE(dm->qr_Pedido.IsEmpty());
    std::set<std::string> vazio;
    for (int i = 0; i < dm->qr_Pedido.FieldCount(); ++i) {
        TField& f = dm->qr_Pedido.Fields(i);
        vazio.insert(f.FieldName());
        ASSERT_TRUE(completo.count(f.FieldName())) << f.FieldName();
    }
    for (const auto& [nome, tipo] : completo) {
        // The map compares names by case, so both spellings of the exempt column are listed.
        if (nome != "nomfil" && nome != "NOMFIL") {
            EXPECT_TRUE(vazio.count(nome)) << nome;
        }
    }
    // a new DAV is appended into it
    dm->qr_Pedido.Append();
    dm->qr_Pedido.FieldByName("CODFIL").SetAsString("001");
    dm->qr_Pedido.Post();
    // The row counted here exists only in the dataset: Post keeps it in the cache and nothing has
    // called ApplyUpdates.
    EXPECT_EQ(dm->qr_Pedido.RecordCount(), 1);
}

TEST_F(Pedix, ASavedItemIsDescribedByTheProductsNameWhenTheProductHasNoOtherDescription) {
    const struct {
        // This is SQL text pasted into the UPDATE, which is why the string value carries its own
        // quotes and NULL has none.
        const char* Descri;
        std::string Esperado;
    } casos[] = {{"NULL", "Rolo de Lã"}, {"'Rolo de lã 23 cm'", "Rolo de lã 23 cm"}};
    dm->AbreQueryPedido("001", "O", "00000012");
    for (const auto& c : casos) {
        Exec(std::string("UPDATE KV_PRO SET DESCRI = ") + c.Descri + " WHERE FILMAT = '001' AND CODMAT = '000020'");
        // The items are opened again after each update, so that the row read is the one just
        // changed. DESMAT stays the same in both cases; only DESCRI falls back to it when the
        // product's own DESCRI is null.
        AbreItens("00000012");
        ASSERT_TRUE(Item(1));
        EXPECT_EQ(Campo("CODMAT"), "000020");
        EXPECT_EQ(Campo("DESMAT"), "Rolo de Lã");
        EXPECT_EQ(Campo("DESCRI"), c.Esperado) << c.Descri;
    }
}

TEST_F(Pedix, ItemRows) {
    dm->AbreQueryPedido("001", "O", "00000012");
    AbreItens("00000012");
    EXPECT_EQ(dm->qr_Item.RecordCount(), 6);

    ASSERT_TRUE(Item(1)); // promotion with a rebate of 40 over 4 units
    // Discounts are negative, per unit in VLRDES and for the whole item in TOTDES: 40 / 4 gives
    // -10 and -40. UNI_VLRABA holds the same 10 per unit as a positive rebate.
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), -10);
    EXPECT_DOUBLE_EQ(Valor("TOTDES"), -40);
    EXPECT_DOUBLE_EQ(Valor("UNI_VLRABA"), 10);
    EXPECT_EQ(Campo("FLGEST"), "R"); // a promotion keeps its reserve
    EXPECT_EQ(Campo("SITITE"), "Reservado");

    ASSERT_TRUE(Item(2)); // no table price: its own value is the base
    EXPECT_DOUBLE_EQ(Valor("TAXDES"), 0);
    EXPECT_DOUBLE_EQ(Valor("VLRDES"), 0);
    EXPECT_EQ(Campo("FLGEST"), "A");
    std::string esperado;
    // The stored note is RTF, while OBSERV_ITEM gives it as plain text. The expected value is
    // built from the stored note by joining its lines with CR LF, with no break before the first
    // or after the last.
    for (const std::string& l : RtfToLines(Texto("SELECT OBSERV FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 2")))
        esperado += (esperado.empty() ? "" : "\r\n") + l;
    EXPECT_EQ(Campo("OBSERV_ITEM"), esperado);
    // Pins the text itself, so the comparison above cannot pass on two empty strings.
    EXPECT_EQ(esperado, "Entregar pela manhã\r\nLigar antes: 3333-4444");

    ASSERT_TRUE(Item(3)); // an encomenda keeps its reserve
    EXPECT_EQ(Campo("FLGEST"), "R");
    EXPECT_EQ(Campo("RECEBEU_ENCOMENDA"), "T");
    // TAXDES is a percentage of the table price: (225 - 250) / 250 is -10 %. TOTDES is in money,
    // here -25.
    EXPECT_DOUBLE_EQ(Valor("TAXDES"), -10); // 225 against 250
    EXPECT_DOUBLE_EQ(Valor("TOTDES"), -25);
    EXPECT_DOUBLE_EQ(Valor("VLRITESUB"), 226.25);
    // LOCALI comes padded with blanks to 40 characters: 6 of text and 34 blanks. Code that
    // compares it has to allow for them.
    EXPECT_EQ(Campo("LOCALI"), std::string("A1, C3") + std::string(34, ' '));
    EXPECT_DOUBLE_EQ(Valor("ESTOQUE"), 36);
    EXPECT_EQ(Campo("CODEAN"), "7890000000017");
    EXPECT_EQ(dm->qr_Item.FieldByName("MAXITE").AsInteger(), 6);
    EXPECT_TRUE(dm->qr_Item.FieldByName("ESTOQUE").ReadOnly());
    EXPECT_FALSE(dm->qr_Item.FieldByName("USALOT").ReadOnly());

    // The cursor was left on item 3, so it goes back to item 1 before the address is read.
    ASSERT_TRUE(Item(1));
    EXPECT_EQ(Campo("CHVEND"), "Rua das Flores, 10, Centro, Rio de Janeiro - RJ, CEP 20000000");
    EXPECT_EQ(Campo("DESTIPENT"), "Entrega Direta");

    // an empty branch and an empty query give no row
    AbreItens("00000012", "");
    EXPECT_TRUE(dm->qr_Item.IsEmpty());
    AbreItens("00000012", "001", true);
    EXPECT_TRUE(dm->qr_Item.IsEmpty());
}

TEST_F(Pedix, PriceDecimalsOfTheItemValues) {
    dm->AbreQueryPedido("001", "O", "00000012");
    AbreItens("00000012");
    ASSERT_TRUE(Item(6));
    EXPECT_EQ(dm->qr_Item.FieldByName("VLRITE").DisplayText(), "10,125"); // 2 decimals, up to 4
    // A null setting must read as 4. qr_CFG is closed and opened again because an open dataset
    // keeps the rows it has already fetched.
    Exec("UPDATE KV_CFG SET CKPAPREDEC = NULL");
    dm->qr_CFG.Close();
    dm->qr_CFG.Open();
    EXPECT_EQ(dm->qr_CFG.FieldByName("CKPAPREDEC").AsInteger(), 4);
}

TEST_F(Pedix, DeliveryWeight) {
    dm->AbreQueryPedido("001", "O", "00000012");
    AbreItens("00000012");
    // Starts away from the first row, so that the position check below would notice a calculation
    // that leaves the cursor somewhere else.
    ASSERT_TRUE(Item(4));
    dm->CalculaPesoEntrega();
    // 4 x 0.5 + 2 x 0.1 + 1 x 20; the cancelled item and the types 0 and 3 left out
    EXPECT_DOUBLE_EQ(dm->qr_Pedido.FieldByName("PESBRU_ENT").AsFloat(), 22.2);
    // The calculation writes PESBRU_ENT but does not post it: the header stays in edit, and
    // posting or cancelling is left to the caller.
    EXPECT_EQ(dm->qr_Pedido.State(), dsEdit);
    EXPECT_EQ(dm->qr_Item.FieldByName("NUMITE").AsInteger(), 4); // position kept
    EXPECT_FALSE(dm->qr_Item.ControlsDisabled());

    dm->AbreQueryPedido("001", "O", "00000018");
    AbreItens("00000018");
    dm->CalculaPesoEntrega();
    EXPECT_DOUBLE_EQ(dm->qr_Pedido.FieldByName("PESBRU_ENT").AsFloat(), 0);
}

TEST_F(Pedix, DetailOfACellHasTheShapeOfAnItemRow) {
    dm->AbreQueryPedido("001", "O", "00000012");
    // Opening the items also runs AbreQueryDetalheItem, as the trace in TraceLinesAndGridHandlers
    // shows, so this comes before qr_Detalhe is given its parameters and opened.
    AbreItens("00000012");
    TDbDataSet& d = dm->qr_Detalhe;
    const std::pair<const char*, std::string> params[] = {
        {"CODFIL", "001"},    {"FILPRE", "001"}, {"FILPGT", "001"}, {"CODPGT", "000001"}, {"FILMAT", "001"},
        {"CODMAT", "000010"}, {"CODCOR", "01"},  {"CODTAM", "18L"}, {"DCODFIL", "001"},   {"UFCLIENTE", "RJ"}};
    for (const auto& [n, v] : params)
        d.ParamByName(n).SetAsString(v);
    d.ParamByName("CODPRE").SetAsInteger(1);
    d.ParamByName("CODMUL").SetAsInteger(0);
    d.Open();
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(d.FieldByName("PRECOV").AsFloat(), 250);
    EXPECT_DOUBLE_EQ(d.FieldByName("QTDEST").AsFloat(), 40);
    // Each column of the cell detail must exist in the item row with the same type. The reverse is
    // not asked: the item row may have columns that the detail lacks.
    for (int i = 0; i < d.FieldCount(); ++i) {
        TField* f = dm->qr_Item.FindField(d.Fields(i).FieldName());
        ASSERT_NE(f, nullptr) << d.Fields(i).FieldName();
        EXPECT_EQ(f->DataType(), d.Fields(i).DataType()) << d.Fields(i).FieldName();
    }
}

TEST_F(Pedix, TasksAndAddresses) {
    dm->AbreQueryTarefas("001", "S", "00000022");
    ASSERT_EQ(dm->qr_Tarefas.RecordCount(), 1);
    EXPECT_EQ(dm->qr_Tarefas.FieldByName("DESSIT").AsString(), "Aberta");
    EXPECT_EQ(dm->qr_Tarefas.FieldByName("USURES").AsString(), "MARIA");
    const int colunas = dm->qr_Tarefas.FieldCount();
    // An empty number gives no task but still opens the query with the same number of columns as a
    // filled one.
    dm->AbreQueryTarefas("001", "S", "");
    EXPECT_TRUE(dm->qr_Tarefas.IsEmpty());
    EXPECT_EQ(dm->qr_Tarefas.FieldCount(), colunas);

    dm->AbreQueryEndereco("001", "000100");
    EXPECT_EQ(dm->qr_Endereco.RecordCount(), 2); // the address off the invoices left out
    // The deactivated address is sorted to the end, and its description carries a suffix that
    // marks it.
    dm->qr_Endereco.Last();
    EXPECT_EQ(dm->qr_Endereco.FieldByName("DESEND").AsString(), "Comercial - DESATIVADO");
    dm->AbreQueryEndCob("001", "000100");
    EXPECT_EQ(dm->qr_endcob.RecordCount(), 1);
    dm->AbreQueryEndFat("001", "000100");
    EXPECT_EQ(dm->qr_EndFat.RecordCount(), 2);
}

// Sends each declared SELECT to the server to prove that it is accepted there. The loop sets no
// parameters, so it says nothing about the rows; a selection that needs checking for content is
// opened on its own, as qr_Parcelas is below.
TEST_F(Pedix, DeclaredSelectionsOpenOnTheServer) {
    for (TDataSet* d : dm->DataSets()) {
        auto* q = dynamic_cast<TDbDataSet*>(d);
        // Datasets of another class, and those without SQL text yet, have nothing to send.
        if (!q || q->SQL().Items().empty())
            continue;
        q->Close();
        // EXPECT lets the loop go on after a failure, and the SQL text in the message tells which
        // selection was refused.
        EXPECT_NO_THROW(q->Open()) << q->SQL().Text();
    }
    // The loop above left this dataset open, so it is closed before the parameters change.
    dm->qr_Parcelas.Close();
    dm->qr_Parcelas.ParamByName("CODFIL").SetAsString("001");
    dm->qr_Parcelas.ParamByName("TIPPED").SetAsString("O");
    dm->qr_Parcelas.ParamByName("NUMPED").SetAsString("00000012");
    dm->qr_Parcelas.Open();
    ASSERT_EQ(dm->qr_Parcelas.RecordCount(), 1);
    EXPECT_EQ(dm->qr_Parcelas.FieldByName("DIAS").AsInteger(), 30);
    EXPECT_EQ(dm->qr_Parcelas.FieldByName("ORI_DIAS").AsInteger(), 30);
}

TEST_F(Pedix, DescriptionSearchGivesTheLowestPriceAndSeeGridForSeveralCells) {
    // a second cell of the paint, cheaper than the first
    Exec(
        "INSERT INTO KV_GRA (FILMAT, CODMAT, CODCOR, CODTAM, REFPRO) VALUES ('001', '000010', '02', '18L', 'TA18-AZ')");
    Exec("INSERT INTO KV_PRE (FILPRE, CODPRE, FILMAT, CODMAT, CODCOR, CODTAM, PRECOV)"
         " VALUES ('001', 1, '001', '000010', '02', '18L', 240)");
    TDbDataSet& q = dm->qr_PesquisaDes;
    // Closes before setting the parameters, so each call runs the query anew and sees the rows
    // changed by Exec in between.
    auto abre = [&](const char* filpro) {
        q.Close();
        for (const auto& [n, v] : {std::pair{"FILPRE", "001"}, std::pair{"FILPGT", "001"},
                                   std::pair{"CODPGT", "000001"}, std::pair{"FILPRO", filpro}})
            q.ParamByName(n).SetAsString(v);
        q.ParamByName("CODPRE").SetAsInteger(1);
        q.Open();
    };
    abre("001");
    const struct {
        const char *codmat, *refbas, *descreve, *promoc;
        double precov;
    } casos[] = {{"000010", "TA18", "Tinta Acrílica 18L - Ver Grade", "F", 240},
                 {"000020", "RL23", "Rolo de Lã - 20,00", "T", 20}, // the promotion's price, valid today for any plan
                 {"000030", "FC48", "Fita Crepe", "F", 0}};         // no price in the table
    // With several cells the description ends in "Ver Grade" and PRECOV is the lowest price, 240
    // against the 250 of the first cell. With one cell the price goes into the description, and a
    // product without a price shows its bare name and 0.
    for (const auto& c : casos) {
        ASSERT_TRUE(q.Locate("CODMAT", Variant(std::string(c.codmat)))) << c.codmat;
        EXPECT_EQ(q.FieldByName("REFBAS").AsString(), c.refbas);
        EXPECT_EQ(q.FieldByName("DESCREVE").AsString(), c.descreve);
        EXPECT_EQ(q.FieldByName("PROMOCAO").AsString(), c.promoc) << c.codmat;
        EXPECT_DOUBLE_EQ(q.FieldByName("PRECOV").AsFloat(), c.precov) << c.codmat;
    }
    // a promotion of another branch does not count
    Exec("UPDATE KV_CPM SET FILPRO = '002'");
    // With the promotion moved to branch 002 the roller goes back from 20,00 to its table price of
    // 25,00, and PROMOCAO from "T" to "F".
    abre("001");
    ASSERT_TRUE(q.Locate("CODMAT", Variant(std::string("000020"))));
    EXPECT_EQ(q.FieldByName("DESCREVE").AsString(), "Rolo de Lã - 25,00");
    EXPECT_EQ(q.FieldByName("PROMOCAO").AsString(), "F");
}

TEST_F(Pedix, TreatmentDurationWarnings) {
    // bought 10 days ago for 30 days, and today for 3 days: 20 + 3 days left, less the 5 grace days
    Exec("UPDATE KV_IOR SET DIADUR = 30 WHERE NUMPED = '00000012' AND NUMITE = 1");
    Exec("UPDATE KV_IOR SET DIADUR = 3 WHERE NUMPED = '00000019' AND NUMITE = 1");
    // Makes the order 10 days old, so of the 30 days set above 20 are left. Both purchases of the
    // roller end up in one message: 20 + 3 - 5 = 18.
    Exec("UPDATE KV_ORC SET PED_EM = PED_EM - INTERVAL '10 days' WHERE NUMPED = '00000012'");
    // treatments ended before today give nothing
    Exec("UPDATE KV_IOR SET DIADUR = 2 WHERE NUMPED = '00000012' AND NUMITE = 3");
    // Forty days back with a duration of 30 puts the end of this treatment 10 days in the past.
    Exec("UPDATE KV_ORC SET PED_EM = PED_EM - INTERVAL '40 days' WHERE NUMPED = '00000013'");
    Exec("INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, QTDITE, FLGEST, DIADUR)"
         " VALUES ('001', 'O', '00000013', 1, '001', '000010', '01', '18L', 1, 'A', 30)");
    // The blanks around the colour and the finish are deliberate: the message must show them
    // trimmed and joined with " - ".
    Exec("UPDATE KV_GRA SET ITEDIV = ' Branco ' WHERE CODMAT = '000010'");
    Exec("UPDATE KV_PRO SET ESPMAT = ' Fosco ' WHERE CODMAT = '000010'");

    TDbDataSet& q = dm->qrDuracao;
    auto abre = [&](const std::string& filcli, const std::string& codcli) {
        q.Close();
        // the DAV's cells take the place of the last line
        std::vector<std::string> linhas = q.SQL().Items();
        // The lines were copied out first because Clear empties the list. The replacement is again
        // the last line, so the lambda can be called repeatedly and swaps only that line.
        linhas.back() = "   AND DUR.FILMAT = '001'";
        q.SQL().Clear();
        for (const std::string& l : linhas)
            q.SQL().Add(l);
        q.ParamByName("FILIALCLI").SetAsString(filcli);
        q.ParamByName("CODIGOCLI").SetAsString(codcli);
        q.Open();
    };
    abre("001", "000100");
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("MENSAGEM").AsString(), "Este cliente possui o produto \"Rolo de Lã\" para mais 18 dias.");
    EXPECT_EQ(q.FieldByName("CODMAT").AsString(), "000020");

    // item 3's paint for 40 days from today, with its finish and colour
    Exec("UPDATE KV_IOR SET DIADUR = 40 WHERE NUMPED = '00000012' AND NUMITE = 3");
    // The paint's DAV was moved back 10 days above, so 40 days leave 30, and less the 5 grace days
    // the message says 25.
    abre("001", "000100");
    ASSERT_TRUE(q.Locate("CODMAT", Variant(std::string("000010"))));
    EXPECT_EQ(q.FieldByName("MENSAGEM").AsString(),
              "Este cliente possui o produto \"Tinta Acrílica 18L - Fosco - Branco\" para mais 25 dias.");
    abre("001", "000001");
    EXPECT_TRUE(q.IsEmpty());
}

TEST_F(Pedix, CachesAppliedInOneTransaction) {
    dm->AbreQueryPedido("001", "O", "00000012");
    AbreItens("00000012");
    TDbDataSet& p = dm->qr_Pedido;
    p.Edit();
    p.FieldByName("VLRFRE").SetAsFloat(12);
    p.FieldByName("PREDAV").SetAsString("P");
    p.FieldByName("CLI_SEM_CADASTRO").SetAsString("Fulano de Tal");
    p.Post();
    ASSERT_TRUE(Item(2));
    dm->qr_Item.Edit();
    dm->qr_Item.FieldByName("OBSERV_ITEM").SetAsString("Nova observação");
    dm->qr_Item.Post();

    // Post only fills the caches. Both are sent inside one transaction, so header and item are
    // stored together or not at all.
    dmGeral().Db.StartTransaction();
    p.ApplyUpdates();
    dm->qr_Item.ApplyUpdates();
    dmGeral().Db.Commit();
    // The caches are cleared only after the database commit; cleared earlier, they would have
    // nothing left to send again if the commit failed.
    p.CommitUpdates();
    dm->qr_Item.CommitUpdates();

    // Reads as FLGEST "A", RESERV "T", PREDAV "D", the name and the freight. The "P" typed into
    // PREDAV is stored as "D" when an existing header is updated, and CLI_SEM_CADASTRO is written
    // to NOMCLI.
    EXPECT_EQ(Texto("SELECT FLGEST || RESERV || PREDAV || NOMCLI || VLRFRE FROM KV_ORC WHERE NUMPED = '00000012'"),
              "ATDFulano de Tal12.0000");
    // the item's stored version 1 moved on by the write that sent it
    EXPECT_EQ(Texto("SELECT OBSERV || SIGNAT FROM KV_IOR WHERE NUMPED = '00000012' AND NUMITE = 2"),
              "Nova observação2");

    // an inserted header keeps PREDAV and sets no DATAPR; an inserted item writes no SIGNAT (the table gives 0),
    // lot or DUMMY
    dm->AbreQueryPedidoSimples();
    p.Append();
    const std::pair<const char*, const char*> cabecalho[] = {{"CODFIL", "001"},      {"TIPPED", "O"},
                                                             {"NUMPED", "00000099"}, {"PREDAV", "P"},
                                                             {"FILVEN", "001"},      {"CODVEN", "000010"}};
    for (const auto& [c, v] : cabecalho)
        p.FieldByName(c).SetAsString(v);
    p.FieldByName("DATAPR").SetAsDateTime(TDateTime(46000));
    p.Post();
    // No item is stored for this number yet, so the query opens empty and only supplies the
    // columns for the Append.
    AbreItens("00000099");
    dm->qr_Item.Append();
    const std::pair<const char*, const char*> item[] = {{"CODFIL", "001"},     {"TIPPED", "O"}, {"NUMPED", "00000099"},
                                                        {"FILLOT", "001"},     {"SEQLOT", "1"}, {"DUMMY", "T"},
                                                        {"OBSERV_ITEM", "obs"}};
    for (const auto& [c, v] : item)
        dm->qr_Item.FieldByName(c).SetAsString(v);
    dm->qr_Item.FieldByName("NUMITE").SetAsInteger(1);
    // Set to 7 so that the 0 read back below proves that the typed value was left out of the
    // INSERT.
    dm->qr_Item.FieldByName("SIGNAT").SetAsInteger(7);
    dm->qr_Item.Post();
    dmGeral().Db.StartTransaction();
    p.ApplyUpdates();
    dm->qr_Item.ApplyUpdates();
    dmGeral().Db.Commit();
    // In PostgreSQL || gives null as soon as one operand is null, so nullable columns are first
    // turned into "-". "P-" therefore means PREDAV "P" and a null DATAPR.
    EXPECT_EQ(Texto("SELECT PREDAV || NVL(TO_CHAR(DATAPR), '-') FROM KV_ORC WHERE NUMPED = '00000099'"), "P-");
    EXPECT_EQ(
        Texto("SELECT NVL(TO_CHAR(SIGNAT), '-') || NVL(FILLOT, '-') || NVL(SEQLOT, '-') || NVL(DUMMY, '-') || OBSERV"
              " FROM KV_IOR WHERE NUMPED = '00000099'"),
        "0---obs");
}

TEST_F(Pedix, WorkRowsStayInMemoryAndAFailedModifyStaysPending) {
    dm->qr_Plano.Open();
    ASSERT_FALSE(dm->qr_Plano.IsEmpty());
    dm->qr_Plano.Edit();
    dm->qr_Plano.FieldByName("APEPGT").SetAsString("MUDOU");
    dm->qr_Plano.Post();
    // ApplyUpdates on these two datasets must not reach KV_PLA, where the plan's name is still
    // "AVISTA" when it is read below.
    dm->qr_Plano.ApplyUpdates();
    dm->qrSug.Open();
    dm->qrSug.Edit();
    dm->qrSug.FieldByName("APEPGT").SetAsString("MUDOU");
    dm->qrSug.Post();
    dm->qrSug.ApplyUpdates();
    EXPECT_EQ(Texto("SELECT APEPGT FROM KV_PLA WHERE CODPGT = '000001'"), "AVISTA");

    dm->AbreQueryPedido("001", "O", "00000013");
    dm->qr_Pedido.Edit();
    dm->qr_Pedido.FieldByName("VLRFRE").SetAsFloat(1);
    dm->qr_Pedido.Post();
    // Renames the stored header behind the dataset's back, so the pending update finds no row
    // under its old number and has to fail.
    Exec("UPDATE KV_ORC SET NUMPED = '00000113' WHERE NUMPED = '00000013'");
    try {
        dm->qr_Pedido.ApplyUpdates();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("Falha na atualização"));
    }
    // The failed change stays in the cache, so the caller can still apply it again or cancel it.
    EXPECT_TRUE(dm->qr_Pedido.UpdatesPending());
}

TEST_F(Pedix, TraceLinesAndGridHandlers) {
    std::vector<std::string> linhas;
    std::vector<bool> eventos;
    dm->OnLogPedido = [&](const std::string& m, const std::string& p) { linhas.push_back(m + " " + p); };
    dm->OnEventosGradeItem = [&](bool ligar) { eventos.push_back(ligar); };
    dm->AbreQueryPedido("001", "O", "00000012");
    // Disabled by the caller beforehand, to prove that loading the items puts the controls back as
    // it found them and does not simply enable them.
    dm->qr_Item.DisableControls();
    AbreItens("00000012");
    EXPECT_TRUE(dm->qr_Item.ControlsDisabled()); // left as the caller had them
    dm->qr_Item.EnableControls();
    // The numbers mark the start and end of each method. The detail's pair falls between those of
    // AbreQueryItens because it is called from there.
    EXPECT_EQ(linhas,
              (std::vector<std::string>{"AbreQueryPedido 1", "AbreQueryPedido 2", "AbreQueryItens 1",
                                        "AbreQueryDetalheItem 1", "AbreQueryDetalheItem 2", "AbreQueryItens 2"}));
    // The handlers are switched off once and on once for the whole load; opening the header sends
    // no event.
    EXPECT_EQ(eventos, (std::vector<bool>{false, true}));

    // the handlers come back after a failure too
    eventos.clear();
    // Without this table DefineFormatosItem throws. The error must reach the caller, but only
    // after the handlers and the controls have been restored.
    Exec("DROP TABLE KV_LAY CASCADE");
    EXPECT_ANY_THROW(dm->DefineFormatosItem());
    EXPECT_EQ(eventos, (std::vector<bool>{false, true}));
    EXPECT_FALSE(dm->qr_Item.ControlsDisabled());
}

} // namespace
