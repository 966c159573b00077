// The goods-separation writer against the test cluster: one table of counted separations and what they leave in
// KV_IVO, KV_IOR and KV_IVEXIPE; the quantity checks alone.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUSeparacaoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "fiscal/documents/tests/support/LogisticaTeste.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace korvel::test;
using enum TEnumSituacaoSeparacao;

// Each test starts with two open separation rows, 901 and 902, for items 1 and 2 of one DAV.
// Separa loads a row, applies the counts and calls the writer; Separacoes, ItensDav and Encomendas
// then sum up the three tables as short texts to compare.
class Separacao : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroLogistica(d);
        // The rows of both DAV items, the first on an open manifest.
        d.Exec("INSERT INTO kv_rom (codfil, sequen, flgest) VALUES ('001', '         5', 'A');"
               "INSERT INTO kv_ivo (filvol, sequen, filped, tipped, numped, numite, flgest, contem, qtdfal, filrom,"
               " seqrom, signat) VALUES"
               " ('001', '       901', '001', 'O', '00000090', 1, 'A', 0, 0, '001', '         5', 3),"
               " ('001', '       902', '001', 'O', '00000090', 2, 'A', 0, 0, '001', '         5', 3)");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetSeparacaoSaveDAO(con.get());
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Read on the writer's connection, inside its open transaction.
    std::string Texto(const std::string& sql) {
        auto q = con->NewQuery();
        q->SQL().SetText(sql);
        q->Open();
        return q->Fields(0).AsString();
    }
    // Reads every row of the table, so a row created by a split shows up without being asked for.
    // The casts fix two decimals, and "~" stands for a row that is on no manifest.
    std::string Separacoes() {
        return Texto("SELECT string_agg(numite || ':' || flgest || ':' || contem::numeric(15,2) || ':' || "
                     "qtdfal::numeric(15,2) || ':' || COALESCE(filrom, '~'), ',' ORDER BY numite, sequen) FROM kv_ivo");
    }
    std::string ItensDav() {
        return Texto("SELECT string_agg(numite || ':' || qtdite::numeric(15,2), ',' ORDER BY numite) FROM kv_ior");
    }
    // Only item 2 has a supplier order at the start, so the text begins as "2:10.00".
    std::string Encomendas() {
        return Texto("SELECT string_agg(numite || ':' || qtdenc::numeric(15,2), ',' ORDER BY numite) FROM kv_ivexipe");
    }
    // The stored row of pSequen with the counts of pMonta, separated alone.
    std::unique_ptr<TSeparacaoRetorno> Separa(const std::string& pSequen,
                                              const std::function<void(TSeparacao&)>& pMonta) {
        TKorvelList<TSeparacao> lista;
        // Loading raises for a key that is not stored, in which case pMonta is never called.
        auto s = dao->carregaSeparacao("001", pSequen);
        pMonta(*s);
        lista.Add(std::move(s));
        return dao->Separar(lista);
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TSeparacaoSaveDAO> dao;
};

// One case: the state and counts that go in, the result returned, and the contents of the three
// tables afterwards.
struct TCasoSeparacao {
    const char* Caso;
    const char* Armazenada; // FLGEST of row 901 before
    const char* Sequen;
    // Quantity separated. Together with Faltas it is held against the 10 of the DAV item, and what
    // neither covers remains to be separated.
    Currency Contem;
    Currency Faltas;
    TEnumRetorno Tipo;
    const char* Mensagem;
    const char* Separacoes; // NUMITE:FLGEST:CONTEM:QTDFAL:FILROM by DAV item
    const char* ItensDav;
    const char* Encomendas;
    // Number of order summaries returned: one when something was separated, none when all is
    // missing, returned or refused.
    int Resumos;
};

// The cases turn on 10 minus what was counted. With 6 separated and none missing, 4 remain open:
// item 1 shrinks to 6 and a new item 3 of 4 gets an open row. With 6 separated and 4 missing
// nothing remains open, and the new row of item 3 is written as missing. With all 10 missing there
// is nothing to split, so the row itself changes to F.
const TCasoSeparacao kCasos[] = {
    {"everything separated: only updated", "A", "       901", Currency(10), Currency(0), tfOk, "",
     "1:P:10.00:0.00:001,2:A:0.00:0.00:001", "1:10.00,2:10.00", "2:10.00", 1},
    {"6 of 10: the rest goes to a new DAV item and a new open row off the manifest", "A", "       901", Currency(6),
     Currency(0), tfOk, "", "1:P:6.00:0.00:001,2:A:0.00:0.00:001,3:A:0.00:0.00:~", "1:6.00,2:10.00,3:4.00", "2:10.00",
     1},
    {"everything missing: no split, off the manifest, no summary", "A", "       901", Currency(0), Currency(10), tfOk,
     "", "1:F:0.00:10.00:~,2:A:0.00:0.00:001", "1:10.00,2:10.00", "2:10.00", 0},
    {"6 separated and 4 missing: the 4 go to a missing row of their own", "A", "       901", Currency(6), Currency(4),
     tfOk, "", "1:P:6.00:0.00:001,2:A:0.00:0.00:001,3:F:0.00:4.00:~", "1:6.00,2:10.00,3:4.00", "2:10.00", 1},
    {"an ordered item split 6 + 4 leaves supplier orders of 6 and 4", "A", "       902", Currency(6), Currency(0), tfOk,
     "", "1:A:0.00:0.00:001,2:P:6.00:0.00:001,3:A:0.00:0.00:~", "1:10.00,2:6.00,3:4.00", "2:6.00,3:4.00", 1},
    {"to return: no sum check, written cancelled", "D", "       901", Currency(12), Currency(0), tfOk, "",
     "1:C:12.00:0.00:001,2:A:0.00:0.00:001", "1:10.00,2:10.00", "2:10.00", 0},
    {"a product without decimals refuses 2.5 and nothing is written", "A", "       901", Currency(2.5), Currency(0),
     tfErro, "Produto não aceita decimais. Quantidade: R$ 2,50.\r\n", "1:A:0.00:0.00:001,2:A:0.00:0.00:001",
     "1:10.00,2:10.00", "2:10.00", 0},
};

TEST_F(Separacao, CountedSeparationsLeaveTheirRows) {
    for (const TCasoSeparacao& c : kCasos) {
        // Each case runs in a transaction of its own that is rolled back, so all start from the
        // same rows.
        con->StartTransaction();
        // This goes through d and not through con, so the rollback below does not undo it. It has
        // to come before Separa: once the writer has changed the row, PostgreSQL would make this
        // update wait for the writer's transaction to end.
        d.Exec(std::string("UPDATE kv_ivo SET flgest = '") + c.Armazenada + "' WHERE sequen = '       901'");
        auto r = Separa(c.Sequen, [&](TSeparacao& s) {
            s.Contem = c.Contem;
            s.QtdFaltas = c.Faltas;
        });
        EXPECT_EQ(r->Retorno.Tipo, c.Tipo) << c.Caso << ": " << r->Retorno.Mensagem;
        EXPECT_EQ(r->Retorno.Mensagem, c.Mensagem) << c.Caso;
        EXPECT_EQ(Separacoes(), c.Separacoes) << c.Caso;
        EXPECT_EQ(ItensDav(), c.ItensDav) << c.Caso;
        EXPECT_EQ(Encomendas(), c.Encomendas) << c.Caso;
        // An ASSERT and not an EXPECT, because the block below reads element 0.
        ASSERT_EQ(r->ListaOrcamentosSeparacao.Count(), c.Resumos) << c.Caso;
        if (c.Resumos) {
            const TSeparacaoOrcamento& o = *r->ListaOrcamentosSeparacao[0];
            EXPECT_EQ(o.Codfil + o.NumPed, "00100000090") << c.Caso;
            EXPECT_EQ(o.TipPed, TEnumTipoPedido::tpDAV) << c.Caso;
            EXPECT_FALSE(o.OrcamentoTotalmenteSeparado) << c.Caso; // the other item's row is still open
        }
        con->Rollback();
        // Puts back the state set through d at the top of the loop. It must follow the rollback,
        // which releases the rows the writer had locked.
        d.Exec("UPDATE kv_ivo SET flgest = 'A'");
    }
}

TEST_F(Separacao, TheNewRowsCopyEveryColumnOfTheSourceAndTheValuesOfTheSplit) {
    // The column is created by the test, so the writer cannot know its name; the value reaches the
    // new row only if the copy takes whatever columns the table has.
    d.Exec("ALTER TABLE kv_ivo ADD COLUMN obsext VARCHAR(20); UPDATE kv_ivo SET obsext = 'caixa 7'");
    auto r = Separa("       901", [](TSeparacao& s) { s.Contem = Currency(6); });
    ASSERT_EQ(r->Retorno.Tipo, tfOk) << r->Retorno.Mensagem;
    // Not everything is copied: SIGNAT is 3 in the source and starts at 0 in the new row, which
    // also gets a ten-character sequence of its own and a filled DATHOR.
    EXPECT_EQ(Texto("SELECT obsext || '|' || signat || '|' || (dathor IS NOT NULL) || '|' || length(sequen) FROM kv_ivo"
                    " WHERE numite = 3"),
              "caixa 7|0|true|10");
    // The DAV item of 10 valued 50 is split into 6 of 30 and 4 of 20.
    EXPECT_EQ(Texto("SELECT string_agg(numite || ':' || vlrcus::numeric(15,2) || ':' || ordite, ',' ORDER BY numite)"
                    " FROM kv_ior WHERE numite <> 2"),
              "1:30.00:1,3:20.00:3");
}

TEST_F(Separacao, AStoredSeparationIsLoadedWithItsProductAndManifestOrRaises) {
    auto s = dao->carregaSeparacao("001", "       902");
    EXPECT_EQ(s->SituacaoSeparacao(), ssAberto);
    // The quantity to separate comes from the DAV item; the separation row itself was stored with
    // zeros.
    EXPECT_EQ(s->QtdSeparar, Currency(10));
    EXPECT_TRUE(s->AceitaDecimais);
    EXPECT_EQ(s->QtdMultipla, Currency(0.5));
    EXPECT_EQ(s->ItemOrcamento()->NumeroItem, 2);
    EXPECT_TRUE(s->ItemOrcamento()->Encomendado);
    EXPECT_EQ(s->Romaneio()->Sequen(), "         5");
    try {
        // The empty function changes nothing, as the error is expected from the load.
        Separa("       999", [](TSeparacao&) {});
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Separação não encontrada:001       999");
    }
    // Built by hand to get past carregaSeparacao. Separar raises on its own for a row that is not
    // stored, whereas a refused quantity comes back as tfErro.
    TKorvelList<TSeparacao> lista;
    auto falta = std::make_unique<TSeparacao>();
    falta->Filial = "001";
    falta->Sequen = "       999";
    lista.Add(std::move(falta));
    EXPECT_THROW(dao->Separar(lista), std::exception);
}

// Works on objects alone, without a database. Quantities are compared as whole numbers of
// ten-thousandths: 4.00 is 40000 and 6.00 is 60000, remainder 40000, so 4 is refused. For
// 300000.30 the number is 3000003000, beyond a signed 32-bit integer, and dividing by 5000 leaves
// 3000.
TEST(SeparacaoValidacao, QuantityChecks) {
    const struct {
        const char* Caso;
        bool Decimais;
        Currency Multipla;
        Currency Separar;
        Currency Contem;
        Currency Faltas;
        TEnumSituacaoSeparacao Situacao;
        // The complete text of validar, where an empty one means accepted. Messages add up: with 6
        // missing of 5, the missing quantity is too large and so is the sum 0 + 6, hence two
        // lines.
        const char* Texto;
    } casos[] = {
        {"more missing than to separate", true, Currency(0), Currency(5), Currency(0), Currency(6), ssAberto,
         "Valor para \"Faltas\" não pode ser maior que a quantidade a ser separada.\r\n"
         "Está se tentando separar uma quantidade maior que a quantidade a ser separada.\r\n"},
        {"to return skips the sum check", true, Currency(0), Currency(10), Currency(12), Currency(0), ssDevolver, ""},
        {"no decimals", false, Currency(0), Currency(10), Currency(2.5), Currency(0), ssAberto,
         "Produto não aceita decimais. Quantidade: R$ 2,50.\r\n"},
        {"multiple 0 is no check", true, Currency(0), Currency(10), Currency(3.3), Currency(0), ssAberto, ""},
        {"4 is no multiple of 6", true, Currency(6), Currency(10), Currency(4), Currency(0), ssAberto,
         "Produto com quantidade múltipla de R$ 6,00 não aceita a quantidade R$ 4,00.\r\n"
         "nQtd=40000 nQtdMul=60000 mod=40000"},
        {"a large multiple of 0.50", true, Currency(0.5), Currency(400000), Currency(300000.5), Currency(0), ssAberto,
         ""},
        {"a large quantity off the multiple", true, Currency(0.5), Currency(400000), Currency(300000.3), Currency(0),
         ssAberto,
         "Produto com quantidade múltipla de R$ 0,50 não aceita a quantidade R$ 300.000,30.\r\n"
         "nQtd=3000003000 nQtdMul=5000 mod=3000"},
    };
    for (const auto& c : casos) {
        // A new object for each case, so no value of the previous one remains.
        TSeparacao s;
        s.AceitaDecimais = c.Decimais;
        s.QtdMultipla = c.Multipla;
        s.QtdSeparar = c.Separar;
        s.Contem = c.Contem;
        s.QtdFaltas = c.Faltas;
        // The status matters to the check: 12 of 10 passes only because the status is ssDevolver.
        s.SetSituacaoSeparacao(c.Situacao);
        EXPECT_EQ(s.validar(), c.Texto) << c.Caso;
    }
}

TEST(SeparacaoValidacao, LettersCloneAndTheMissingStatus) {
    TSeparacao s;
    s.Filial = "001";
    s.Sequen = "         1";
    s.Contem = Currency(3);
    s.QtdMultipla = Currency(2);
    s.PreenchePedidoDeCompraItem("1", "100", 4);
    s.SetSituacaoSeparacaoStr("O");
    EXPECT_EQ(s.getSituacaoStr(), "O");
    // An unknown letter is ignored and the status set before it stays.
    s.SetSituacaoSeparacaoStr("Z");
    EXPECT_EQ(s.SituacaoSeparacao(), ssEncomendado);
    auto romaneio = std::make_unique<TRomaneio>();
    romaneio->SetFilial("001");
    romaneio->SetSequen("5");
    s.SetRomaneio(std::move(romaneio));
    // The clone takes key, count and purchase order item, but neither the multiple nor the
    // manifest.
    auto c = s.Clone();
    EXPECT_EQ(c->Filial + c->Sequen, "001         1");
    EXPECT_EQ(c->Contem, Currency(3));
    EXPECT_EQ(c->QtdMultipla, Currency(0));
    // Romaneio() still gives an object here, with an empty branch, so it can be read without a
    // null check.
    EXPECT_EQ(c->Romaneio()->Filial(), "");
    EXPECT_EQ(c->PedidoDeCompraItem()->PedidoDeCompra()->Filial() +
                  c->PedidoDeCompraItem()->PedidoDeCompra()->NumeroPedido(),
              "001     100");
    EXPECT_EQ(c->PedidoDeCompraItem()->NumeroItem, 4);
    // The clone has a DAV item object of its own, so changing one does not change the other.
    EXPECT_NE(c->ItemOrcamento(), s.ItemOrcamento());
    // Setting the missing status empties the manifest as a side effect, in line with the "~" of
    // the F rows in the table of cases.
    s.SetSituacaoSeparacao(ssFalta);
    EXPECT_EQ(s.Romaneio()->Filial() + s.Romaneio()->Sequen(), "");
}

} // namespace
