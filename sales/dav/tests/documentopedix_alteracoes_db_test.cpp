// The items' field rules on a DAV document without a window, on a data module of its own over the private cluster
// with the demo pricing, answered by a recording screen.
#include "sales/dav/DocumentoPedix.h"

#include "platform/testsupport/PgTestConnection.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestSql.h"
#include "sales/dav/KVDPEDIX.h"
#include "sales/dav/tests/PedixTesteBanco.h"
#include "sales/dav/tests/TelaPedixRegistrada.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVUDialetoBanco.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"
#include "sales/shell/tests/AmbienteShell.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using korvel::test::TTelaPedixRegistrada;

// The write of the DAV typed so far recorded: the stored item that stands for a new one here would be refused as
// changed by another user.
struct TDocumentoItens : TDocumentoPedix {
    using TDocumentoPedix::TDocumentoPedix;
    std::vector<std::string> Chamadas;
    void GravaDavPreVenda(const std::string& pChamador) override {
        Chamadas.push_back("GravaDavPreVenda " + pChamador);
    }
};

class DocumentoPedixAlteracoes : public ::testing::Test {
protected:
    void SetUp() override {
        dmGeral().Db.Close();
        dmGeral().Db.SetProviderName("PostgreSQL");
        korvel::test::OpenTestConnection(dmGeral().Db, db);
        vendalo::SetTipoBancoSQL(vendalo::tbPostgreSQL);
        for (const char* carga : {"carrega_demo_dav", "carrega_demo_planos", "carrega_demo_precos"})
            korvel::test::Exec(dmGeral().Db, std::string("SELECT ") + carga + "()");
        Sessao().FilialAtual = "001";
        DefineConfig("Preco", "FilialPreco", std::string("001"));
        DefineConfig("Preco", "CodigoPreco", std::string("1"));
    }
    void TearDown() override { dmGeral().Db.Close(); }

    korvel::test::PgTestDatabase db;
    korvel::test::TAmbienteShell ambiente;
};

// The sandpaper of DAV 30 (10.00 in table 1) typed anew at a stale 9.00: its first quantity starts it, prices it
// from the table and sums it into the header; a unit value above the list price typed then, under a plan of
// minimum prices, is its rate over the list price, and the header follows.
TEST_F(DocumentoPedixAlteracoes, AQuantityThenAUnitValueRepriceTheItemAndItsTotals) {
    TTelaPedixRegistrada tela;
    tela.Menus = {"MenuAbreObservacaoItem"};
    TDocumentoItens doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.qr_CFG.Open();
    dm.AbreQueryPedido("001", "O", "00000030");
    dm.AbreQueryItens("001", "O", "00000030", "001", "1", "001", "IOR.NUMITE", false);
    doc.Editavel = true;
    doc.TipoEscolhido = "O";
    doc.FilialPedido = "001";
    doc.ItemSemQuantidade = "2";
    TDataSet &cab = dm.qr_Pedido, &itens = dm.qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    DefineValores(itens, {{"QTDITE", Variant(0.0)},
                          {"OLD_QTDITE", Variant(0.0)},
                          {"AUX_QTDITE", Variant(0.0)},
                          {"VLRITE", Variant(9.0)},
                          {"OLD_VLRITE", Variant(9.0)},
                          {"VALEST", Variant(std::string("F"))}});
    itens.Post();
    const auto valor = [&itens](const char* f) { return itens.FieldByName(f).AsFloat(); };
    // The header holds no sale nature: the taxes tell it at every calculation.
    const std::string natureza = "Informe a natureza de Venda Ao Consumidor no KVConfig.";
    // The header's item total as the open items make it.
    const auto totalItens = [&] {
        double total = 0;
        const Variant atual = itens.FieldByName("NUMITE").Value();
        for (itens.First(); !itens.Eof(); itens.Next())
            if (itens.FieldByName("FLGEST").AsString() != "C")
                total += ArredondaValor(valor("VLRITE") * valor("QTDITE"), 2);
        itens.Locate("NUMITE", atual);
        return total;
    };
    const auto muda = [&](const char* campo, double v) {
        DefineValores(itens, {{campo, Variant(v)}});
        doc.gd_ItemFieldChanged(itens.FieldByName(campo));
    };

    muda("QTDITE", 4);
    EXPECT_DOUBLE_EQ(valor("VLRITE"), 10);
    EXPECT_DOUBLE_EQ(valor("VLRCUS"), 40);
    EXPECT_DOUBLE_EQ(valor("OLD_QTDITE"), 4);
    EXPECT_DOUBLE_EQ(valor("AUX_QTDITE"), 4);
    EXPECT_DOUBLE_EQ(valor("OLD_VLRITE"), 10);
    EXPECT_NEAR(cab.FieldByName("TOTITE").AsFloat(), totalItens(), 0.005);
    EXPECT_EQ(doc.ItemSemQuantidade, "");
    EXPECT_TRUE(doc.FPlanoPendente);
    // started as a new item of the DAV, in its place
    EXPECT_EQ(itens.FieldByName("NOVO_ITEM").AsString(), "T");
    EXPECT_EQ(itens.FieldByName("FLGEST").AsString(), "A");
    EXPECT_EQ(itens.FieldByName("ORDITE").AsInteger(), 2);
    EXPECT_EQ(doc.Chamadas, std::vector<std::string>{"GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged1"});
    // its services offered through the screen
    EXPECT_EQ(tela.Servicos, std::vector<std::string>{"001000050"});
    EXPECT_EQ(tela.Itens, (std::vector<std::string>{"quantidade", "item", "observação"}));
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{natureza});

    // Under a plan of minimum prices.
    DefineValores(cab, {{"PLA_PREINF", Variant(std::string("M"))}});
    cab.Post();
    doc.Chamadas.clear();
    tela.Itens.clear();
    tela.Avisos.clear();
    doc.FPlanoPendente = false;
    muda("VLRITE", 12);
    EXPECT_DOUBLE_EQ(valor("VLRITE"), 12);
    EXPECT_DOUBLE_EQ(valor("TAXDES"), 20);
    EXPECT_DOUBLE_EQ(valor("VLRCUS"), 48);
    EXPECT_DOUBLE_EQ(valor("OLD_VLRITE"), 12);
    EXPECT_NEAR(cab.FieldByName("TOTITE").AsFloat(), totalItens(), 0.005);
    EXPECT_TRUE(doc.FPlanoPendente);
    EXPECT_EQ(doc.Chamadas, std::vector<std::string>{"GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged"});
    EXPECT_EQ(tela.Itens, std::vector<std::string>{"item"});
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{natureza});
}

// A change the gates or a field's rule refuse is told through the document's screen and given up; a changed
// quantity is taken and written.
TEST_F(DocumentoPedixAlteracoes, TheGatesAnswerThroughTheDocumentsScreen) {
    TTelaPedixRegistrada tela;
    TDocumentoPedix doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.qr_CFG.Open();
    dm.AbreQueryPedido("001", "O", "00000030");
    dm.AbreQueryItens("001", "O", "00000030", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& itens = dm.qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    DefineValores(itens, {{"VLRITE", Variant(12.0)}});
    doc.gd_ItemFieldChanged(itens.FieldByName("VLRITE"));
    EXPECT_EQ(tela.Avisos,
              std::vector<std::string>{"Não é permitido alterar orçamento que contenha algum item Faturado/Vendido."});
    EXPECT_DOUBLE_EQ(itens.FieldByName("VLRITE").AsFloat(), 10);

    // A wholesale branch is no reserve branch; choosing another than the delivery kind's needs permission 265.
    korvel::test::Exec(dmGeral().Db,
                       "INSERT INTO td_fil (codfil, nomfil, filati, tipcom) VALUES ('009', 'Atacado', 'T', 'A')");
    doc.Editavel = true;
    doc.FilialPedido = "001";
    tela.Avisos.clear();
    DefineValores(itens, {{"FILRES", Variant(std::string("009"))}});
    doc.gd_ItemFieldChanged(itens.FieldByName("FILRES"));
    EXPECT_EQ(tela.Avisos,
              (std::vector<std::string>{"Usuário sem permissão [265] para selecionar filial para reserva.\n\rCaso "
                                        "necessite alterar, será necessário a autorização do supervisor com esta "
                                        "permissão.",
                                        "Não é possível selecionar uma Filial Atacadista como Filial de Reserva."}));
    EXPECT_EQ(itens.FieldByName("FILRES").AsString(), "001");

    // A changed quantity runs its whole line on the document alone, the item written with it.
    tela.Avisos.clear();
    DefineValores(itens, {{"QTDITE", Variant(5.0)}, {"VALEST", Variant(std::string("F"))}});
    doc.gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
    EXPECT_DOUBLE_EQ(itens.FieldByName("AUX_QTDITE").AsFloat(), 5);
    EXPECT_EQ(korvel::test::Column(dmGeral().Db, "SELECT qtdite FROM kv_ior WHERE codfil = '001' AND tipped = 'O'"
                                                 " AND numped = '00000030' AND numite = 2"),
              std::vector<std::string>{"5"});
    EXPECT_EQ(tela.Avisos, std::vector<std::string>{"Informe a natureza de Venda Ao Consumidor no KVConfig."});
}

// A new pre-sale takes the next number of its counter, checked against every DAV of the branch, with its branch and
// date of inclusion, shown through the document's screen; a header already stored keeps its own.
TEST_F(DocumentoPedixAlteracoes, ANewDavIsNumberedOnTheDocumentAlone) {
    korvel::test::Exec(dmGeral().Db, "DELETE FROM kv_cod WHERE filcod = '001'");
    korvel::test::Exec(dmGeral().Db, "INSERT INTO kv_orc (codfil, tipped, numped, flgest, signat)"
                                     " VALUES ('001', 'O', '00000041', 'A', 1)");
    TTelaPedixRegistrada tela;
    TDocumentoPedix doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    TDataSet& cab = dm.qr_Pedido;
    doc.FilialPedido = "001";
    dm.AbreQueryPedido("001", "O", "00000030");
    doc.PreencheNumPed();
    EXPECT_EQ(cab.FieldByName("NUMPED").AsString(), "00000030");
    EXPECT_TRUE(tela.Numeros.empty());

    dm.AbreQueryPedidoSimples();
    cab.Append();
    cab.FieldByName("TIPPED").SetAsString("P");
    doc.PreencheNumPed();
    EXPECT_EQ(cab.FieldByName("NUMPED").AsString(), "00000042");
    EXPECT_EQ(cab.FieldByName("CODFIL").AsString(), "001");
    EXPECT_FALSE(cab.FieldByName("PED_EM").IsNull());
    EXPECT_EQ(tela.Numeros, std::vector<std::string>{"42"});
    EXPECT_EQ(korvel::test::Column(dmGeral().Db, "SELECT ultcod FROM kv_cod WHERE filcod = '001' AND codtab = 'PRE'"),
              std::vector<std::string>{"42"});
}

// A pre-sale's stored item cannot take another quantity: confirmed, it is cancelled and a new item of the same
// product takes the quantity, numbered after the DAV's last, on the document alone.
TEST_F(DocumentoPedixAlteracoes, APreSalesChangedQuantityMakesANewItemOnTheDocumentAlone) {
    TTelaPedixRegistrada tela;
    TDocumentoItens doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.qr_CFG.Open();
    dm.AbreQueryPedido("001", "P", "00000023");
    dm.AbreQueryItens("001", "P", "00000023", "001", "1", "001", "IOR.NUMITE", false);
    doc.Editavel = true;
    doc.TipoEscolhido = "P";
    doc.FilialPedido = "001";
    doc.SequenciaItem().Define(1);
    doc.SequenciaOrdem().Define(1);
    TDataSet& itens = dm.qr_Item;
    ASSERT_EQ(itens.RecordCount(), 1);
    DefineValores(itens, {{"VLRITE", Variant(25.0)}, {"OLD_VLRITE", Variant(25.0)}, {"AUX_QTDITE", Variant(1.0)}});
    itens.Post();
    tela.Respostas = {idYes};
    DefineValores(itens, {{"QTDITE", Variant(3.0)}});
    doc.gd_ItemFieldChanged(itens.FieldByName("QTDITE"));
    ASSERT_FALSE(tela.Avisos.empty());
    EXPECT_EQ(tela.Avisos.front(),
              "? Não é permitido alterar a quantidade deste item.\n\rEste item será cancelado e um "
              "novo item será criado com esta quantidade.");
    for (const std::string& a : tela.Avisos)
        EXPECT_EQ(a.find("Erro ao inserir novo item."), std::string::npos) << a;
    ASSERT_EQ(itens.RecordCount(), 2);
    EXPECT_EQ(itens.FieldByName("NUMITE").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(itens.FieldByName("QTDITE").AsFloat(), 3);
    EXPECT_DOUBLE_EQ(itens.FieldByName("OLD_QTDITE").AsFloat(), 3);
    EXPECT_EQ(itens.FieldByName("FLGEST").AsString(), "A");
    EXPECT_EQ(itens.FieldByName("CODMAT").AsString(), "000020");
    EXPECT_NE(std::find(doc.Chamadas.begin(), doc.Chamadas.end(), "GravaDavPreVenda TfrmPedix.gd_ItemFieldChanged2"),
              doc.Chamadas.end());
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(1)));
    EXPECT_EQ(itens.FieldByName("FLGEST").AsString(), "C");
    EXPECT_DOUBLE_EQ(itens.FieldByName("QTDITE").AsFloat(), 1);
}

// The services chosen for an item are added to it valued from their suggestion text, totalled into the header and
// written; the same service again replaces it only when the seller agrees, on the document alone.
TEST_F(DocumentoPedixAlteracoes, ChosenServicesAreAddedToTheItemOnTheDocumentAlone) {
    korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_dav_servicos()");
    TTelaPedixRegistrada tela;
    TDocumentoItens doc(tela, dmGeral().Db);
    TdmPedix& dm = doc.Dados();
    dm.qr_CFG.Open();
    dm.AbreQueryPedido("001", "O", "00000030");
    dm.AbreQueryItens("001", "O", "00000030", "001", "1", "001", "IOR.NUMITE", false);
    doc.Editavel = true;
    doc.FilialPedido = "001";
    // the services' total runs the plan's recalculation
    dm.qr_Plano.Open();
    doc.AbreQueryServicosAdicionais();
    TDataSet &servicos = dm.qr_SrvAdicionais, &cab = dm.qr_Pedido;
    ASSERT_EQ(servicos.RecordCount(), 0);
    ASSERT_TRUE(dm.qr_Item.Locate("NUMITE", Variant(2)));
    const std::string seguro = "1;100,00;;902;1;3;;;1 ano(s);Seguro Roubo;10,00;10,00;6,38;001;902;;SEG-01";
    doc.InsereServicosAdicionais({seguro});
    ASSERT_EQ(servicos.RecordCount(), 1);
    servicos.First();
    const auto linha = [&servicos] {
        std::string s;
        for (const char* c :
             {"CODSAD", "VALIDADE", "VALSAD", "VLRIOF", "SEQSAD", "CODSEG", "FLGEST", "NUMITE", "NUMPED", "TIPPED"})
            s += servicos.FieldByName(c).AsString() + "|";
        return s;
    };
    EXPECT_EQ(linha(), "902|Seguro Roubo - 1 ano(s)|100|6|       902|SEG-01|A|2|00000030|O|");
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRSAD").AsFloat(), 100);
    EXPECT_EQ(doc.Chamadas, std::vector<std::string>{"GravaDavPreVenda InsereServicosAdicionais"});

    // The same service again: No keeps the row, Yes gives it up for the new one.
    for (int resposta : {idNo, idYes}) {
        tela.Avisos.clear();
        tela.Respostas = {resposta};
        doc.InsereServicosAdicionais({seguro});
        EXPECT_EQ(tela.Avisos, std::vector<std::string>{"? Item já possui Seguro Roubo. Deseja sobrescrever?"});
        EXPECT_EQ(servicos.RecordCount(), 1);
    }
    EXPECT_DOUBLE_EQ(cab.FieldByName("VLRSAD").AsFloat(), 100);
}

// A tint item's manufacturing of its formula made on the document alone: the base at the item's quantity and the
// active colourants, priced from the table in use, cached and then written; the base's quantity changed after.
TEST_F(DocumentoPedixAlteracoes, ATintItemsManufacturingIsWrittenOnTheDocumentAlone) {
    korvel::test::Exec(dmGeral().Db, "SELECT carrega_demo_dav_tintas()");
    TSessao& s = Sessao();
    s.CodigoLoja = "001";
    s.UsuarioFilial = "001";
    s.UsuarioCodigo = "000010";
    TTelaPedixRegistrada tela;
    TDocumentoPedix doc(tela, dmGeral().Db);
    doc.Precos.FilialPrecoTela = "001";
    doc.Precos.CodigoPrecoTela = "1";
    TdmPedix& dm = doc.Dados();
    dm.AbreQueryPedido("001", "O", "00000030");
    dm.AbreQueryItens("001", "O", "00000030", "001", "1", "001", "IOR.NUMITE", false);
    TDataSet& itens = dm.qr_Item;
    ASSERT_TRUE(itens.Locate("NUMITE", Variant(2)));
    DefineValores(
        itens,
        {{"FILTIN", Variant(std::string("001"))}, {"SEQTIN", Variant(std::string("2"))}, {"QTDITE", Variant(3.0)}});
    itens.Post();
    doc.InsereProducaoTinta(TDadosTinta{});
    EXPECT_TRUE(doc.LinhasFormula);
    const auto consulta = [](const std::string& sql) { return korvel::test::Column(dmGeral().Db, sql); };
    const std::string base =
        "SELECT codfil || '|' || filusu || '|' || codusu || '|' || codmat || '|' || qtdmov || '|' ||"
        " precov || '|' || vlrmov || '|' || iteped || '|' || flgest || '|' || tip_formula || '|' ||"
        " flgori || '|' || seqtin FROM kv_bsc WHERE numped = '00000030'";
    EXPECT_TRUE(consulta(base).empty());
    doc.AplicaAtualizacoesTinta();
    EXPECT_EQ(consulta(base), std::vector<std::string>{"001|001|000010|000141|3.0000|60.0000|180.0000|2|A|P|O|2"});
    EXPECT_EQ(consulta("SELECT c.numite || '|' || c.codmat || '|' || c.qtdite || '|' || c.precov FROM kv_csc c"
                       " JOIN kv_bsc b ON b.codfil = c.codfil AND b.id = c.id WHERE b.numped = '00000030'"
                       " ORDER BY c.numite"),
              (std::vector<std::string>{"1|000142|0.0375|10.0000", "2|000145|0.6000|0.0000"}));

    // The base's quantity at 4 decimals, its value at the row's price.
    const std::string id = consulta("SELECT id FROM kv_bsc WHERE numped = '00000030'").at(0);
    doc.ModificaTinta("001", std::stoi(id), 2.33335);
    EXPECT_EQ(consulta("SELECT qtdmov || '|' || vlrmov FROM kv_bsc WHERE numped = '00000030'"),
              std::vector<std::string>{"2.3334|140.0040"});
}

} // namespace
