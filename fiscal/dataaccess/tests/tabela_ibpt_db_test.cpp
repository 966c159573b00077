/*
 * Checks the approximate-tax calculation and the demo data against a real PostgreSQL test
 * database. The fixture inserts rate rows that differ in code length, state and validity, and a
 * document whose participant lives in SP; Item adds lines to that document, and the DAO then
 * writes amounts into the lines and the source text into the document. Lines without a usable rate
 * must come out as they went in. The last test loads the demo rows through their SQL functions and
 * reads them back through the DAOs.
 */
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"

#include "shared/base/KVUKorvelException.h"
#include "shared/dao/tests/support/DaoTestDatabase.h"
#include "shared/domain/KVUDocEmitido.h"
#include "shared/domain/KVUDocEmitidoItem.h"
#include "shared/domain/KVUNatureza.h"
#include "shared/domain/KVUProdutoServico.h"

#include <gtest/gtest.h>

namespace {

using namespace korvel::test;

// Both operands are Currency, so 1345 becomes 13.45; a division of integers would drop the cents.
Currency Centavos(int pCentavos) {
    return Currency(pCentavos) / Currency(100);
}

class TabelaIBPT : public ::testing::Test {
protected:
    void SetUp() override {
        // One row for each case: a full code valid today, a four-digit code for the chapter
        // lookup, a row for another state and one that expired yesterday. The validity windows
        // hang on Agora(), so the tests do not age.
        d.Exec("INSERT INTO kv_ibp (codigo, sigest, datini, datfim, alifednac, aliest, alimun, fonte) VALUES"
               " ('12345678', 'SP', Agora() - INTERVAL '1 day', Agora() + INTERVAL '1 day', 13.45, 18, 0,"
               "  'IBPT/empresometro.com.br 24.1.A tabela de dezembro'),"
               " ('1122', 'SP', Agora() - INTERVAL '1 day', Agora() + INTERVAL '1 day', 4.2, 7, 2.5, 'curta'),"
               " ('87654321', 'RJ', Agora() - INTERVAL '1 day', Agora() + INTERVAL '1 day', 10, 10, 10, 'RJ'),"
               " ('55556666', 'SP', Agora() - INTERVAL '30 days', Agora() - INTERVAL '1 day', 10, 10, 10, 'velha')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        auto endereco = std::make_unique<TEndereco>("0011");
        // The state of this address decides which rows apply: SP finds the first two and passes
        // over the RJ one.
        endereco->SiglaUF = "SP";
        participante.EnderecoList().Add(std::move(endereco));
        doc.Participante = &participante;
    }

    TDocEmitidoItem& Item(const char* pNcm, Currency pValor) {
        auto item = std::make_unique<TDocEmitidoItem>(std::to_string(doc.GetItens()->Count() + 1), &doc);
        item->Produto = std::make_unique<TProdutoServico>();
        item->Produto->SetCodNcm(pNcm);
        item->ValorTotalSemIPI = pValor;
        // amounts of an earlier calculation
        item->ImpostosFederaisIBPT = Centavos(111);
        item->ImpostosEstaduaisIBPT = Centavos(222);
        item->ImpostosMunicipaisIBPT = Centavos(333);
        // Taken before the move, which leaves item empty.
        TDocEmitidoItem& ref = *item;
        doc.GetItens()->Add(std::move(item));
        return ref;
    }

    // Members are destroyed in reverse order: the connection closes before the test database goes,
    // and doc goes before the participant it points to.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TParceiro participante;
    TDocEmitido doc;
};

TEST_F(TabelaIBPT, ApproximateTaxesOfEveryItem) {
    struct Caso {
        const char* Ncm;
        int Valor, Federal, Estadual, Municipal; // in cents
    };
    // At 100.00 the first row gives 13.45, 18.00 and 0. For 33.33 the state share is 7% = 2.3331,
    // so 2.33, and the municipal one 2.5% = 0.83325, so 0.83.
    const Caso casos[] = {
        {"12345678", 10000, 1345, 1800, 0},
        // a chapter (two digits) takes a row whose code begins with it; each amount rounded to 2 decimals:
        // 33.33 x 4.2% = 1.39986
        {"11", 3333, 140, 233, 83},
        // no row for the state, an expired row, an NCM that is no NCM: as they were
        {"87654321", 10000, 111, 222, 333},
        {"55556666", 10000, 111, 222, 333},
        {"123", 10000, 111, 222, 333},
    };
    for (const auto& c : casos)
        Item(c.Ncm, Centavos(c.Valor));
    TFabricaLojaneDAO::GetTabelaIBPTDAO(con.get())->CalculaImpostosIBPT(doc);
    for (int i = 0; i < doc.GetItens()->Count(); ++i) {
        const Caso& c = casos[i];
        const TDocEmitidoItem& item = *doc.GetItens()->Items(i);
        SCOPED_TRACE(c.Ncm);
        EXPECT_EQ(Currency(item.ImpostosFederaisIBPT), Centavos(c.Federal));
        EXPECT_EQ(Currency(item.ImpostosEstaduaisIBPT), Centavos(c.Estadual));
        EXPECT_EQ(Currency(item.ImpostosMunicipaisIBPT), Centavos(c.Municipal));
    }
    // The last item with a row gives the source.
    EXPECT_EQ(doc.FonteIBPT.Texto(), "curta");
}

TEST_F(TabelaIBPT, SourceCutTo34AndNoChangeWithoutARow) {
    // The only row with this code belongs to RJ, so the earlier source text has to survive the
    // calculation.
    Item("87654321", Centavos(1000));
    auto dao = TFabricaLojaneDAO::NewTabelaIBPTDAO(con.get());
    doc.FonteIBPT = "anterior";
    dao->CalculaImpostosIBPT(doc);
    EXPECT_EQ(doc.FonteIBPT.Texto(), "anterior");

    // The document now has two lines, and the one with a row is enough to replace the source. The
    // stored text is longer than 34 characters and ends in the middle of "tabela".
    Item("12345678", Centavos(1000));
    dao->CalculaImpostosIBPT(doc);
    EXPECT_EQ(doc.FonteIBPT.Texto(), "IBPT/empresometro.com.br 24.1.A ta");

    TDocEmitido semEndereco;
    // Without a participant there is no state to look rates up by, and the calculation refuses the
    // document.
    semEndereco.Participante = nullptr;
    EXPECT_THROW(dao->CalculaImpostosIBPT(semEndereco), TKorvelException);
}

} // namespace

namespace {

TEST(DemoParceiros, TheDemoRowsServeTheDAOs) {
    korvel::test::DaoTestDatabase d;
    // The partners are loaded twice on purpose: rows doubled by the second run would show in the
    // address count and in the sum of 70 below.
    d.Exec("SELECT carrega_demo_retaguarda(); SELECT carrega_demo_parceiros(); SELECT carrega_demo_parceiros()");
    auto con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    TLojaneUtilDAO* util = GetLojaneUtilDAO(con->Controlador());
    auto fornecedor = util->ParceiroDAO()->carregaParceiro("1", "501");
    ASSERT_NE(fornecedor, nullptr);
    EXPECT_EQ(fornecedor->InscricaoEstadual, "110042490119");
    EXPECT_EQ(fornecedor->RelacaoParceiro().count(TEnumRelacaoParceiro::rpFornecedor), 1u);
    auto exterior = util->EnderecoDAO()->carregaEnderecos("1", "503", "", 0);
    ASSERT_EQ(exterior->Count(), 1);
    EXPECT_EQ(exterior->Items(0)->SiglaUF, "EX");

    TDocEmitido doc;
    doc.Filial = "001";
    doc.SerieInterna = "1";
    doc.NaturezaFiscal = std::make_unique<TNatureza>();
    doc.NaturezaFiscal->TipNat = TEnumTipoNatureza::TEnumTipoNatureza_Venda;
    util->SetObservacaoFiscal(doc);
    EXPECT_EQ(doc.ObservacaoFiscal.Texto(), "Documento emitido pela filial 001 na série 1");
    // The table holds the code padded with blanks on the left to six characters, while the DAO
    // calls above take it without padding.
    EXPECT_EQ(d.Texto("SELECT SUM(vlrlan) FROM kv_bon WHERE codcli = '   502'"), "70");
}

} // namespace
