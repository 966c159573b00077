// What can still be returned, over sales, items and earlier returns inserted directly.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUDevolucaoLoadQueryDAO.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace korvel::test;

// Fixture with one partner's sales, one row for each reason an item is offered or left out. SetUp
// writes through d, and the reader under test runs on con against the same database. Returns are
// ordinary kv_ven/kv_ive rows with a negative qtdmov that point at the sold item by filori, numori
// and iteori, so a test changes what is returnable just by inserting rows.
class DevolucaoLoad : public ::testing::Test {
protected:
    void SetUp() override {
        d.Exec(R"(
INSERT INTO td_ser (codser, modnot) VALUES ('1 ', '55'), ('D1', NULL);
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli, signat, percom, perent)
VALUES ('001', '100', '001', '1 ', '   100', 0, 'A', '001', '    42', 4, 2, 1),
       ('001', '200', '001', '1 ', '   200', 0, 'C', '001', '    42', 1, 0, 0),
       ('001', '300', '001', 'D1', '   300', 0, 'A', '001', '    42', 1, 0, 0),
       ('001', '101', '001', '1 ', '   101', 0, 'A', '001', '    42', 1, 0, 0),
       ('001', '102', '001', '1 ', '   102', 0, 'A', '001', '    42', 1, 0, 0);
)");
        // Sale 100: a plain item, one sold in packages of 12, a reserving one, a cancelled one, a kit header.
        Item("100", 1, "qtdmov, lanest", "10, 'S'");
        Item("100", 2, "qtdmov, embqtd, embori, qtdpen, lanest", "24, 2, '12', 12, 'S'");
        Item("100", 3, "qtdmov, qtdpen, lanest", "10, 4, 'R'");
        Item("100", 4, "qtdmov, lanest, sitmov", "10, 'S', 'C'");
        Item("100", 5, "qtdmov, lanest, sitkit", "10, 'S', '1'");
        Item("200", 1, "qtdmov, lanest", "10, 'S'");
        Item("300", 1, "qtdmov, lanest", "10, 'S'");
        // Earlier returns of item 1 of sale 100.
        Item("101", 1, "qtdmov, lanest, filori, numori, iteori", "-3, 'S', '001', '100', 1");
        Item("102", 1, "qtdmov, lanest, filori, numori, iteori", "-2, 'S', '001', '100', 1");
        // Opened on the database that d created, so rows a test later adds through d are seen by
        // the next load.
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    // An item of a normal line ('N', '2') unless pColunas says otherwise.
    void Item(const std::string& pSequen, int pNumite, std::string pColunas, std::string pValores) {
        // A default is added only when its column name is absent from pColunas, because an INSERT
        // that names a column twice is rejected. The test is a plain substring search.
        for (const auto& [coluna, valor] : {std::pair{"sitmov", "'N'"}, std::pair{"sitkit", "'2'"}})
            if (pColunas.find(coluna) == std::string::npos) {
                pColunas += std::string(", ") + coluna;
                pValores += std::string(", ") + valor;
            }
        // pColunas and pValores go in as raw SQL, so text values must bring their own quotes, as
        // in "10, 'S'". The sequence is quoted here.
        d.Exec(fmt::format("INSERT INTO kv_ive (codfil, sequen, numite, {}) VALUES ('001', '{}', {}, {})", pColunas,
                           pSequen, pNumite, pValores));
    }
    std::unique_ptr<TKorvelList<TDevolucao>> DoParceiro(bool pSomenteEletronicas, bool pVinculo = false) {
        return TFabricaLojaneDAO::GetDevolucaoLoadDAO(con->TransacaoBancoDAO(), "001", "001", "001", "  1", "001",
                                                      "    42", pSomenteEletronicas, pVinculo)
            ->LiberaLista();
    }
    // Sale / item: returnable, already returned, pending.
    static std::map<std::string, std::string> Itens(const TKorvelList<TDevolucao>& pLista) {
        // Keyed by origin sale and item, so list order does not matter, and a second entry for the
        // same origin item would overwrite the first. The {:g} format drops trailing zeros: 5.0000
        // becomes "5".
        std::map<std::string, std::string> r;
        for (const auto& dev : pLista)
            for (const auto& i : dev->Itens)
                r[i->SequenDocOrigem + "/" + std::to_string(i->NumiteDocOrigem)] =
                    fmt::format("{:g} {:g} {:g}", CurrToDouble(i->QtdDevolver), CurrToDouble(i->QtdDevolvida),
                                CurrToDouble(i->QtdPendente));
        return r;
    }

    DaoTestDatabase d;
    // Declared after d so that it is destroyed first, while d still exists.
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(DevolucaoLoad, ReturnableQuantitiesOfAPartnersSales) {
    auto lista = DoParceiro(false);
    // Item 1: 10 sold less 3 and 2 returned leaves 5. Item 2 counts in packages: 24 units in
    // twelves are 2, and 12 pending units are 1. Item 3 reserves, so only the 4 pending are
    // offered. The cancelled item 4, the kit header 5 and the cancelled sale 200 are absent, and
    // so are the return documents 101 and 102 themselves.
    EXPECT_EQ(Itens(*lista), (std::map<std::string, std::string>{
                                 {"100/1", "5 5 0"}, {"100/2", "2 0 1"}, {"100/3", "4 0 4"}, {"300/1", "10 0 0"}}));
    ASSERT_EQ(lista->Count(), 2);
    // The key is branch plus sequence, "001" + "100".
    const TDevolucao& venda = *lista->GetPelaChave(Variant(std::string("001100")));
    EXPECT_EQ(venda.Itens.Count(), 3);
    EXPECT_EQ(CurrToDouble(venda.PerComissaoParcelas), 2);
    EXPECT_EQ(CurrToDouble(venda.PerComissaoEntrada), 1);
    EXPECT_EQ(venda.Itens[0]->SigNatDocOrigem, 4);
    EXPECT_EQ(venda.Itens[0]->Chave, "001100");

    // Electronic documents only: the series without a model is left out.
    EXPECT_EQ(Itens(*DoParceiro(true)).count("300/1"), 0u);
    // Returning linked shipments, a reserving item offers what was sold less what came back.
    EXPECT_EQ(Itens(*DoParceiro(false, true)).at("100/3"), "10 0 4");

    // A third return takes the rest of item 1.
    d.Exec("INSERT INTO kv_ven (codfil, sequen, codser, flgest) VALUES ('001', '103', '1 ', 'A')");
    // 10 - 3 - 2 - 5 = 0, and an item with nothing left drops out of the list instead of appearing
    // with a zero.
    Item("103", 1, "qtdmov, lanest, filori, numori, iteori", "-5, 'S', '001', '100', 1");
    EXPECT_EQ(Itens(*DoParceiro(false)).count("100/1"), 0u);
}

TEST_F(DevolucaoLoad, OneSaleByNumberOrSequenceAndItemsOfTwoSalesStayApart) {
    auto porNumero = TFabricaLojaneDAO::GetDevolucaoLoadDAO(con->TransacaoBancoDAO(), "001", "001", "001", "  1", "001",
                                                            "001", "1 ", "   100", false, false)
                         ->LiberaLista();
    ASSERT_EQ(porNumero->Count(), 1);
    EXPECT_EQ((*porNumero)[0]->Itens.Count(), 3);
    // The same query object used directly, selecting by sequence instead of series and number.
    TDevolucaoLoadQueryDAO porSequencia("001", "001", "001", "  1", "001", "300", con->TransacaoBancoDAO());
    auto lista = porSequencia.LiberaLista();
    EXPECT_EQ(Itens(*lista), (std::map<std::string, std::string>{{"300/1", "10 0 0"}}));

    // Items added to each sale in turn still come out as one return per sale.
    for (int n = 6; n <= 8; ++n) {
        // The inserts alternate between sales 100 and 300, so rows of one sale are not stored next
        // to each other. A reader that began a new return whenever the sale changed in the row
        // order would produce more than two.
        Item("100", n, "qtdmov, lanest", "1, 'S'");
        Item("300", n, "qtdmov, lanest", "1, 'S'");
    }
    auto duas = DoParceiro(false);
    ASSERT_EQ(duas->Count(), 2);
    for (const auto& dev : *duas)
        for (const auto& i : dev->Itens)
            EXPECT_EQ(dev->Chave, "001" + i->SequenDocOrigem);
}

// embqtd 0 must count as no package at all. Taken literally, item 1 would have sold 0 packages;
// read as plain units it gives 10 - 4 = 6. Customer 43 keeps these sales apart from those of
// SetUp.
TEST_F(DevolucaoLoad, PackageCountZeroAsTheWriterStoresItIsThePlainQuantity) {
    d.Exec(R"(
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli)
VALUES ('001', '500', '001', '1 ', '   500', 0, 'A', '001', '    43'),
       ('001', '501', '001', '1 ', '   501', 0, 'A', '001', '    43'),
       ('001', '502', '001', '1 ', '   502', 0, 'A', '001', '    43');
)");
    Item("500", 1, "qtdmov, embqtd, lanest", "10, 0, 'S'");
    Item("500", 2, "qtdmov, embqtd, lanest", "3, 0, 'C'");
    Item("501", 1, "qtdmov, embqtd, lanest, filori, numori, iteori", "-4, 0, 'S', '001', '500', 1");
    Item("502", 1, "qtdmov, embqtd, lanest, filori, numori, iteori", "-1, 0, 'C', '001', '500', 2");
    auto lista = TFabricaLojaneDAO::GetDevolucaoLoadDAO(con->TransacaoBancoDAO(), "001", "001", "001", "  1", "001",
                                                        "    43", false, false)
                     ->LiberaLista();
    EXPECT_EQ(Itens(*lista), (std::map<std::string, std::string>{{"500/1", "6 4 0"}, {"500/2", "2 1 0"}}));
    const TDevolucao& venda = *lista->GetPelaChave(Variant(std::string("001500")));
    ASSERT_EQ(venda.Itens.Count(), 2);
    // For the 'C' item the remainder, 3 - 1 = 2, is also reported as QtdDevRemessa, while
    // QtdRemessa keeps the negative sign of the return row.
    EXPECT_EQ(CurrToDouble(venda.Itens[1]->QtdDevRemessa), 2);
    EXPECT_EQ(CurrToDouble(venda.Itens[1]->QtdRemessa), -1);
}

TEST_F(DevolucaoLoad, LinkedShipmentsOfASaleInOneList) {
    d.Exec(R"(
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest, filcli, codcli)
VALUES ('001', '400', '001', '1 ', '   400', 0, 'A', '001', '    42'),
       ('001', '401', '002', '1 ', '   401', 0, 'A', '001', '    42'),
       ('001', '402', '002', '1 ', '   402', 0, 'A', '001', '    42');
)");
    // 10 sold less two shipments of 2 leaves the 6 pending. The shipments use the same origin
    // columns as a return, but their quantity is positive.
    Item("400", 1, "qtdmov, qtdpen, lanest", "10, 6, 'R'");
    Item("401", 1, "qtdmov, lanest, filori, numori, iteori", "2, 'C', '001', '400', 1");
    Item("402", 1, "qtdmov, lanest, filori, numori, iteori", "2, 'C', '001', '400', 1");
    TDevolucaoLoadQueryDAO dao("001", "001", "001", "  1", "001", "400", con->TransacaoBancoDAO());
    auto remessas = dao.GetRemessasVinculadas("001", "400");
    ASSERT_NE(remessas, nullptr);
    // Here the origin in each entry is the shipment itself, 401 or 402, not sale 400.
    EXPECT_EQ(Itens(*remessas), (std::map<std::string, std::string>{{"401/1", "2 0 0"}, {"402/1", "2 0 0"}}));
    // Sale 100 has rows pointing at it, but they are returns. With no shipment the result is null,
    // not an empty list, so callers must test it before use.
    EXPECT_EQ(dao.GetRemessasVinculadas("001", "100"), nullptr);
}

} // namespace
