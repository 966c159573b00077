// The DAV document without a window: on a data module of its own over the private cluster, its header checks
// and its pricing answered by a recording screen.
#include "sales/dav/DocumentoPedix.h"

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TDateTime.h"
#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/dialogs/DadosAutorizacao.h"
#include "sales/foundation/FuncoesDiversas.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/foundation/KVUValidacaoEstoque.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/base/KVUKorvelException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using korvel::test::TTelaPedixRegistrada;

// The text goes through std::string so that the Variant is built from a string and not from a
// pointer. The argument must not be null, because a std::string cannot be built from a null
// pointer.
Variant T(const char* v) {
    return Variant(std::string(v));
}

// Base fixture: it points the connection of the global data module at a database of the test's
// own. The tests hand that same connection to the documents they build, so SQL run through
// dmGeral().Db and the document's datasets see the same rows.
class DocumentoPedix : public ::testing::Test {
protected:
    void SetUp() override {
        // dmGeral() outlives a single test, so whatever connection it still holds is dropped
        // before the provider is changed and the new database is opened.
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        // Runs last, since it needs the open connection. It fills the tables with the DAVs,
        // customers and products the tests name by number.
        korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_dav()");
    }
    // The test framework calls this before the members are destroyed, so the connection is closed
    // before db goes away.
    void TearDown() override { dmGeral().Db.Close(); }

    korvel::test::PgTestDatabase db;
};

// Table-driven: a complete header is written first, the case's few values are laid over it, and
// one of the two checks runs. The message, the pages shown and the fields focused are then
// compared with the case.
TEST_F(DocumentoPedix, HeaderChecksRunOnTheDocumentsOwnDatasetsAndAnswerThroughItsScreen) {
    using P = TPaginaPedix;
    using C = TCampoPedix;
    using Regra = void (TDocumentoPedix::*)();
    // Member pointers let each row of the table name the check it is about, so both checks share
    // one loop.
    const Regra cabecalho = &TDocumentoPedix::ConfereCabecalhoPedido;
    const Regra obrigatorios = &TDocumentoPedix::ConfereCamposObrigatoriosPedido;
    // The baseline both checks accept, as the first two cases prove. A case therefore changes just
    // the values its refusal depends on, and a refusal can be put down to them.
    const TValores completo = {
        {"TOTITE", Variant(100.0)},    {"FILCLI", T("001")},          {"CODCLI", T("000100")},
        {"CLI_SIGNAT", Variant(1)},    {"VLRDES_DESC", Variant(0.0)}, {"VLRDES_ACRE", Variant(0.0)},
        {"TAXDES_DESC", Variant(0.0)}, {"TAXDES_ACRE", Variant(0.0)}, {"DATENT", Variant(Date())},
        {"FILCODPLA", T("001001")},    {"DATPRI", Variant(Date())},   {"VLRTOT", Variant(100.0)},
    };
    // Recusa has three meanings: nullptr expects no exception, an empty text expects an exception
    // that carries no message, and any other text must match the message exactly. Paginas and
    // Campos list, in order, what the screen was told to show and focus.
    struct Caso {
        const char* Proposito;
        TValores Valores;
        Regra Confere;
        const char* Recusa; // nullptr: accepted
        std::vector<P> Paginas;
        std::vector<C> Campos;
    } const casos[] = {
        {"a complete header passes the first checks", {}, cabecalho, nullptr, {}, {}},
        {"and the second", {}, obrigatorios, nullptr, {}, {}},
        {"without items the save stops without a message", {{"TOTITE", Variant(0.0)}}, cabecalho, "", {}, {}},
        {"the customer is required on the data page",
         {{"CODCLI", Variant::Null()}},
         cabecalho,
         "Preencha os dados do cliente.",
         {P::Dados},
         {C::Cliente}},
        {"a deactivated customer",
         {{"CLI_SIGNAT", Variant(-1)}},
         cabecalho,
         "O cliente está desativado.",
         {P::Dados},
         {}},
        {"discount and surcharge together",
         {{"VLRDES_DESC", Variant(5.0)}, {"VLRDES_ACRE", Variant(3.0)}},
         cabecalho,
         "Não é possível informar Desconto e Acréscimo ao mesmo tempo.",
         {P::Dados},
         {}},
        {"the delivery date, on the items page",
         {{"DATENT", Variant::Null()}},
         obrigatorios,
         "A data de entrega não foi informada",
         {P::Itens},
         {C::Entrega}},
        {"the plan", {{"FILCODPLA", Variant::Null()}}, obrigatorios, "O plano não foi informado", {}, {C::Plano}},
        {"9999 installments are the most", {{"QTDPAR", Variant(9999)}}, obrigatorios, nullptr, {}, {}},
        {"one more is refused",
         {{"QTDPAR", Variant(10000)}},
         obrigatorios,
         "Número de parcelas não suportado pelo sistema",
         {},
         {}},
    };
    for (const Caso& c : casos) {
        // Names the case in a failure's output, since all cases fail on the same lines.
        SCOPED_TRACE(c.Proposito);
        // A new screen and a new document for each case: the recorded pages and fields start
        // empty, and header values changed by the case before are gone.
        TTelaPedixRegistrada tela;
        TDocumentoPedix doc(tela, dmGeral().Db);
        // The document must hold a data module of its own. If it shared the global one, the values
        // written below would land in the window's datasets, and the test would no longer prove
        // that the document works alone.
        ASSERT_NE(&doc.Dados(), &dmPedix());
        doc.Dados().AbreQueryPedido("001", "O", "00000012");
        TDataSet& cab = doc.Dados().qr_Pedido;
        // The header row has to exist, since the values below are written into the current row.
        ASSERT_FALSE(cab.IsEmpty());
        // The order matters: the second call overwrites the first. For the missing customer,
        // CODCLI is first "000100" and then null, while the rest of the header stays complete.
        DefineValores(cab, completo);
        DefineValores(cab, c.Valores);
        if (c.Recusa) {
            try {
                (doc.*c.Confere)();
                // ADD_FAILURE records the failure without throwing, so the handler below is not
                // entered and the page and field comparisons still run.
                ADD_FAILURE() << "accepted";
            } catch (const TKorvelException& e) {
                EXPECT_EQ(std::string(e.what()), c.Recusa);
            }
        } else
            EXPECT_NO_THROW((doc.*c.Confere)());
        // Compared for accepted cases too. Their lists are empty, so a check that passes must not
        // have moved the page or the cursor.
        EXPECT_EQ(tela.Paginas, c.Paginas);
        EXPECT_EQ(tela.Campos, c.Campos);
    }
}

// A series of kind C takes items of kind C or A but not F, and one of kind F takes F items. The
// kind A series also takes C and F items mixed. An unknown series passes only while no item has a
// kind.
TEST_F(DocumentoPedix, TheSeriesFitsTheDocumentKindsOfTheItems) {
    // The items of DAV 00000012 are of products 000010, 000020 and 000030; one series per kind.
    korvel::test::Exec(dmGeral().Db,
                       "INSERT INTO td_ser (codser, desser, serati, serord, serdoc) VALUES"
                       " ('SA', 'A', 'T', 'T', 'A'), ('SC', 'C', 'T', 'T', 'C'), ('SF', 'F', 'T', 'T', 'F')");
    // A null type stands for a product without a document kind. The pair "C" and "F" with "SC" is
    // refused because of the F item alone, while the same items with "SA" pass.
    struct Caso {
        const char *Tipo10, *Tipo20, *Tipo30;
        const char* Serie;
        bool Permite;
    } const casos[] = {
        {"C", nullptr, nullptr, "SA", true},  {"C", nullptr, nullptr, "SC", true},
        {"C", nullptr, nullptr, "SF", false}, {"C", nullptr, "F", "SA", true},
        {"C", nullptr, "F", "SC", false},     {nullptr, nullptr, "F", "SF", true},
        {nullptr, nullptr, "F", "SC", false}, {nullptr, "A", nullptr, "SC", true},
        {nullptr, "A", nullptr, "XX", false}, {nullptr, nullptr, nullptr, "XX", true},
    };
    for (const Caso& c : casos) {
        // Builds the SQL literal: "C" becomes 'C' with its quotes, and a null pointer becomes the
        // bare word NULL. The same text labels the case in a failure.
        const auto tipo = [](const char* t) { return t ? std::string("'") + t + "'" : std::string("NULL"); };
        SCOPED_TRACE(tipo(c.Tipo10) + " " + tipo(c.Tipo20) + " " + tipo(c.Tipo30) + " " + c.Serie);
        // The statement has no WHERE and the CASE no ELSE, so every product other than the three
        // gets NULL. The kinds set by the case before are overwritten as well, and only this
        // case's kinds count.
        korvel::test::Exec(dmGeral().Db, "UPDATE kv_pro SET tipdoc = CASE codmat WHEN '000010' THEN " + tipo(c.Tipo10) +
                                             " WHEN '000020' THEN " + tipo(c.Tipo20) + " WHEN '000030' THEN " +
                                             tipo(c.Tipo30) + " END");
        TTelaPedixRegistrada tela;
        TDocumentoPedix doc(tela, dmGeral().Db);
        TdmPedix& dm = doc.Dados();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
        // Opened before the question is put, so that the chosen series can be looked up in the
        // list with the three rows inserted above.
        dm.qu_Serie.Open();
        DefineValores(dm.qr_Pedido, {{"CODSER", T(c.Serie)}});
        EXPECT_EQ(doc.PermiteSerie(), c.Permite);
        // The answer is the return value alone: asking whether a series fits must not change the
        // page, move the cursor or depend on the window.
        EXPECT_TRUE(tela.Paginas.empty() && tela.Campos.empty());
    }
}

// The pricing rows of the demo: a quota promotion of 10 on the putty (100, promoted 80) and the roller (50).
class DocumentoPedixPrecos : public DocumentoPedix {
protected:
    void SetUp() override {
        // The base goes first: the two loads below run over the connection it opens, and add to
        // the demo rows it has put in.
        DocumentoPedix::SetUp();
        for (const char* carga : {"carrega_demo_planos", "carrega_demo_precos"})
            korvel::test::Exec(dmGeral().Db, std::string("SELECT ") + carga + "()");
        // The branch and the price table in use come from the session and the station's
        // configuration, not from the document, so they are fixed here: table 1 of branch 001.
        Sessao().FilialAtual = "001";
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
    }

    // A member, so it is built before SetUp writes the session and configuration values and is
    // destroyed after TearDown.
    korvel::test::TAmbienteShell ambiente;
};

// The same pricing call is made for three items and quantities. The results are read from the item
// row of the document, and the screen double shows what was told and how often the agreement was
// looked up.
TEST_F(DocumentoPedixPrecos, AnItemIsPricedOnTheDocumentAloneAndItsScreenIsToldAndAsked) {
    const std::string aviso = "Lote informado está em promoção. Será utilizado o preço promocional.";
    // Valor is the list price handed in and Vlrite the unit price expected in the row. The quota
    // of 10 separates the first two cases: a quantity of 2 fits and gives 80, while 12 does not
    // and stays at 100.
    struct Caso {
        const char* Proposito;
        int Numite;
        double Valor, Quantidade;
        double Vlrite;
        const char *Promoc, *Flgest;
        std::vector<std::string> Avisos;
        int BuscasAcordo;
    } const casos[] = {
        {"within its quota the putty takes its promotion, told of the lot's", 1, 100, 2, 80, "Q", "R", {aviso}, 0},
        {"beyond it the list price, and the agreement is looked up", 1, 100, 12, 100, "N", "A", {}, 1},
        {"the roller's promotion is another plan's", 3, 50, 1, 50, "N", "A", {}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Proposito);
        TTelaPedixRegistrada tela;
        TDocumentoPedix doc(tela, dmGeral().Db);
        TdmPedix& dm = doc.Dados();
        dm.AbreQueryPedido("001", "O", "00000030");
        dm.AbreQueryItens("001", "O", "00000030", "001", "1", "001", "IOR.NUMITE", false);
        TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
        DefineValores(cab, {{"EXPIROU", T("T")}});
        // The values below and the pricing itself work on the current row, so the test cannot go
        // on without the item.
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(c.Numite)));
        // The status starts as A in each case, so the R expected in the first case can only have
        // been put there by the pricing.
        DefineValores(itens, {{"QTDITE", Variant(c.Quantidade)}, {"FLGEST", T("A")}});
        // Reads the current row at the moment of the call. Used as arguments below, the texts are
        // taken before the pricing starts to change that row.
        const auto campo = [&itens](const char* f) { return itens.FieldByName(f).AsString(); };
        doc.AtualizaPreco(campo("FILMAT"), campo("CODMAT"), campo("CODCOR"), campo("CODTAM"), "001", "1",
                          TDocumentoPedix::Campo(cab, "FILPGT"), TDocumentoPedix::Campo(cab, "CODPGT"), "001", c.Valor,
                          campo("PROMOC"), "", "", 0, 0, true, "", "", false, c.Quantidade);
        EXPECT_DOUBLE_EQ(itens.FieldByName("VLRITE").AsFloat(), c.Vlrite);
        EXPECT_EQ(campo("PROMOC"), c.Promoc);
        EXPECT_EQ(campo("FLGEST"), c.Flgest);
        // the calculated fields of the document's own row
        EXPECT_DOUBLE_EQ(itens.FieldByName("VLRCUS").AsFloat(), c.Vlrite * c.Quantidade);
        // The notice comes only with the promotion taken. The two cases left at the list price
        // expect no notice and one agreement lookup instead, so the two paths exclude each other
        // here.
        EXPECT_EQ(tela.Avisos, c.Avisos);
        EXPECT_EQ(tela.BuscasAcordo, c.BuscasAcordo);
    }
}

// The table the box shows, as the document holds it, becomes the DAV's and the workstation's.
TEST_F(DocumentoPedixPrecos, TheTableChangeReadsTheDocumentsDescriptionOfTheBox) {
    TTelaPedixRegistrada tela;
    TDocumentoPedix doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    // The branch parameter must be set before the query is opened, as the list of price tables is
    // read for that branch.
    dm.qr_TabPre.ParamByName("CODFIL").SetAsString("001");
    dm.qr_TabPre.Open();
    dm.AbreQueryPedido("001", "O", "00000030");
    // Stands for the text a window would show in its box. The document has to find the table by
    // this description, here the one with code 4.
    doc.Precos.DescricaoTabelaMostrada = "Obras";
    doc.DoAlteraTabela(true);
    EXPECT_EQ(TDocumentoPedix::Campo(dm.qr_Pedido, "CODPRE"), "4");
    EXPECT_EQ(ConfigTexto("Preco", "CodigoPreco"), "4");
    // The code in force before the change is kept beside the new one: the DAV and the
    // configuration say 4, this still says 1.
    EXPECT_EQ(doc.Precos.CodigoPrecoAnterior, "1");
    EXPECT_TRUE(doc.Precos.TabelaAlterada);
    // the table asks for the DAV's total quantity
    EXPECT_TRUE(doc.Precos.ExigeQuantidadeTela);
    // No table is sent back to the screen when the description is found, since the box already
    // shows it.
    EXPECT_TRUE(tela.Tabelas.empty());

    // A description no table has leaves the box without a table.
    doc.Precos.DescricaoTabelaMostrada = "Atacado";
    // The list was empty up to here, so the single empty entry expected below comes from this
    // second call.
    doc.DoAlteraTabela(true);
    EXPECT_EQ(tela.Tabelas, std::vector<std::string>{""});
}

// The plan recalculation on a document alone, as the window's does it: the DAV's plan (four instalments, 25% down,
// the first in 30 days) over one open item of 1000, the promoted totals left as the items give them.
TEST_F(DocumentoPedixPrecos, ThePlanIsCalculatedOnTheDocumentAlone) {
    // Derives from the real document and replaces one virtual method, so the plan calculation
    // under test stays the real one. The inherited constructors let it be built like its base.
    struct TDocumentoPlano : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        // An empty body leaves the two totals passed by reference as the caller set them, which
        // takes the promotion's own totals out of the numbers below.
        void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
    };
    TTelaPedixRegistrada tela;
    TDocumentoPlano doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Open();
    TDbDataSet& parcelas = dm.qr_Parcelas;
    // The installments are found by the DAV's own key, copied from the header. The header must
    // therefore be open before this loop, and the loop must come before the query is opened.
    for (const char* chave : {"CODFIL", "TIPPED", "NUMPED"})
        parcelas.ParamByName(chave).SetAsString(TDocumentoPedix::Campo(dm.qr_Pedido, chave));
    parcelas.Open();
    doc.FormataCamposParcelas();
    TDataSet& h = dm.qr_Pedido;
    // Sets every amount that could change the base of the plan to zero, so that the plan works on
    // the item total alone. The plan's ideal values are typed in here: 30 days, 4 installments, 25
    // percent down, no discount or interest.
    DefineValores(h, {{"VLRSAD", Variant(0.0)},
                      {"VLRFRE", Variant(0.0)},
                      {"FILCODPLA", T("001000010")},
                      {"FILPGT", T("001")},
                      {"CODPGT", T("000010")},
                      {"TOTSUB", Variant(0.0)},
                      {"TOTVLRIPIFRE", Variant(0.0)},
                      {"VLRDES", Variant(0.0)},
                      {"PLA_PRAIDE", Variant(30)},
                      {"PLA_PARIDE", Variant(4)},
                      {"PLA_PRIIDE", Variant(25)},
                      {"PLA_DE1IDE", Variant(0.0)},
                      {"PLA_JURTOT", Variant(0.0)},
                      {"PLA_ENTVLR", T("F")},
                      {"PLA_FLGESP", T("F")}});
    TDataSet& itens = dm.qr_Item;
    // All rows get quantity 1 and value 1000, but just item 1 is open and the rest are marked C.
    // The expected total of 1000 thus also shows that cancelled items are left out.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        DefineValores(itens, {{"FLGEST", T(itens.FieldByName("NUMITE").AsInteger() == 1 ? "A" : "C")},
                              {"QTDITE", Variant(1.0)},
                              {"VLRITE", Variant(1000.0)},
                              {"PROMOC", T("N")},
                              {"VLRSUB", Variant(0.0)},
                              {"VLRIPIFRE", Variant(0.0)}});
        // Each changed row is posted before the loop moves on, so that the calculation finds no
        // row still in edit.
        itens.Post();
    }

    // Both flags are raised by hand, as an edit of the DAV would leave them. The calculation
    // lowers the pending flag itself, which is checked right after the call.
    doc.FPlanoPendente = true;
    doc.Precos.FRecalcula = true;
    doc.CalculaPlano();
    EXPECT_FALSE(doc.FPlanoPendente);
    // three payments without an entry: the first, with the remainder, in the entry's place
    TDataSet& planos = dm.qr_Plano;
    // A second plan of the list, not the one the header uses: the calculation fills the PED_
    // columns of the list's rows too. Here 1000 in three payments gives 333.33 twice, and 1000 -
    // 666.66 = 333.34 for the first.
    ASSERT_TRUE(planos.Locate("FILCODPLA", T("001000011")));
    EXPECT_EQ(planos.FieldByName("PED_QTDPAR").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(planos.FieldByName("PED_VLRPAR").AsFloat(), 333.33);
    EXPECT_DOUBLE_EQ(planos.FieldByName("PED_VLRENT").AsFloat(), 333.34);
    // The header takes its plan's ideal values, and the installments are rebuilt from them: the entry on the first
    // due date, then three more.
    EXPECT_EQ(h.FieldByName("QTDPAR").AsInteger(), 3);
    // 25 percent of 1000 is the entry of 250. The remaining 750 over 3 installments is 250 again,
    // so all payments are equal although they are derived in two ways.
    EXPECT_DOUBLE_EQ(h.FieldByName("SINAL").AsFloat(), 250);
    EXPECT_DOUBLE_EQ(h.FieldByName("OLD_SINAL").AsFloat(), 250);
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRPAR").AsFloat(), 250);
    // A date is counted in days, so adding 30 gives the due date the plan's 30 days ask for.
    EXPECT_DOUBLE_EQ(h.FieldByName("DATPRI").AsDateTime(), Date() + 30);
    std::vector<std::string> numeros;
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
        // Trimmed so that padding in the stored number does not matter: only the digits and their
        // order are compared.
        numeros.push_back(Trim(parcelas.FieldByName("NUMPAR").AsString()));
        EXPECT_DOUBLE_EQ(parcelas.FieldByName("VLRPAR").AsFloat(), 250);
    }
    // Four rows although the header's QTDPAR says 3: the header counts the installments after the
    // entry, while the list holds the entry as its number 1.
    EXPECT_EQ(numeros, (std::vector<std::string>{"1", "2", "3", "4"}));
    // The loop left the dataset at its end, so it is moved back before the first due date is read.
    parcelas.First();
    EXPECT_DOUBLE_EQ(parcelas.FieldByName("DATVEN").AsDateTime(), Date() + 30);
    // The four payments of 250 add up to the item total, so nothing is lost between the plan and
    // the header.
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRTOTPAR").AsFloat(), 1000);
    EXPECT_DOUBLE_EQ(h.FieldByName("VLRTOT").AsFloat(), 1000);
    EXPECT_TRUE(tela.Avisos.empty());
}

// A new DAV's plan calculated on a document alone: the second due date defaulted after the first, and every
// installment dated a month after the one before, as on the window.
TEST_F(DocumentoPedixPrecos, ThePlanCalculationDatesTheInstallmentsOfANewDavOnTheDocumentAlone) {
    // The same replacement as in the test before: the promotion totals stay as passed in, and
    // everything else is the document's own.
    struct TDocumentoPlano : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        void TotaisProdutoPromocao(const std::string&, const std::string&, double&, double&, bool) override {}
    };
    TTelaPedixRegistrada tela;
    TDocumentoPlano doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Open();
    TDbDataSet& parcelas = dm.qr_Parcelas;
    for (const char* chave : {"CODFIL", "TIPPED", "NUMPED"})
        parcelas.ParamByName(chave).SetAsString(TDocumentoPedix::Campo(dm.qr_Pedido, chave));
    parcelas.Open();
    doc.FormataCamposParcelas();
    TDataSet& h = dm.qr_Pedido;
    // Both plans run on one document, one after the other. What the first pass leaves behind has
    // to be cleared at the top of the second, which the header values and the deletion below do.
    for (const char* plano : {"001000011", "001000013"}) {
        SCOPED_TRACE(plano);
        // The second plan has an entry besides its 3 installments, so it must give 4 rows where
        // the first gives 3.
        const bool entrada = std::string(plano) == "001000013";
        // The two due dates and the installment count are set to null, as in a DAV just begun. The
        // calculation has to supply them, and dates left by the plan before cannot be taken for
        // typed ones.
        DefineValores(h, {{"FILCODPLA", T(plano)},
                          {"QTDPAR", Variant::Null()},
                          {"DATPRI", Variant::Null()},
                          {"DATSEG", Variant::Null()},
                          {"PLA_PRAIDE", Variant(30)},
                          {"PLA_PARIDE", Variant(3)},
                          {"PLA_PRIIDE", Variant(entrada ? -1.0 : 0.0)},
                          {"PLA_DE1IDE", Variant(0.0)},
                          {"PLA_JURTOT", Variant(0.0)},
                          {"VLRFRE", Variant(0.0)},
                          {"VLRSAD", Variant(0.0)}});
        // Removes the installments of the plan before, so that the rows counted below are those of
        // this pass.
        doc.ApagaParcelas();
        doc.Precos.FRecalcula = true;
        doc.FPlanoPendente = true;
        doc.CalculaPlano();
        const TDateTime primeira = Date() + 30;
        // With no first date given, it falls 30 days from today, the plan's PLA_PRAIDE.
        EXPECT_EQ(h.FieldByName("DATPRI").AsDateTime(), primeira);
        // The second due date was null too. It is one month after the first, not another 30 days,
        // so the two rules can give different days.
        EXPECT_EQ(h.FieldByName("DATSEG").AsDateTime(), IncrementaMes(primeira));
        // The screen is told that the second due date now has a value, so a window can bring its
        // field up to date.
        EXPECT_TRUE(tela.SegundoVencimento);
        std::vector<TDateTime> vencimentos, esperados;
        double soma = 0;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            vencimentos.push_back(parcelas.FieldByName("DATVEN").AsDateTime());
            soma += parcelas.FieldByName("VLRPAR").AsFloat();
            // The day count of an installment is measured from today. Even the first is 30 days
            // away, so no row may hold zero.
            EXPECT_GT(parcelas.FieldByName("DIAS").AsInteger(), 0);
        }
        esperados.push_back(primeira);
        // Each expected date is one month after the date before it, and not a number of months
        // added to the first. The two can differ near the end of a month, so the test builds its
        // list by the same chain as the document.
        for (TDateTime d = IncrementaMes(primeira); esperados.size() < (entrada ? 4u : 3u); d = IncrementaMes(d))
            esperados.push_back(d);
        EXPECT_EQ(vencimentos, esperados);
        // The shares are rounded to cents, and their sum may carry a binary rounding error, so it
        // is compared to within half a cent.
        EXPECT_NEAR(soma, h.FieldByName("VLRTOT").AsFloat(), 0.005);
    }
}

// The header's plan brought up to date from its row of the plan list on a document alone: copied and shown, or an
// expired plan refused (the screen answers No) and the plan before it put back.
TEST_F(DocumentoPedixPrecos, TheHeadersPlanIsTakenFromThePlanListOnTheDocumentAlone) {
    // The module the station runs as is set explicitly, so the plan's update does not depend on
    // what the configuration held before.
    DefineConfig("Config", "Modulo", std::string("O"));
    // The two passes differ only in the plan's last day: ten days ahead or yesterday. Each builds
    // its own document and list, so the dates of the first pass do not reach the second.
    for (const bool expirado : {false, true}) {
        SCOPED_TRACE(expirado ? "expired" : "in force");
        TTelaPedixRegistrada tela;
        TDocumentoPedix doc(tela, dmGeral().Db);
        TdmPedix& dm = doc.Dados();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.qr_Plano.Open();
        TDataSet &h = dm.qr_Pedido, &planos = dm.qr_Plano;
        ASSERT_TRUE(planos.Locate("FILCODPLA", T("001000011")));
        // The window of validity starts ten days back in both passes. It ends at today + 10 for
        // the plan in force and at today - 1 for the expired one.
        DefineValores(planos, {{"DATMIN", Variant(Date() - 10)}, {"DATMAX", Variant(Date() + (expirado ? -1 : 10))}});
        planos.Post();
        // FILCODPLA is the plan just chosen and OLD_FILCODPLA the one to fall back on. The
        // calculation marks are emptied so that the chosen plan does not pass for one already
        // worked out.
        DefineValores(h, {{"FILCODPLA", T("001000011")},
                          {"OLD_FILCODPLA", T("001000010")},
                          {"PLA_CODIGO_CALC", T("")},
                          {"PLA_TOTITE_CALC", Variant(0.0)}});
        // The result tells whether the chosen plan was taken: true for the plan in force, false
        // when the question about the expired one was answered No.
        EXPECT_EQ(doc.AtualizaPlano(true), !expirado);
        if (expirado) {
            // The recording screen marks a question with a leading "? ", which sets it apart from
            // a plain notice.
            EXPECT_EQ(tela.Avisos, std::vector<std::string>{"? Este plano expirou, Continuar?"});
            EXPECT_EQ(TDocumentoPedix::Campo(h, "FILCODPLA"), "001000010");
            // The screen gets the restored plan, so that a box showing the refused plan goes back
            // with the header.
            EXPECT_EQ(tela.Planos, std::vector<std::string>{"001000010"});
        } else {
            EXPECT_TRUE(tela.Avisos.empty());
            // The payment condition and the ideal number of installments are copied into the
            // header from the plan's row, which later calculations then read there.
            EXPECT_EQ(TDocumentoPedix::Campo(h, "CODPGT"), TDocumentoPedix::Campo(planos, "CODPGT"));
            EXPECT_EQ(h.FieldByName("PLA_PARIDE").AsInteger(), planos.FieldByName("PARIDE").AsInteger());
            // Once taken, the plan becomes the one a later refusal would fall back on, which is
            // the use the other branch shows for this field.
            EXPECT_EQ(TDocumentoPedix::Campo(h, "OLD_FILCODPLA"), "001000011");
            EXPECT_EQ(tela.Planos, std::vector<std::string>{"001000011"});
        }
    }
}

// The pre-save checks on a document alone: a refusal's page, field and message, a question of the checks, all
// through its screen.
class DocumentoPedixVerificacoes : public DocumentoPedix {
protected:
    // Built before the base's SetUp runs, as in the pricing fixture, so it is in place before any
    // document reads the session.
    korvel::test::TAmbienteShell ambiente;
};

// CheckPedido runs the whole series of checks, so each case needs a header that passes everything
// before its own subject. After the cases, a header without such a fault shows that the series
// goes on to the items.
TEST_F(DocumentoPedixVerificacoes, ARefusedCheckTellsItsMessageAndFocusesItsFieldThroughTheScreen) {
    using P = TPaginaPedix;
    using C = TCampoPedix;
    // More is needed here than for the header checks alone: the delivery type, the three addresses
    // and their status values must be present, or an address check would stop the run before the
    // plate is looked at.
    const TValores cabecalho = {
        {"TOTITE", Variant(100.0)},
        {"FILCLI", T("001")},
        {"CODCLI", T("000100")},
        {"CLI_SIGNAT", Variant(1)},
        {"VLRDES_DESC", Variant(0.0)},
        {"VLRDES_ACRE", Variant(0.0)},
        {"TAXDES_DESC", Variant(0.0)},
        {"TAXDES_ACRE", Variant(0.0)},
        {"DATENT", Variant(Date())},
        {"FILCODPLA", T("001001")},
        {"DATPRI", Variant(Date())},
        {"VLRTOT", Variant(100.0)},
        {"TIPENT", T("1")},
        {"ENDENT", T("0011")},
        {"ENDCOB", T("0011")},
        {"ENDFAT", T("0011")},
        {"EENT_SIGNAT", Variant(2)},
        {"ECOB_SIGNAT", Variant(2)},
        {"EFAT_SIGNAT", Variant(2)},
        {"PLACAT", Variant::Null()},
    };
    // The plate rules come from the configuration and not from the header, so each case carries
    // its two settings and the plate typed. Avisos also receives the questions put to the screen.
    struct Caso {
        const char* Proposito;
        TValores Valores;
        const char *UsaPlaca, *VinculoPlaca, *Placa;
        const char* Recusa;
        std::vector<P> Paginas;
        std::vector<C> Campos;
        std::vector<std::string> Avisos;
    } const casos[] = {
        {"the destination address is required and its box takes the cursor",
         {{"ENDENT", Variant::Null()}},
         "F",
         "T",
         "",
         "O endereço de destino não foi informado.",
         {},
         {C::EnderecoDestino},
         {}},
        {"the vehicle plate is required on its tab of the data page",
         {},
         "O",
         "T",
         "",
         "Informe a placa do veículo",
         {P::Dados, P::Veiculo},
         {C::Placas},
         {}},
        {"a plate not registered is asked about, and the answer No stops without a message",
         {},
         "T",
         "F",
         "ZZZ9999",
         "",
         {},
         {},
         {"? Placa não cadastrada. Continuar mesmo assim?"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Proposito);
        // Written before the document is built, because the document reads the settings when its
        // configuration dataset is opened.
        korvel::test::Exec(dmGeral().Db, std::string("UPDATE kv_cfg SET usa_placa_orcamento = '") + c.UsaPlaca +
                                             "', vinculo_placa_orcamento = '" + c.VinculoPlaca + "'");
        TTelaPedixRegistrada tela;
        TDocumentoPedix doc(tela, dmGeral().Db);
        TdmPedix& dm = doc.Dados();
        dm.qr_CFG.Open();
        dm.AbreQueryPedido("001", "O", "00000012");
        dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
        // Set by hand what the window would have set on opening a DAV for editing: the document is
        // editable, its branch is known and the typed plate is handed over.
        doc.Editavel = true;
        doc.FilialPedido = "001";
        doc.PlacaDigitada = c.Placa;
        DefineValores(dm.qr_Pedido, cabecalho);
        DefineValores(dm.qr_Pedido, c.Valores);
        try {
            // Every case of this table ends in an exception. A refusal carries its text, while the
            // answer No to the plate question stops the run with an empty one, since the user has
            // just been asked.
            doc.CheckPedido();
            ADD_FAILURE() << "accepted";
        } catch (const TKorvelException& e) {
            EXPECT_EQ(std::string(e.what()), c.Recusa);
        }
        // For the plate the order counts: the data page is shown first and then the vehicle tab
        // inside it, before the cursor goes to the plate.
        EXPECT_EQ(tela.Paginas, c.Paginas);
        EXPECT_EQ(tela.Campos, c.Campos);
        EXPECT_EQ(tela.Avisos, c.Avisos);
    }

    // A header that passes those checks runs on into the items, whose reservation branch is the document's: the
    // demo DAV's first item holds a total that is not its quantity times its value.
    korvel::test::Exec(dmGeral().Db, "UPDATE kv_cfg SET usa_placa_orcamento = 'F'");
    TTelaPedixRegistrada tela;
    TDocumentoPedix doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.qr_CFG.Open();
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    doc.Editavel = true;
    doc.FilialPedido = "001";
    // The complete header is used without overrides, and the plate is switched off above, so
    // neither an address nor the plate can stop this run.
    DefineValores(dm.qr_Pedido, cabecalho);
    try {
        doc.CheckPedido();
        ADD_FAILURE() << "accepted";
    } catch (const TKorvelException& e) {
        // The item check compares the stored total with quantity times value and names the product
        // by its reference and description, here with the padding the message is built with.
        EXPECT_STREQ(e.what(), "O valor total do item não confere para o produto RL23    (Rolo de Lã )");
    }
    // The refusal leads to the items page but focuses no header field and asks nothing, since the
    // fault lies in an item row.
    EXPECT_EQ(tela.Paginas, std::vector<P>{P::Itens});
    EXPECT_TRUE(tela.Campos.empty() && tela.Avisos.empty());
}

// The stock validation on a document alone, over the demo stock: ESM-VM holds 6 at branch 001, location 0, and 2
// in the deposit (location 1); lot 901 of CPL-50 holds 12.
class DocumentoPedixEstoque : public ::testing::Test {
protected:
    // Built apart from the other fixture because its database comes from a different template and
    // its demo data is the stock set. The steps keep the same order: dialect, close, provider,
    // open, load.
    void SetUp() override {
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        Exec("SELECT carrega_demo_dav_estoque()");
        // Fixes the balance of location 0 at 6 with nothing reserved, so that the shortages
        // expected later can be worked out from the numbers in this method.
        Exec("UPDATE KV_SAL SET QTDEST = 6, RESERV = 0 WHERE CODFIL = '001' AND CODMAT = '000700' AND CODCOR = 'VM'");
        // The same product and branch at location 1, with 2 in stock. Only CODMUL separates the
        // two balances, so a validation that ignored the location would add them up to 8.
        Exec("INSERT INTO KV_SAL (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, CODMUL, QTDEST, RESERV)"
             " VALUES ('001', '001', '000700', 'VM', 'UN', 1, 2, 0)");
        // An empty DAV of its own, whose items are added by the tests. With no rows stored for it,
        // nothing but those items takes from the stock.
        Exec("INSERT INTO KV_ORC (CODFIL, TIPPED, NUMPED, FILCLI, CODCLI, FLGEST, VLRTOT, VLRFRE, VLRDES, FILPGT,"
             " CODPGT, TIPENT, FILVEN, CODVEN, FILUSU, CODUSU, FILPRE, CODPRE, SIGNAT)"
             " VALUES ('001', 'O', '00000440', '001', '000100', 'A', 0, 0, 0, '001', '000001', '1', '001', '000010',"
             " '001', '000011', '001', 1, 1)");
        // The session decides how stock is validated. The validation is switched on, the lot mode
        // starts at 0 and every permission is off, so no right of the user can let a shortage
        // through.
        TSessao& s = Sessao();
        s.FilialAtual = "001";
        s.VALIDA_ESTOQUE_PEDIX = true;
        s.VLDESTEXT = false;
        s.SEMESTLOTE = 0;
        s.Permissoes.assign(TSessao::QuantidadePermissoes, false);
        TDbDataSet& aut = Autorizacoes();
        // The rows are bound to the DAV by its key before they are opened. Requests queued by the
        // document are added to this set, and Pedidos reads them back from it.
        aut.SetConnection(&dmGeral().Db);
        aut.Close();
        aut.ParamByName("CODFIL").SetAsString("001");
        aut.ParamByName("TIPPED").SetAsString("O");
        aut.ParamByName("NUMPED").SetAsString("00000440");
        aut.Open();
    }
    // The connection is closed while the database and the authorisation rows still exist, as both
    // are members destroyed later.
    void TearDown() override { dmGeral().Db.Close(); }

    static void Exec(const std::string& sql) { korvel::test::Exec(dmGeral().Db, sql); }
    TDbDataSet& Autorizacoes() { return linhas.qrAUT; }
    // Kind and text of every request queued.
    std::vector<std::string> Pedidos() {
        // Joins kind and text with a blank, so that a request of kind 8 reads "8 Falta(m) ...".
        // Walking the rows moves the current row of the set, and the order returned is the order
        // they stand in.
        std::vector<std::string> p;
        TDataSet& aut = Autorizacoes();
        for (aut.First(); !aut.Eof(); aut.Next())
            p.push_back(aut.FieldByName("TIPAUT").AsString() + " " + aut.FieldByName("COMPLE").AsString());
        return p;
    }
    // An open item of ESM-VM (or the given cell) at branch 001, location 0, posted.
    static void Item(TDataSet& pItens, int pNumIte, double pQtd, const TValores& pOutros = {}) {
        // The defaults describe an ordinary open item that counts against the stock of branch 001,
        // location 0. NUMITE and ORDITE get the same number, and the quantity is written to both
        // of its fields.
        TValores v{{"CODFIL", T("001")},
                   {"TIPPED", T("O")},
                   {"NUMPED", T("00000440")},
                   {"NUMITE", Variant(pNumIte)},
                   {"ORDITE", Variant(pNumIte)},
                   {"FILMAT", T("001")},
                   {"CODMAT", T("000700")},
                   {"CODCOR", T("VM")},
                   {"CODTAM", T("UN")},
                   {"REFPRO", T("ESM-VM")},
                   {"DESCRI", T("Esmalte Sintético Vermelho")},
                   {"UNIVEND", T("UN")},
                   {"QTDITE", Variant(pQtd)},
                   {"AUX_QTDITE", Variant(pQtd)},
                   {"FLGEST", T("A")},
                   {"TIPENT", T("1")},
                   {"FILRES", T("001")},
                   {"CODMUL", Variant(0)},
                   {"VALEST", T("T")},
                   {"TIPPRO", T("0")}};
        // The caller's values replace the defaults of the same name or add new fields, so a test
        // states only what makes its item special.
        for (const auto& [campo, valor] : pOutros)
            v[campo] = valor;
        // The row is posted at once: the validation walks the whole dataset, and a row still being
        // inserted should not be pending when the next one is appended.
        pItens.Append();
        DefineValores(pItens, v);
        pItens.Post();
    }

    korvel::test::TAmbienteShell ambiente;
    // Declared before the authorisation rows, so that they are destroyed before the database is.
    korvel::test::PgTestDatabase db{DemoPedix()};
    // The authorisation's rows the requests are queued in.
    TDadosAutorizacao linhas{&dmGeral().Db};
};

// Each cell, reserve branch and location is a position of its own, named as the screen's reserve-branch box names
// the branch; its shortage is queued as a request. A lot short of stock in lot mode 3 is the refusal's text.
TEST_F(DocumentoPedixEstoque, TheStockIsValidatedOnTheDocumentAloneWithTheScreensBranchNames) {
    TTelaPedixRegistrada tela;
    // The only source of the branch names in the texts below. The document knows just the code in
    // FILRES, so "002" becomes "Loja Norte" through the screen.
    tela.FiliaisReserva = {{"001", "Loja Centro"}, {"002", "Loja Norte"}};
    // Hands the fixture's rows to the screen, so that the requests the document queues arrive
    // where Pedidos reads them.
    tela.Linhas = &linhas;
    TDocumentoPedix doc(tela, dmGeral().Db);
    doc.Editavel = true;
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000440");
    dm.AbreQueryItens("001", "O", "00000440", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& itens = dm.qr_Item;
    // 5 wanted from a stock of 6: enough, so this position must leave no request. It also shows
    // that the deposit's item is not added to it, since 5 + 5 would be short.
    Item(itens, 1, 5);
    // the deposit holds 2: 3 short there
    Item(itens, 2, 5, {{"CODMUL", Variant(1)}, {"DESMUL", T("Depósito")}});
    // a quote-only item never counts
    Item(itens, 3, 50, {{"TIPENT", T("7")}});
    // The same product reserved at another branch is a position of its own. Its shortage is 1.5,
    // written with a decimal comma.
    Item(itens, 30, 3.5, {{"FILRES", T("002")}});
    // Another colour, and a quantity large enough for the shortage to need a thousands separator:
    // 1234 appears as "1.234".
    Item(itens, 31, 1236.5, {{"CODCOR", T("BR")}, {"REFPRO", T("ESM-BR")}, {"DESCRI", T("Branco")}});
    TValidacaoEstoqueRetorno r;
    doc.ValidaEstoqueItens(TStringList(), TDocumentoPedix::veItens, r);
    // Invalid although the message is empty: a shortage that can be authorised is told by the
    // requests, not by the text. A caller has to look at both.
    EXPECT_FALSE(r.Valido);
    EXPECT_TRUE(r.Mensagem.empty());
    // Three requests for five items: item 1 has enough stock and item 3 is not counted. Kind,
    // quantity, product, branch and, if given, location make up the text.
    EXPECT_EQ(Pedidos(),
              (std::vector<std::string>{
                  "8 Falta(m) 3 UN para o produto ESM-VM    (Esmalte Sintético Vermelho ) na Filial: Loja Centro"
                  " no Estoque: Depósito",
                  "8 Falta(m) 1,5 UN para o produto ESM-VM    (Esmalte Sintético Vermelho ) na Filial: Loja Norte",
                  "8 Falta(m) 1.234 UN para o produto ESM-BR    (Branco ) na Filial: Loja Centro"}));

    // Drops the queued requests without writing them, so that the lot part starts from an empty
    // set.
    Autorizacoes().CancelUpdates();
    // No Next is needed, as deleting the current row brings another one into its place. The loop
    // ends when the set is empty.
    for (itens.First(); !itens.IsEmpty();)
        itens.Delete();
    const TValores lote{{"CODMAT", T("000710")},     {"CODCOR", T("00")},      {"REFPRO", T("CPL-50")},
                        {"DESCRI", T("Cimento")},    {"NUMLOT", T("L2026-A")}, {"FILLOT", T("001")},
                        {"SEQLOT", T("       901")}, {"USALOT", T("T")}};
    // Each item fits into the lot's 12 on its own, but together they want 9 + 3.5 = 12.5. The
    // shortage of 0.5 appears only if the items of one lot are added up.
    Item(itens, 1, 9, lote);
    Item(itens, 2, 3.5, lote);
    // Changed after the first validation, which ran in mode 0. The mode is read from the session
    // when the lots are validated.
    Sessao().SEMESTLOTE = 3;
    // The same result object is passed again and now carries the lot's message.
    doc.ValidaEstoqueItens(TStringList(), TDocumentoPedix::veLotes, r);
    EXPECT_FALSE(r.Valido);
    EXPECT_EQ(r.Mensagem,
              "Falta(m) 0,5 UN para o Lote: L2026-A do produto CPL-50    (Cimento ) na Filial: Loja Centro\r\n");
    // In this mode the shortage is refused outright: it is in the message, and no request for an
    // authorisation is queued.
    EXPECT_TRUE(Pedidos().empty());
    EXPECT_TRUE(tela.Avisos.empty());
}

} // namespace

// The save's recalculation on a document alone: the minimum-quantity promotions, the item totals into the header,
// the plan asked for and the taxes; a headless save runs on into the pre-save checks, which refuse the demo DAV.
TEST_F(DocumentoPedix, TheSavesRecalculationRunsOnTheDocumentAlone) {
    // The plan calculation is replaced by a recorder, so the test sees when the chain asks for the
    // plan without the plan's own numbers reaching the header.
    struct TDocumentoPlano : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        std::vector<std::string> Planos;
        // Notes the pending flag at the moment of the call. "pendente" proves that the chain had
        // marked the plan for recalculation before it asked for it.
        void CalculaPlano() override { Planos.push_back(FPlanoPendente ? "pendente" : "em dia"); }
    };
    TTelaPedixRegistrada tela;
    TDocumentoPlano doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Open();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // Cleared so that the total found afterwards must come from the chain and not from what the
    // demo had stored.
    DefineValores(cab, {{"TOTITE", Variant(0.0)}});
    // Runs the steps tied to the save. The first function is called back for a step the chain
    // leaves to its caller, here the minimum-quantity promotions. The second answers each step's
    // condition: only the steps meant for after the suggestions are let through.
    doc.ExecutaCadeia(
        TGatilhoCalculo::GravaOrcamento, "GravaOrcamento",
        [&doc](TPassoCalculo) { doc.Aplica_PromocaoQuantidadeMinima(); },
        [](TCondicaoPasso pSe) { return pSe == TCondicaoPasso::AposSugestoes; });
    // Worked out again here from the items as the chain left them, promotions included. Each line
    // is rounded to cents before it is added, because rounding only the final sum could give
    // another cent.
    double total = 0, quantidade = 0;
    for (itens.First(); !itens.Eof(); itens.Next())
        if (itens.FieldByName("FLGEST").AsString() != "C") {
            total += ArredondaValor(itens.FieldByName("VLRITE").AsFloat() * itens.FieldByName("QTDITE").AsFloat(), 2);
            quantidade += itens.FieldByName("QTDITE").AsFloat();
        }
    // Keeps the comparison below from passing on zero against zero.
    EXPECT_GT(total, 0);
    EXPECT_NEAR(cab.FieldByName("TOTITE").AsFloat(), total, 0.005);
    EXPECT_DOUBLE_EQ(doc.TotalQuantidade, quantidade);
    EXPECT_EQ(doc.Planos, std::vector<std::string>{"pendente"});
    // The header holds no sale nature (a load's tax configuration): the taxes tell it through the document's screen.
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{"Informe a natureza de Venda Ao Consumidor no KVConfig."});

    // The double gives authorisation rows of its own: no dialog, no application object.
    TDocumentoPedix semTela(tela, dmGeral().Db);
    // Opened like the first document but from the database, so it does not see the values the
    // chain has just changed in the other one.
    semTela.Dados().AbreQueryPedido("001", "O", "00000012");
    semTela.Dados().AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    semTela.Dados().qr_Plano.Open();
    try {
        // The real save with the real plan calculation. It is expected to get through the
        // recalculation and stop at the pre-save checks, so nothing of this DAV is written.
        semTela.GravaPedido();
        ADD_FAILURE() << "saved without a screen";
    } catch (const std::exception& e) {
        // the pre-save checks run on the document too: the demo DAV has no billing address
        EXPECT_STREQ(e.what(), "O endereço de cobrança não foi informado.");
    }
}

// The DAV written while it is typed, on a document alone: its header and complete new items go to KV_ORC and KV_IOR,
// an incomplete item is told to the document's screen with its column and waits, a changed item is written again
// with its next version. The document is given no product suggestions.
TEST_F(DocumentoPedix, TheTypedDavIsWrittenOnTheDocumentAlone) {
    struct TDocumentoSemSugestoes : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        // Answering that no item has suggestions keeps the writing of the items from depending on
        // that data.
        bool ExisteSugestao(int) override { return false; }
    };
    // The written rows are read with SQL and not from the document's datasets, so a value that
    // never left memory cannot pass. "<nada>" is handed over as the text for a missing result.
    const auto texto = [](const std::string& pSql) { return korvel::test::Scalar(dmGeral().Db, pSql, "<nada>"); };
    // Puts the items into one text as number, value and version, sorted by number. "1:10.0000:0"
    // is item 1 at 10 in version 0, so one comparison covers what is there, what is missing and
    // how often it was written.
    const std::string itensGravados = "SELECT STRING_AGG(NUMITE || ':' || VLRITE || ':' || SIGNAT, ',' ORDER BY NUMITE)"
                                      " FROM KV_IOR WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000090'";
    // The number must be free, otherwise the rows found later could have been there before.
    ASSERT_EQ(texto("SELECT COUNT(*) FROM KV_ORC WHERE NUMPED = '00000090'"), "0");
    TTelaPedixRegistrada tela;
    TDocumentoSemSugestoes doc(tela, dmGeral().Db);
    doc.Editavel = true;
    TdmPedix& dm = doc.Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // Opened with an empty number, so that the dataset is ready for a new header to be appended
    // without loading a stored DAV.
    dm.AbreQueryPedido("001", "O", "");
    cab.Append();
    // DAV_GRAVAR marks the header as waiting to be written and INSERINDO as new. SIGNAT gets the
    // unusual value 7 to show that it is stored as it is.
    DefineValores(cab, {{"CODFIL", T("001")},
                        {"TIPPED", T("O")},
                        {"NUMPED", T("00000090")},
                        {"FILCLI", T("001")},
                        {"CODCLI", T("000100")},
                        {"FILUSU", T("001")},
                        {"CODUSU", T("000011")},
                        {"FLGEST", T("A")},
                        {"VLRTOT", Variant(30.0)},
                        {"SIGNAT", Variant(7)},
                        {"DAV_GRAVAR", T("T")},
                        {"INSERINDO", T("T")}});
    cab.Post();
    dm.AbreQueryItens("001", "O", "00000090", "001", "1", "001", "IOR.NUMITE", true);
    // The third value, 0.004, is not zero but is still refused as one. It makes item 3 incomplete,
    // while items 1 and 2 can go at once.
    for (const auto& [numite, vlrite] : {std::pair{1, 10.0}, std::pair{2, 20.0}, std::pair{3, 0.004}}) {
        itens.Append();
        DefineValores(itens, {{"CODFIL", T("001")},        {"TIPPED", T("O")},          {"NUMPED", T("00000090")},
                              {"NUMITE", Variant(numite)}, {"ORDITE", Variant(numite)}, {"FLGEST", T("A")},
                              {"PROMOC", T("N")},          {"FILMAT", T("001")},        {"CODMAT", T("000020")},
                              {"CODCOR", T("00")},         {"CODTAM", T("UN")},         {"FILRES", T("001")},
                              {"QTDITE", Variant(1.0)},    {"QTDENT", Variant(0.0)},    {"VLRITE", Variant(vlrite)},
                              {"VLRENT", Variant(vlrite)}, {"VLRPGT", Variant(vlrite)}, {"VLRCUS", Variant(vlrite)},
                              {"TAXDES", Variant(0.0)},    {"MONTAR", T("F")},          {"CODMUL", Variant(0)},
                              {"TIPENT", T("1")},          {"FLGENC", T("F")},          {"PROSUG", T("F")},
                              {"ITEM_INSERIR", T("T")},    {"ITEM_EXCLUIR", T("F")},    {"SIGNAT", Variant(0)}});
        itens.Post();
    }

    doc.GravaDavPreVenda("teste");
    // The writing handles its own transaction and must leave none open, even though one item was
    // held back.
    EXPECT_FALSE(dmGeral().Db.InTransaction());
    EXPECT_EQ(texto("SELECT FILCLI || CODCLI || '/' || FLGEST || '/' || SIGNAT FROM KV_ORC"
                    " WHERE CODFIL = '001' AND TIPPED = 'O' AND NUMPED = '00000090'"),
              "001000100/A/7");
    // Item 3 is absent: one incomplete item neither stops the others nor is written half finished.
    EXPECT_EQ(texto(itensGravados), "1:10.0000:0,2:20.0000:0");
    // Both marks are taken off after the header was written, so the next call neither inserts it
    // again nor writes it without a change.
    EXPECT_EQ(TDocumentoPedix::Campo(cab, "DAV_GRAVAR") + TDocumentoPedix::Campo(cab, "INSERINDO"), "FF");
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{"Valor unitário não pode ser zero.\r\n"});
    // The column comes with the notice, so that a window can put the cursor on the value that has
    // to be typed.
    EXPECT_EQ(tela.Colunas, std::vector<std::string>{"VLRITE"});

    // The changed item goes with its next version, the completed one is inserted; the header, not marked, stays.
    for (const auto& [numite, vlrite] : {std::pair{2, 21.5}, std::pair{3, 5.0}}) {
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(numite)));
        DefineValores(itens, {{"VLRITE", Variant(vlrite)}});
        itens.Post();
    }
    // The first call's notice is removed, so that the last check speaks about the second call
    // alone.
    tela.Avisos.clear();
    doc.GravaDavPreVenda("teste");
    // Item 1 was not touched and keeps version 0. Item 2 was stored before and goes from 0 to 1.
    // Item 3 is written for the first time and starts at 0.
    EXPECT_EQ(texto(itensGravados), "1:10.0000:0,2:21.5000:1,3:5.0000:0");
    // Still the first version: the items were written again without the header being touched.
    EXPECT_EQ(texto("SELECT SIGNAT FROM KV_ORC WHERE NUMPED = '00000090'"), "7");
    EXPECT_TRUE(tela.Avisos.empty());
}

// The additional services on a document alone: read again with the cancel button told, the warranty of 10 % of its
// item repriced from the item's value, the total into the header with its footer told and the plan asked for, and
// the services written inside the transaction.
TEST_F(DocumentoPedix, TheAdditionalServicesAreRepricedTotalledAndWrittenOnTheDocumentAlone) {
    // Counts the requests for a plan and does not calculate one, so the amounts in the header are
    // those of the services alone.
    struct TDocumentoPlano : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        int Planos = 0;
        void CalculaPlano() override { ++Planos; }
    };
    korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_dav_servicos()");
    // S1 is priced at 10 percent of item 1 and stored at 20, a value that will no longer fit. S2
    // has a fixed price of 100 on item 3 and must come through the repricing unchanged.
    korvel::test::Exec(
        dmGeral().Db,
        "INSERT INTO kv_sav (codfil, sequen, filped, numped, tipped, valsad, valsadori, persadori, periof,"
        " flgest, numite, codsad, filsad, seqsad, somtot, tipval, valida) VALUES"
        " ('001', 'S1', '001', '00000012', 'O', 20, NULL, 10, NULL, 'A', 1, 901, '001', '901', 'T', 2,"
        " 12), ('001', 'S2', '001', '00000012', 'O', 100, 100, NULL, 6.38, 'A', 3, 902, '001', '902',"
        " 'T', 3, 1)");
    TTelaPedixRegistrada tela;
    TDocumentoPlano doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item, &servicos = dm.qr_SrvAdicionais;
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    doc.AbreQueryServicosAdicionais();
    // Both rows must be there, since the totals below count on both.
    ASSERT_EQ(servicos.RecordCount(), 2);
    EXPECT_TRUE(tela.CancelaServico);
    // without the permission the value is not typed, the serial number is
    EXPECT_TRUE(servicos.FieldByName("VALSAD").ReadOnly());
    EXPECT_FALSE(servicos.FieldByName("NUMSER").ReadOnly());

    ASSERT_TRUE(itens.Locate("NUMITE", Variant(1)));
    // The base of the percentage is the item's VLRENT. With 250 there, the warranty has to move
    // from 20 to 25.
    DefineValores(itens, {{"VLRENT", Variant(250.0)}});
    itens.Post();
    // Set to zero so that the total in the header has to be worked out anew.
    DefineValores(cab, {{"VLRSAD", Variant(0.0)}});
    doc.RecalculaServicosAdicionais(true);
    // The repricing walks the services, so the row to be checked is looked up again.
    ASSERT_TRUE(servicos.Locate("SEQUEN", T("S1")));
    EXPECT_DOUBLE_EQ(servicos.FieldByName("VALSAD").AsFloat(), 25);
    // The commission follows the new price: 1.25 is 5 percent of 25, not of the old 20.
    EXPECT_DOUBLE_EQ(servicos.FieldByName("VLRCOM").AsFloat(), 1.25);
    // 25 for the warranty and 100 for the fixed service.
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRSAD").AsFloat(), 125);
    EXPECT_EQ(tela.RodapesServicos, 1);
    EXPECT_EQ(doc.Planos, 1);
    EXPECT_TRUE(doc.PedidoAlterado);

    // The caller opens and commits the transaction. The write of the services runs inside it, so
    // it can be kept or undone together with the rest of a save.
    dmGeral().Db.StartTransaction();
    doc.PersisteServicosAdicionais();
    dmGeral().Db.Commit();
    // Read from the table, so it covers what was really stored: the new price and commission of
    // S1, and S2 as it was, with a missing commission shown as 0.00.
    EXPECT_EQ(korvel::test::Scalar(dmGeral().Db,
                                   "SELECT STRING_AGG(TRIM(sequen) || ':' || CAST(valsad AS NUMERIC(12, 2)) || ':' ||"
                                   " CAST(NVL(vlrcom, 0) AS NUMERIC(12, 2)), ',' ORDER BY sequen) FROM kv_sav"
                                   " WHERE numped = '00000012'",
                                   "<nada>"),
              "S1:25.00:1.25,S2:100.00:0.00");
    // No change may stay pending after the write, or the next save would send it again. The rows
    // themselves remain loaded.
    EXPECT_FALSE(servicos.UpdatesPending());
    EXPECT_EQ(servicos.RecordCount(), 2);
}

// A kit item's detail rows on a document alone: one per component, their values apportioned over the components'
// prices in the table in use, then recomputed from the item's new quantity and value; the rows' taxes after each.
TEST_F(DocumentoPedix, AKitsDetailRowsAreMadeAndRecomputedOnTheDocumentAlone) {
    // The tax calculation is replaced by a recorder of the dataset it is given, which shows that
    // it is called for the detail rows and not for the items.
    struct TDocumentoDetalhes : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        std::vector<std::string> Impostos;
        void CalculaImpostos(TDataSet&, TDataSet& pItens, TDataSet&, bool) override { Impostos.push_back(pItens.Name); }
    };
    korvel::test::TAmbienteShell ambiente;
    // The user is set in the session because this fixture, unlike the pricing one, sets no session
    // values.
    Sessao().UsuarioFilial = "001";
    Sessao().UsuarioCodigo = "000011";
    DefineConfig("Preco", "FilialPreco", std::string("001"));
    DefineConfig("Preco", "CodigoPreco", std::string("1"));
    korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_dav_tintas()");
    // The kit itself, sold at 40 and marked K. It is inserted without detail rows, so those found
    // later were made by the document.
    korvel::test::Exec(dmGeral().Db,
                       "INSERT INTO KV_IOR (CODFIL, TIPPED, NUMPED, NUMITE, ORDITE, FILMAT, CODMAT, CODCOR, CODTAM,"
                       " QTDITE, VLRITE, VLRENT, VLRCUS, FLGEST, PROMOC, TIPENT, FILRES, CODMUL, TIPDET, SIGNAT) VALUES"
                       " ('001', 'O', '00000018', 2, 2, '001', '000150', '00', 'UN', 1, 40, 40, 40, 'A', 'N', '1',"
                       " '001', 0, 'K', 0)");
    TTelaPedixRegistrada tela;
    TDocumentoDetalhes doc(tela, dmGeral().Db);
    doc.FilialPedido = "001";
    // The table in use is given twice, in the configuration and in the document's own fields,
    // where a window would put the one it shows.
    doc.Precos.FilialPrecoTela = "001";
    doc.Precos.CodigoPrecoTela = "1";
    TdmPedix& dm = doc.Dados();
    TDataSet &itens = dm.qr_Item, &detalhes = dm.qr_IORXDET;
    dm.AbreQueryPedido("001", "O", "00000018");
    dm.AbreQueryItens("001", "O", "00000018", "001", "1", "001", "IOR.NUMITE", false);
    // The detail set has to be open with the items, since the document adds its rows there and the
    // test opens it nowhere itself.
    ASSERT_TRUE(detalhes.Active());
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    // Returns one column of all detail rows, followed by the sum of their VLRTOT as text. The last
    // entry is therefore the kit's total and not a further component.
    const auto coluna = [&detalhes](const char* pCampo) {
        std::vector<std::string> v;
        double soma = 0;
        for (detalhes.First(); !detalhes.Eof(); detalhes.Next()) {
            v.push_back(detalhes.FieldByName(pCampo).AsString());
            soma += detalhes.FieldByName("VLRTOT").AsFloat();
        }
        v.push_back(FloatToStr(ArredondaValor(soma, 2)));
        return v;
    };

    // Quantity and value of the kit come from the call and the item row. The components' own
    // prices only decide how the 40 is shared out, so the parts must add up to exactly 40.
    doc.IncluirDetalheItem("001", "00000018", "O", 2, "001", "000150", "00", "UN", "", "", "Kit Pintura", 0, 0, 0, 0,
                           40, 40);
    EXPECT_EQ(coluna("CODMAT"), (std::vector<std::string>{"000151", "000152", "000020", "40"}));
    // One kit takes 1, 2 and 1 of its components.
    EXPECT_EQ(coluna("QTDITE"), (std::vector<std::string>{"1", "2", "1", "40"}));
    EXPECT_EQ(doc.Impostos, std::vector<std::string>{"qr_IORXDET"});
    EXPECT_TRUE(tela.Avisos.empty());

    // Two kits for 70.00: twice each component, the rows' values over the new total.
    DefineValores(itens, {{"QTDITE", Variant(2.0)}, {"VLRCUS", Variant(70.0)}});
    // The item is posted first, as the change of the details is made for the item as it now
    // stands.
    itens.Post();
    doc.ModificaDetalheItem("001", "00000018", "O", 2, "001", "000150", "00", "UN", "", "", 0, 0, 0, 0, 70, 35);
    // Twice the quantities of one kit. The values are shared out again over 70, and the rounding
    // of the shares must not change their sum.
    EXPECT_EQ(coluna("QTDITE"), (std::vector<std::string>{"2", "4", "2", "70"}));
    EXPECT_EQ(doc.Impostos, (std::vector<std::string>{"qr_IORXDET", "qr_IORXDET"}));
    // A filter left on the detail set would hide rows from the next reader, so none may remain.
    EXPECT_FALSE(detalhes.Filtered());
    EXPECT_TRUE(tela.Avisos.empty());
}

// The freight by the vehicle's policy on a document alone, as the window computes it: 250 kg delivered on a vehicle
// of 100 kg a load make three loads of 100.00, told once per DAV, all on the one item delivered, then the freight
// field told and its exit run. A region policy without a band for
// the customer's region stops with the vehicle's box focused; without the delivery option nothing is calculated.
TEST_F(DocumentoPedix, TheFreightIsCalculatedOnTheDocumentAlone) {
    // The plan and the taxes are recorded: their own tests cover them.
    struct TDocumentoFrete : TDocumentoPedix {
        using TDocumentoPedix::TDocumentoPedix;
        std::vector<std::string> Chamadas;
        // Records only the order of the calls. As nothing here clears the pending flag, it can
        // still be seen after the freight's exit.
        void CalculaPlano() override { Chamadas.push_back("CalculaPlano"); }
        void CalculaImpostos(TDataSet&, TDataSet&, TDataSet&, bool) override { Chamadas.push_back("CalculaImpostos"); }
    };
    korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_frete()");
    TTelaPedixRegistrada tela;
    TDocumentoFrete doc(tela, dmGeral().Db);
    // Both options are needed: the freight feature itself and the delivery option, which is
    // switched off later to show its effect.
    doc.UsaFrete = doc.UsaEntrega = true;
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000012");
    dm.AbreQueryItens("001", "O", "00000012", "001", "1", "001", "IOR.NUMITE", false);
    dm.qr_Plano.Open();
    dm.qr_CFG.Open();
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    // The loops below address items 1 to 6 by number and would fail on a shorter DAV.
    ASSERT_EQ(itens.RecordCount(), 6);
    // 5 × 50 kg delivered and one item the customer carries; the others cancelled.
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(n)));
        // Item 1 weighs 5 x 50 = 250 kg. Item 2 would add 500 kg but is carried by the customer,
        // and the others are cancelled, so none of them may count. The old freight of 5 in every
        // row must be replaced.
        DefineValores(itens, {{"FLGEST", T(n <= 2 ? "A" : "C")},
                              {"TIPENT", T(n == 2 ? "0" : "1")},
                              {"TIPPRO", T("0")},
                              {"QTDITE", Variant(n == 1 ? 5.0 : 1.0)},
                              {"VLRITE", Variant(n == 1 ? 20.0 : 10.0)},
                              {"PESBRU", Variant(n == 1 ? 50.0 : 500.0)},
                              {"VLRFRE", Variant(5.0)},
                              {"VLRFREORI", Variant(5.0)},
                              {"ISEICM", Variant(0.0)},
                              {"SUBFRE", Variant(0.0)},
                              {"SUBTSF", Variant(0.0)},
                              {"DESFRE", Variant(0.0)}});
        itens.Post();
    }
    // Without an earlier freight, OLD_VLRFRE and VLRFRE_CALC are zero. The vehicle, its policy,
    // the 100 kg limit and the customer's region are set as the choice of a vehicle would leave
    // them.
    DefineValores(cab, {{"FLGEST", T("A")},
                        {"TIPENT", T("1")},
                        {"PLA_DE1MIN", Variant(-100.0)},
                        {"PLA_DE1MAX", Variant(100.0)},
                        {"PLA_PRIIDE", Variant(0.0)},
                        {"VLRDES", Variant(0.0)},
                        {"VLRFRE", Variant(0.0)},
                        {"OLD_VLRFRE", Variant(0.0)},
                        {"VLRFRE_CALC", Variant(0.0)},
                        {"CODVEI", Variant(3)},
                        {"CODFRE", Variant(3)},
                        {"PESMAX", Variant(100.0)},
                        {"EENT_REGIAO", Variant(1)}});
    // The header's totals have to match the items just changed before the freight is worked out
    // from them.
    doc.CalculeTotal();
    // Goes by item number, so the order of the rows does not matter. It uses EXPECT and not
    // ASSERT, because ASSERT returns without a value and cannot stand in a function that returns
    // one. It leaves the current row on item 6.
    const auto fretes = [&itens] {
        std::vector<double> v;
        for (int n = 1; n <= 6; ++n) {
            EXPECT_TRUE(itens.Locate("NUMITE", Variant(n)));
            v.push_back(itens.FieldByName("VLRFRE").AsFloat());
        }
        return v;
    };
    // Reads the stored header, which tells a freight written at once from one that is still only
    // in the dataset.
    const auto gravado = [] {
        return korvel::test::Scalar(dmGeral().Db,
                                    "SELECT vlrfre || '|' || emides FROM kv_orc WHERE numped = '00000012'");
    };
    const std::string limite = "Limite de peso para 3 carga(s) atingido. Será necessário outro pedido.",
                      parcelamento = "Frete incluído no parcelamento.";

    // The calculated freight and its exit: the plan, the installments, the header straight to the database.
    doc.CalculeFrete(true, false);
    // The order shows the two stages: the load limit is told while the freight is calculated, the
    // installment notice when the field is left.
    EXPECT_EQ(tela.Avisos, (std::vector<std::string>{limite, parcelamento}));
    // 250 kg at 100 kg a load needs three loads, the last one half full, and 3 x 100.00 gives the
    // 300.
    EXPECT_EQ(cab.FieldByName("QTDENT").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRFRE").AsFloat(), 300);
    EXPECT_DOUBLE_EQ(cab.FieldByName("OLD_VLRFRE").AsFloat(), 300);
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRFRE_CALC").AsFloat(), 300);
    EXPECT_EQ(TDocumentoPedix::Campo(cab, "EMIDES"), "T");
    // The whole amount falls to item 1 as the only one delivered. The 5 that the other rows held
    // has become 0.
    EXPECT_EQ(fretes(), (std::vector<double>{300, 0, 0, 0, 0, 0}));
    EXPECT_EQ(gravado(), "300.0000|T");
    // The plan comes before the taxes, and each is asked for once.
    EXPECT_EQ(doc.Chamadas, (std::vector<std::string>{"CalculaPlano", "CalculaImpostos"}));
    EXPECT_TRUE(doc.FPlanoPendente);
    EXPECT_EQ(tela.EdicoesFrete, 1);
    // Again without the exit: the warnings are not repeated.
    doc.Chamadas.clear();
    // The first argument decides whether the field's exit is run. Without it, neither the plan nor
    // the taxes are asked for.
    doc.CalculeFrete(false, false);
    EXPECT_EQ(tela.Avisos.size(), 2u);
    EXPECT_TRUE(doc.Chamadas.empty());

    // A vehicle with enough room, so the load limit plays no part, and a region its policy has no
    // band for.
    DefineValores(
        cab,
        {{"CODVEI", Variant(4)}, {"CODFRE", Variant(4)}, {"PESMAX", Variant(1000.0)}, {"EENT_REGIAO", Variant(2)}});
    doc.CalculeFrete(true, false);
    ASSERT_EQ(tela.Avisos.size(), 3u);
    EXPECT_NE(tela.Avisos[2].find("mas não foram encontradas faixas de frete para a região do cliente."),
              std::string::npos);
    EXPECT_EQ(tela.Campos, std::vector<TCampoPedix>{TCampoPedix::Veiculo});
    // The refusal leaves the chosen vehicle and the freight of 300 as they were, so the user can
    // correct the choice.
    EXPECT_EQ(TDocumentoPedix::Campo(cab, "CODVEI"), "4");
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRFRE").AsFloat(), 300);
    // Stopping at the missing band also skips the exit, although it was asked for: the freight did
    // not change, so plan and taxes stay valid.
    EXPECT_TRUE(doc.Chamadas.empty());

    doc.UsaEntrega = false;
    // The count is kept to show that the call below does not even tell the screen about the
    // freight field.
    const int edicoes = tela.EdicoesFrete;
    doc.CalculeFrete(true, false);
    EXPECT_EQ(tela.EdicoesFrete, edicoes);
    EXPECT_EQ(tela.Avisos.size(), 3u);

    // A typed freight left in its field: spread by value over the delivered items; a negative one goes back to
    // the last accepted one, and the notice is not shown again.
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(itens.Locate("NUMITE", Variant(n)));
        // Items 1 and 2 are now both delivered, worth 2 x 30 = 60 and 1 x 40 = 40. The shares of a
        // typed freight are therefore 60 and 40 percent.
        DefineValores(itens, {{"FLGEST", T(n <= 2 ? "A" : "C")},
                              {"TIPENT", T(n == 1 ? "1" : "2")},
                              {"QTDITE", Variant(n == 1 ? 2.0 : 1.0)},
                              {"VLRITE", Variant(n == 1 ? 30.0 : 40.0)},
                              {"PESBRU", Variant(1.0)},
                              {"VLRFRE", Variant(5.0)},
                              {"VLRFREORI", Variant(5.0)}});
        itens.Post();
    }
    // Without a vehicle and a policy there is no calculated freight, so what is typed into the
    // field stands.
    DefineValores(cab, {{"CODVEI", Variant::Null()},
                        {"CODFRE", Variant::Null()},
                        {"PESMAX", Variant(0.0)},
                        {"VLRFRE", Variant(0.0)},
                        {"OLD_VLRFRE", Variant(0.0)},
                        {"VLRFRE_CALC", Variant(0.0)}});
    doc.CalculeTotal();
    // Forgets which notices were already shown, so that the installment notice can appear once
    // more for this part.
    doc.LimpaAvisosFrete();
    tela.Avisos.clear();
    doc.Chamadas.clear();
    DefineValores(cab, {{"VLRFRE", Variant(40.0)}});
    // Runs the exit of the field as the window would after typing. It accepts the value, spreads
    // it, stores it and asks for the plan and the taxes.
    doc.SaiDoFrete(true);
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{parcelamento});
    EXPECT_EQ(gravado(), "40.0000|T");
    // The accepted 40 is now the value a later refusal returns to.
    EXPECT_DOUBLE_EQ(cab.FieldByName("OLD_VLRFRE").AsFloat(), 40);
    // 40 x 60 / 100 = 24 and 40 x 40 / 100 = 16. The cancelled items are set to 0.
    EXPECT_EQ(fretes(), (std::vector<double>{24, 16, 0, 0, 0, 0}));
    EXPECT_EQ(doc.Chamadas, (std::vector<std::string>{"CalculaPlano", "CalculaImpostos"}));
    tela.Avisos.clear();
    // Negative, so it is not accepted: the field goes back to the 40 held in OLD_VLRFRE.
    DefineValores(cab, {{"VLRFRE", Variant(-5.0)}});
    doc.SaiDoFrete(true);
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRFRE").AsFloat(), 40);
    // A valid new value after the refused one. The installment notice was already shown for this
    // DAV, so it stays silent.
    DefineValores(cab, {{"VLRFRE", Variant(60.0)}});
    doc.SaiDoFrete(true);
    EXPECT_TRUE(tela.Avisos.empty());

    // The consumer-sale customer carries no freight outside a quote: a typed one is told cleared.
    DefineConfig("Config", "FreteApenasOrcamento", false);
    // Only the customer and the value change. The refusal clears the amount to 0 and does not
    // bring back the last accepted 60, unlike the negative value before.
    DefineValores(cab, {{"FILCLI", T("001")}, {"CODCLI", T("000001")}, {"VLRFRE", Variant(50.0)}});
    doc.SaiDoFrete(true);
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRFRE").AsFloat(), 0);
    // The mark stored with the freight goes back to F together with the amount, having been T for
    // each stored freight above.
    EXPECT_EQ(TDocumentoPedix::Campo(cab, "EMIDES"), "F");
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{
                               "Não é permitido informar frete para cliente Venda ao Consumidor.\r\nO valor será "
                               "zerado."});
}
