// Supplier orders of DAV items and delivery manifests against the test cluster.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUEncomendaDAO.h"
#include "fiscal/documents/KVUPedidoDeCompraDAO.h"
#include "fiscal/documents/KVURomaneioDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/documents/tests/support/LogisticaTeste.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUOrcamento.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

// Reads, splits and saves supplier orders for items of a DAV, then finds, saves and checks
// delivery manifests, all on the records CadastroLogistica puts in d. ItemDav gives the key side
// of an order lookup without reading the DAV from the database. The objects returned by the DAOs
// change in memory first, and the tables follow when the insert, update or persist call is made.
// Expected rows are read through d as one joined text.
class Logistica : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroLogistica(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Builds just enough of a DAV for a lookup: branch, type, number and item number. The item is
    // constructed with its parent order, which holds the first three.
    std::shared_ptr<TOrcamentoItem> ItemDav(int pNumero) {
        auto o = std::make_shared<TOrcamento>();
        o->Filial = "001";
        o->TipoPedido = TEnumTipoPedido::tpDAV;
        o->SetNumeroPedido("00000090");
        auto i = std::make_shared<TOrcamentoItem>(o, false, false);
        i->NumeroItem = pNumero;
        return i;
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(Logistica, ASupplierOrderIsReadForItsDavItemOrItsPurchaseItem) {
    auto dao = TFabricaLojaneDAO::NewEncomendaDAO(con.get());
    auto item = ItemDav(2);
    auto e = dao->carregaEncomenda(item);
    EXPECT_EQ(e->Filial(), "001");
    EXPECT_EQ(e->Sequen(), "       901");
    EXPECT_EQ(e->QtdEncomenda, 10);
    EXPECT_EQ(e->SituacaoEncomenda, TEnumSituacaoEncomenda::seEncomendado);
    // The order keeps the very item it was asked for, not a copy, as the pointers are compared.
    EXPECT_EQ(e->ItemOrcamento(), item);
    EXPECT_EQ(e->PedidoDeCompraItem()->PedidoDeCompra()->NumeroPedido(), "     100");

    // Item 1 has no supplier order. The answer is an empty object with branch '000' and no
    // sequence, not a null pointer, so callers have to look at the contents.
    auto vazia = dao->carregaEncomenda(ItemDav(1));
    EXPECT_EQ(vazia->Filial(), "000");
    EXPECT_EQ(vazia->Sequen(), "");
    EXPECT_EQ(vazia->QtdEncomenda, 0);

    auto pedido = TFabricaLojaneDAO::NewPedidoDeCompraDAO(con.get())->carregaPedidoDeCompra("001", "100", 0);
    // The key joins the branch, the order number padded to eight and the item: '001', '     100'
    // and '1'.
    TPedidoDeCompraItem& serve = *pedido->Itens().GetPelaChave(Variant(std::string("001     1001")));
    TPedidoDeCompraItem& nada = *pedido->Itens().GetPelaChave(Variant(std::string("001     1002")));
    // The overload for a purchase item returns a list, which is empty and not null when nothing
    // was ordered through it.
    auto lista = dao->carregaEncomenda(serve);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ((*lista)[0]->PedidoDeCompraItem(), &serve);
    EXPECT_EQ(dao->carregaEncomenda(nada)->Count(), 0);
}

TEST_F(Logistica, SplittingFourOffTenLeavesSixAndInsertsACopyOfFour) {
    // The item that will receive the split-off part must exist beside item 2.
    d.Exec("INSERT INTO kv_ior (codfil, tipped, numped, numite, qtdite, flgest, signat)"
           " VALUES ('001', 'O', '00000090', 3, 4, 'A', 1)");
    auto dao = TFabricaLojaneDAO::NewEncomendaDAO(con.get());
    auto antiga = dao->carregaEncomenda(ItemDav(2));
    // The split takes 4 from antiga in memory, 10 - 4 = 6, and gives them to nova under a sequence
    // of its own. The table is unchanged until the two calls below.
    auto nova = dao->criaEncomenda(*antiga, ItemDav(3), nullptr, Currency(4));
    EXPECT_EQ(antiga->QtdEncomenda, 6);
    EXPECT_EQ(nova->QtdEncomenda, 4);
    EXPECT_NE(Trim(nova->Sequen()), "901");
    EXPECT_EQ(nova->SituacaoEncomenda, TEnumSituacaoEncomenda::seEncomendado);
    TRetorno r;
    dao->InsereEncomenda(*antiga, *nova, r);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The reduced quantity of the old order needs its own update; inserting the copy is not
    // enough.
    dao->updateEncomenda(*antiga, r);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // Read as item, quantity, flag, purchase branch, purchase number, purchase item and whether
    // atu_em is set. Both parts still point to item 1 of purchase order 100.
    EXPECT_EQ(
        d.Texto("SELECT string_agg(numite || ':' || qtdenc::numeric(15,2) || flgest || filipe || numipe || iteipe ||"
                " (atu_em IS NOT NULL), ',' ORDER BY numite) FROM kv_ivexipe"),
        "2:6.00E001     1001true,3:4.00E001     1001true");
    EXPECT_EQ(d.Inteiro("SELECT sequen FROM kv_ivexipe WHERE numite = 3"), std::stoi(Trim(nova->Sequen())));

    // A second copy under the same key is refused with the words of the operation.
    dao->InsereEncomenda(*antiga, *nova, r);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao inserir Encomenda001" + nova->Sequen() + ":", 0), 0u) << r.Mensagem;
}

TEST_F(Logistica, ManifestsAreFoundByKeyOrExternalCodeAndInsertedWithTheDatabasesSequence) {
    d.Exec("INSERT INTO kv_rom (codfil, sequen, codext, filmot, codmot, placas, flgest)"
           " VALUES ('001', '         5', 'EXT-5', '001', '    42', 'ABC1D23', 'F')");
    // A manifest that is not found comes back as nullptr, unlike the empty supplier order above.
    auto dao = TFabricaLojaneDAO::NewRomaneioDAO(con.get());
    EXPECT_EQ(dao->Consulta("001", "         6"), nullptr);
    auto r = dao->Consulta("001", "5");
    EXPECT_EQ(r, nullptr); // the key as stored
    r = dao->Consulta("001", "         5");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SituacaoRomaneio, TEnumSituacaoRomaneio::srFechado);
    ASSERT_TRUE(r->Motorista());
    EXPECT_EQ(r->Motorista()->RazaoSocial, "Cliente");
    auto externo = dao->ConsultaPeloCodigoExterno("EXT-5");
    ASSERT_TRUE(externo);
    EXPECT_EQ(externo->Sequen(), "         5");

    TRomaneio novo;
    novo.SetFilial("001");
    novo.CodigoExterno = "EXT-9";
    novo.Placa = "XYZ9A87";
    // The partner key is the branch followed by the code padded to six.
    novo.SetMotorista(std::make_unique<TParceiro>("001    42"));
    // Without a sequence the manifest is inserted and the database numbers it. The row is then
    // looked up by its external code, as novo does not receive the number.
    dao->PersisteRegistro(novo);
    EXPECT_EQ(novo.Sequen(), ""); // not learnt
    const std::string sequen = d.Texto("SELECT sequen FROM kv_rom WHERE codext = 'EXT-9'");
    EXPECT_EQ(sequen.size(), 10u);
    // A new manifest is stored with flag 'A', and tipmot gets 'O' although the test sets neither.
    EXPECT_EQ(
        d.Texto("SELECT codfil || filmot || codmot || tipmot || placas || flgest FROM kv_rom WHERE codext = 'EXT-9'"),
        "001001    42OXYZ9A87A");

    r->Placa = "NEW0A00";
    r->SituacaoRomaneio = TEnumSituacaoRomaneio::srEntregue;
    // This manifest was read with its sequence, so the same call updates its row. The external
    // code, left alone, survives.
    dao->PersisteRegistro(*r);
    EXPECT_EQ(d.Texto("SELECT placas || flgest || codext FROM kv_rom WHERE sequen = '         5'"), "NEW0A00EEXT-5");
}

TEST_F(Logistica, OnlySeparatedRowsLinkAManifest) {
    // Two volumes of the same manifest, with flags 'F' and 'A', neither of which counts as linked.
    d.Exec("INSERT INTO kv_rom (codfil, sequen, flgest) VALUES ('001', '         5', 'A');"
           "INSERT INTO kv_ivo (filvol, filrom, seqrom, flgest) VALUES ('001', '001', '         5', 'F'),"
           " ('001', '001', '         5', 'A')");
    auto dao = TFabricaLojaneDAO::NewRomaneioDAO(con.get());
    EXPECT_FALSE(dao->ConsultaExisteSeparacoesVinculadas("001", "         5"));
    // Changing one of the two to 'P' is enough to turn the answer to true.
    d.Exec("UPDATE kv_ivo SET flgest = 'P' WHERE flgest = 'A'");
    EXPECT_TRUE(dao->ConsultaExisteSeparacoesVinculadas("001", "         5"));
}

} // namespace
