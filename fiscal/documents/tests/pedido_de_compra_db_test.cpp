// Purchase orders against the test cluster: reading an order with its supplier and items, splitting an item and
// the item updates.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUPedidoDeCompraDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/documents/tests/support/LogisticaTeste.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;
using ::testing::HasSubstr;

// Runs the purchase order DAO against a test database that SetUp fills, and checks both the
// objects it builds and the rows it writes. The environment is prepared first, then the data, then
// the connection opened by database name, and last the DAO, which works on the raw connection
// pointer. TearDown goes the other way, so the DAO is gone before its connection and both before
// the environment is released. The tests change rows through d and read the result either through
// the DAO or as text straight from the tables.
class PedidoDeCompra : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroLogistica(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::NewPedidoDeCompraDAO(con.get());
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Joins the columns of one kv_ipe row with '|' so that a single comparison covers them. In SQL
    // a NULL operand makes the whole concatenation NULL, hence '~' for a NULL: the origin shows
    // '~' as soon as one of its three parts is missing. The row is picked by numite alone, which
    // names one row as long as the data holds a single order.
    std::string Item(int n) {
        return d.Texto(
            "SELECT qtdite::numeric(15,2) || '|' || qtdped::numeric(15,2) || '|' || vlrite::numeric(15,2) || "
            "'|' || vlricm::numeric(15,2) || '|' || COALESCE(filori || pedori || iteori, '~') || '|' || "
            "COALESCE(qtdcan::numeric(15,2)::text, '~') || '|' || flgest || '|' || COALESCE(codmoe, '~') FROM kv_ipe "
            "WHERE numite = " +
            std::to_string(n));
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TPedidoDeCompraDAO> dao;
};

TEST_F(PedidoDeCompra, AnOrderLoadsWithItsSupplierAndAllItemsOrOne) {
    // Unpadded keys are accepted: "1" becomes branch "001" and "100" is right-aligned to eight
    // characters. The third argument 0 asks for all items.
    auto p = dao->carregaPedidoDeCompra("1", "100", 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Filial(), "001");
    EXPECT_EQ(p->NumeroPedido(), "     100");
    EXPECT_EQ(p->Situacao, TEnumSituacaoPedidoDeCompra::TEnumSituacaoPedidoDeCompra_Aberto);
    const TParceiro& f = *p->Fornecedor();
    EXPECT_EQ(f.Chave, "001    77");
    EXPECT_EQ(f.RazaoSocial, "Fornecedor exterior");
    EXPECT_EQ(f.InscricaoEstadual, "222"); // the main address's
    EXPECT_EQ(f.RegimeTributario, TEnumRegimeTributario::rtSimplesNacional);
    EXPECT_EQ(f.TipoPessoa, TEnumTipoParceiro::TEnumTipoParceiro_Juridica);
    EXPECT_EQ(f.eMail, "compras@forn.com.br");
    ASSERT_EQ(p->Itens().Count(), 2);
    // An item's key is branch, padded order number and item number: "001" + "     100" + "1".
    TPedidoDeCompraItem& i = *p->Itens().GetPelaChave(Variant(std::string("001     1001")));
    EXPECT_EQ(i.PedidoDeCompra(), p.get());
    EXPECT_EQ(i.Quantidade, Currency(10));
    EXPECT_EQ(i.ProdutoServico()->Codmat, "    10");
    EXPECT_EQ(i.ProdutoServico()->OrigemProduto, TEnumOrigemProduto::TEnumOrigemProduto_2_EstMercInt);
    EXPECT_EQ(i.Lote(), nullptr);

    // The padded key finds the same order, and a third argument other than 0 loads just that item
    // number, so item 2 stands at index 0.
    auto um = dao->carregaPedidoDeCompra("001", "     100", 2);
    ASSERT_EQ(um->Itens().Count(), 1);
    EXPECT_EQ(um->Itens()[0]->NumeroItem, 2);
    EXPECT_EQ(dao->carregaPedidoDeCompra("001", "999", 0), nullptr);
}

TEST_F(PedidoDeCompra, TheDeliveredMarkReadsAsDeliveredAndAnUnknownLetterIsRefused) {
    d.Exec("UPDATE kv_ped SET flgest = 'Y'");
    EXPECT_EQ(dao->carregaPedidoDeCompra("001", "100", 0)->Situacao,
              TEnumSituacaoPedidoDeCompra::TEnumSituacaoPedidoDeCompra_Entregue);
    // The order goes back to a letter that can be read, so the refusal below has to come from the
    // item, whose enumeration the message names.
    d.Exec("UPDATE kv_ped SET flgest = 'A'; UPDATE kv_ipe SET flgest = 'X' WHERE numite = 2");
    try {
        dao->carregaPedidoDeCompra("001", "100", 2);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Valor de enumerador \"X\" inválido para TEnumSituacaoPedidoDeCompraItem.");
    }
}

TEST_F(PedidoDeCompra, SplittingFourOffTenProratesTheValuesAndKeepsTheSource) {
    // Item 1 gets a lot before the order is read, so the test can follow it from the source item
    // into the new one.
    d.Exec("INSERT INTO kv_lot (codfil, sequen, filmat, codmat, codcor, codtam, numlot)"
           " VALUES ('001', '         7', '001', '    10', '1', '1', 'L7');"
           "UPDATE kv_ipe SET fillot = '001', seqlot = '         7' WHERE numite = 1");
    auto p = dao->carregaPedidoDeCompra("001", "100", 1);
    TPedidoDeCompraItem& fonte = *p->Itens()[0];
    ASSERT_TRUE(fonte.Lote());
    EXPECT_EQ(fonte.Lote()->Numero, "L7");
    // Starts at a value the DAO is not expected to give, so the 3 below is known to come from the
    // call.
    int novo = -1;
    TRetorno r;
    dao->CriaNovoItemPedido(fonte, novo, r, Currency(4));
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The order was loaded with item 1 alone, yet the new number is 3, so it follows the items in
    // the table and not those in memory.
    EXPECT_EQ(novo, 3);
    // Four tenths go to the new row and six stay: 4 + 6 = 10 in quantity, 40 + 60 = 100 in value,
    // 7.20 + 10.80 = 18 in ICMS. The new row carries the source item's key as its origin, while
    // the source row has none.
    EXPECT_EQ(Item(3), "4.00|0.40|40.00|7.20|001     1001|0.00|A|R$");
    EXPECT_EQ(Item(1), "6.00|0.60|60.00|10.80|~|~|A|R$");
    EXPECT_EQ(d.Texto("SELECT fillot || seqlot FROM kv_ipe WHERE numite = 3"), "001         7");
    ASSERT_EQ(p->Itens().Count(), 2); // the new item read back into the order
    EXPECT_EQ(p->Itens()[1]->Quantidade, Currency(4));
    EXPECT_EQ(fonte.Quantidade, Currency(10)); // the caller's item as it was

    // A failing step is reported with its own words, by raising or through the result.
    d.Exec("UPDATE kv_ipe SET valcon = 0 WHERE numite = 1");
    try {
        dao->CriaNovoItemPedido(fonte, Currency(1));
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("Erro ao inserir item do pedido de compra. Erro: "));
    }
    // This overload does not raise. novo and r still hold 3 and tfOk from the split that worked,
    // so the checks also show that a failure overwrites both.
    dao->CriaNovoItemPedido(fonte, novo, r, Currency(1));
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(novo, 0);
    EXPECT_THAT(r.Mensagem, HasSubstr("Erro ao inserir item do pedido de compra. Erro: "));
}

TEST_F(PedidoDeCompra, ItemUpdatesNeedTheirObjectsAndWriteTheirColumns) {
    auto p = dao->carregaPedidoDeCompra("001", "100", 1);
    TPedidoDeCompraItem& i = *p->Itens()[0];
    // Gives the text of the exception a call raises, or an empty string when it raises none, so a
    // missing refusal shows up as a plain mismatch.
    const auto mensagem = [](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(mensagem([&] { dao->AtualizaVendaItemPedido(nullptr); }), "Pedido não informado!");
    EXPECT_EQ(mensagem([&] { dao->AtualizaLoteItemPedido(nullptr); }), "Pedido não informado!");
    EXPECT_EQ(mensagem([&] { dao->AtualizaPedidoParaEntreque(nullptr); }), "Pedido não informado!");
    // The item exists but has neither sale nor lot yet, which leads to the second check of each
    // update.
    EXPECT_EQ(mensagem([&] { dao->AtualizaVendaItemPedido(&i); }), "Venda não informado!");
    EXPECT_EQ(mensagem([&] { dao->AtualizaLoteItemPedido(&i); }), "Lote não informado!");

    // The sale lives in memory only; its key fields are set already padded, whereas the lot below
    // is given "1" and "8" and is written as "001" and a ten-character "8".
    TDocEmitido venda;
    venda.Filial = "001";
    venda.Sequen = "        55";
    TDocEmitidoItem vendido("", &venda);
    vendido.NumeroItem = 3;
    vendido.Quantidade = Currency(10);
    i.ItemDeVenda = &vendido;
    dao->AtualizaVendaItemPedido(&i);
    auto lote = std::make_unique<TLote>();
    lote->SetFilial("1");
    lote->SetSequen("8");
    // The item takes ownership of the lot, so lote is empty from here on.
    i.SetLote(std::move(lote));
    dao->AtualizaLoteItemPedido(&i);
    dao->AtualizaPedidoParaEntreque(&i);
    EXPECT_EQ(d.Texto("SELECT filive || seqive || numive || '|' || qtdent::numeric(15,2) || '|' || flgest || '|' || "
                      "fillot || seqlot FROM kv_ipe WHERE numite = 1"),
              "001        553|10.00|E|001         8");
    // The order's own row is marked as well, although just item 1 of its two was passed.
    EXPECT_EQ(d.Texto("SELECT flgest FROM kv_ped"), "Y");
}

} // namespace
