// The instalment readers against the test cluster: KV_REC rows of two sales read by the document's reader and by
// the load DAO, by document and by checkout transaction.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVURecebimentoDAO.h"
#include "fiscal/documents/KVURecebimentoLoadDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/StrUtils.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUTEF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace korvel::test;

// Sale 50 of branch 001 (NF-e 123 of series "1", checkout transaction 555 of printer 001) with five instalments,
// and sale 51 without any.
constexpr const char* kVendas = R"(
INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, trn_id) VALUES
    ('001', '        50', '001', '1 ', '   123', 555), ('001', '        51', '001', '1 ', '   124', 556);
INSERT INTO kv_lid (codfil, numecf, trn_id, instal, vq7_id) VALUES ('001', '001', 555, 1, 70001),
    ('001', '001', 556, 1, 70002);
INSERT INTO kv_rec (codfil, sequen, numpar, subpar, flgest, avista, vlrpar, vlrpgt, codmoe, datven, pagame, portad,
                    cupfis, filrec, seqche, codout, filpgt, codpgt, filusu, codusu, vlrdes, vlrtax, signat, filitf,
                    seqitf, iteitf, subori) VALUES
    ('001', '        50', 1, '01', 'A', 'T', 100.50, NULL, 1, '2026-04-15', NULL, 3, ' 000123456 ', NULL, NULL, NULL,
     '001', '000010', '001', '000007', 1.25, 0.75, 4, '001', '        90', 2, NULL),
    ('001', '        50', 1, '02', 'P', 'F', 50.00, 50.00, 1, '2026-04-15', '2026-04-10 11:30:00', 3, NULL, '002',
     '        77', NULL, NULL, NULL, '001', '000007', NULL, NULL, 5, NULL, NULL, NULL, '1'),
    ('001', '        50', 2, '01', 'A', 'F', 100.50, NULL, 1, '2026-05-15', NULL, 3, NULL, NULL, NULL, 12345, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '        50', 2, '02', 'C', 'F', 10.00, NULL, 1, '2026-05-15', NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    ('001', '        50', 3, '01', 'P', 'F', 100.50, 100.50, 1, '2026-06-15', '2026-06-01', 3, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)";

// Loads two sales and five instalments on top of the common data and opens the connection both
// readers use. There is no DAO member: the document's reader is asked for with an existing sale,
// while the load DAO reads in its constructor, so a test creates one for each set of filters. The
// helpers build a sale from its key, start the load DAO for sale 50 and turn a list into
// comparable text.
class Recebimentos : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        d.Exec(kVendas);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }
    // Makes a sale in memory with nothing but its branch and number, which is all the document's
    // reader needs to find the instalments.
    static std::unique_ptr<TDocEmitido> Venda(const char* pSequen) {
        auto doc = std::make_unique<TDocEmitido>();
        doc->Filial = "001";
        doc->Sequen = pSequen;
        return doc;
    }
    // "NUMPAR/SUBPAR" of each record, sorted: the database gives them in no order.
    static std::string Parcelas(const TKorvelList<TRecebimento>& pLista) {
        std::vector<std::string> parcelas;
        for (const auto& r : pLista)
            parcelas.push_back(r->NumeroParcela() + "/" + r->NumeroSubParcela());
        // Sorting as text matches the numeric order because instalment numbers are padded to two
        // characters. That padding also gives the blank after each comma in the expected strings:
        // " 1/01" + "," + " 1/02".
        std::sort(parcelas.begin(), parcelas.end());
        std::string s;
        for (const std::string& p : parcelas)
            s += (s.empty() ? "" : ",") + p;
        return s;
    }
    // Bound to sale 50. An empty instalment or sub-instalment means no filter on it.
    std::unique_ptr<TRecebimentoLoadQueryDAO> Carrega(const std::string& pParcela, const std::string& pSub,
                                                      bool pAbertas) {
        return std::make_unique<TRecebimentoLoadQueryDAO>("001", "        50", pParcela, pSub, pAbertas,
                                                          con->TransacaoBancoDAO());
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(Recebimentos, DocumentReaderMapsEveryColumn) {
    auto venda = Venda("        50");
    auto lista = TFabricaLojaneDAO::NewRecebimentoDAO(con.get())->CarregaRecebimentos(venda.get());
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 5);
    // The key is branch, sale number, two-character instalment and sub-instalment: "001" + "
    // 50" + " 1" + "01".
    const TRecebimento* aberta = lista->GetPelaChave(Variant(std::string("001        50 101")));
    ASSERT_TRUE(aberta);
    const TRecebimento& a = *aberta;
    EXPECT_EQ(a.NumeroParcela(), " 1");
    EXPECT_EQ(a.NumeroSubParcela(), "01");
    // The records point to the very object passed in, not to a copy, so the sale has to outlive
    // the list.
    EXPECT_EQ(a.DocEmitido, venda.get());
    EXPECT_TRUE(a.AVista);
    EXPECT_EQ(a.Situacao, TEnumSituacaoRecebimento::paAberto);
    EXPECT_EQ(a.ValorParcela, Currency(100.5));
    EXPECT_EQ(a.DataVencimento, EncodeDate(2026, 4, 15));
    // A NULL payment date reads as the empty date.
    EXPECT_EQ(a.DataPagamento, TDateTime());
    EXPECT_EQ(a.CodigoPortador, 3);
    // The column holds ' 000123456 '. The blanks are trimmed and the nine digits cut to the first
    // eight.
    EXPECT_EQ(a.CupomFiscal(), "00012345");
    EXPECT_EQ(a.CodigoMoeda, 1);
    EXPECT_EQ(a.ValorDesconto, Currency(1.25));
    EXPECT_EQ(a.ValorTaxas, Currency(0.75));
    EXPECT_EQ(a.SinalAtivo, 4);
    ASSERT_TRUE(a.Usuario);
    EXPECT_EQ(a.Usuario->Chave, "001000007");
    ASSERT_TRUE(a.ItemTEF);
    // The TEF item is known by its number and its parent's branch and number; its own key stays
    // empty, as does the cheque's further down.
    EXPECT_EQ(a.ItemTEF->Chave, "");
    EXPECT_EQ(a.ItemTEF->NumeroItem, 2);
    ASSERT_TRUE(a.ItemTEF->TEF);
    EXPECT_EQ(a.ItemTEF->TEF->Filial + "|" + a.ItemTEF->TEF->Sequen, "001|        90");
    EXPECT_FALSE(a.Cheque);
    ASSERT_TRUE(a.Plano);
    EXPECT_EQ(a.Plano->Chave + "|" + a.Plano->Filial + "|" + a.Plano->Codigo, "001000010|001|000010");
    // A NULL original sub-instalment gives two blanks, and '1' in the next record is right-aligned
    // to " 1".
    EXPECT_EQ(a.SubParcelaOriginal(), "  ");

    // Paid by a cheque taken at branch 002: the cheque is looked for in the instalment's own branch.
    const TRecebimento& paga = *lista->GetPelaChave(Variant(std::string("001        50 102")));
    EXPECT_EQ(paga.Situacao, TEnumSituacaoRecebimento::paPago);
    EXPECT_EQ(paga.DataPagamento, EncodeDateTime(2026, 4, 10, 11, 30, 0, 0));
    EXPECT_FALSE(paga.AVista);
    ASSERT_TRUE(paga.Cheque);
    EXPECT_EQ(paga.Cheque->Filial + "|" + paga.Cheque->Sequen, "001|        77");
    EXPECT_EQ(paga.Cheque->Chave, "");
    EXPECT_FALSE(paga.ItemTEF);
    EXPECT_FALSE(paga.Plano);
    EXPECT_EQ(paga.SubParcelaOriginal(), " 1");

    const TRecebimento& outros = *lista->GetPelaChave(Variant(std::string("001        50 201")));
    EXPECT_EQ(outros.CodigoOutros(), "12345");
    // Without FILUSU and CODUSU the user is one of an empty key.
    ASSERT_TRUE(outros.Usuario);
    EXPECT_EQ(outros.Usuario->Chave, "");
}

TEST_F(Recebimentos, DocumentWithoutInstalmentsGivesAnEmptyList) {
    auto venda = Venda("        51");
    auto lista = TFabricaLojaneDAO::NewRecebimentoDAO(con.get())->CarregaRecebimentos(venda.get());
    // No rows means an empty list, not a null pointer.
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Count(), 0);
}

TEST_F(Recebimentos, UnknownSituationStopsTheLoad) {
    // One unreadable row among five is enough to stop the load; the row is not skipped.
    d.Exec("UPDATE kv_rec SET flgest = 'Z' WHERE numpar = 2 AND subpar = '01'");
    auto venda = Venda("        50");
    auto dao = TFabricaLojaneDAO::NewRecebimentoDAO(con.get());
    try {
        dao->CarregaRecebimentos(venda.get());
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Situacao de recebimento desconhecida.");
    }
    // The load DAO reads while it is being constructed, so the exception leaves the constructor
    // itself.
    EXPECT_THROW(Carrega("", "", false), std::exception);
}

// The filters of the load DAO, one line per case; the open-only filter applies only without a sub-instalment.
TEST_F(Recebimentos, LoadDaoFilters) {
    // Open rows are those with flgest 'A', here 1/01 and 2/01. With a sub-instalment given, the
    // flag has no effect: "02" returns the paid 1/02 and the cancelled-looking 2/02 even with
    // Abertas set. "1" and "01" name the same instalment, and a number that does not exist gives
    // an empty list.
    const struct {
        const char* Parcela;
        const char* Sub;
        bool Abertas;
        const char* Esperado;
    } casos[] = {
        {"", "", false, " 1/01, 1/02, 2/01, 2/02, 3/01"},
        {"", "", true, " 1/01, 2/01"},
        {"01", "", true, " 1/01"},
        {"1", "", false, " 1/01, 1/02"},
        {"01", "02", true, " 1/02"},
        {"", "02", true, " 1/02, 2/02"},
        {"04", "", false, ""},
    };
    for (const auto& c : casos) {
        auto dao = Carrega(c.Parcela, c.Sub, c.Abertas);
        const std::string lidas = Parcelas(*dao->List);
        EXPECT_EQ(lidas, c.Esperado) << c.Parcela << "/" << c.Sub << " " << c.Abertas;
    }
}

// Each record has a document of its own, made from KV_VEN, and keeps it once the DAO is gone.
TEST_F(Recebimentos, RecordsOutliveTheirDao) {
    std::unique_ptr<TKorvelList<TRecebimento>> lista;
    {
        auto dao = Carrega("01", "01", false);
        // The DAO owns the list until LiberaLista hands it over. The flag then turns false, which
        // keeps the DAO from destroying records that now belong to the caller.
        EXPECT_TRUE(dao->destruirLista());
        lista = dao->LiberaLista();
        EXPECT_FALSE(dao->destruirLista());
        EXPECT_FALSE(dao->Query->Active());
    }
    ASSERT_EQ(lista->Count(), 1);
    const TRecebimento& r = *(*lista)[0];
    // DocEmitido is declared with a more general type, so the cast also checks that the load DAO
    // made a real TDocEmitido.
    const auto* doc = dynamic_cast<const TDocEmitido*>(r.DocEmitido);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Chave, "");
    EXPECT_EQ(doc->Filial.Texto() + "|" + doc->Sequen.Texto() + "|" + doc->SerieInterna.Texto(), "001|        50|1 ");
    // The note number is stored as the text '   123' and read as a number, while the series keeps
    // its trailing blank.
    EXPECT_EQ(doc->Documento, 123);
    // AVISTA is not read by the load DAO.
    EXPECT_FALSE(r.AVista);
    EXPECT_EQ(r.Usuario->Chave, "001000007");
    EXPECT_EQ(r.ItemTEF->TEF->Sequen, "        90");
}

TEST_F(Recebimentos, ByCheckoutTransactionTheFirstInstalmentsOpenRows) {
    // Every instalment number with an open row, whichever row comes first.
    d.Exec("DELETE FROM kv_rec WHERE numpar = 3");
    // 70001 with installation 1 is the kv_lid row of transaction 555, which leads to sale 50.
    TRecebimentoLoadQueryDAO dao(70001, 1, con->TransacaoBancoDAO());
    ASSERT_GT(dao.List->Count(), 0);
    // One instalment number only, and every open row of it.
    const std::string numero = (*dao.List)[0]->NumeroParcela();
    for (const auto& r : *dao.List) {
        EXPECT_EQ(r->NumeroParcela(), numero);
        EXPECT_EQ(r->Situacao, TEnumSituacaoRecebimento::paAberto);
    }
    EXPECT_EQ(dao.List->Count(), d.Inteiro("SELECT count(*) FROM kv_rec WHERE sequen = '        50' AND flgest = 'A' "
                                           "AND numpar = " +
                                           Trim(numero)));

    // Three ways to find nothing: 70002 belongs to sale 51, which has no instalments; 0 matches no
    // transaction; and 70001 is asked for with installation 2 instead of 1. Unlike the filtered
    // load, which gives an empty list, this constructor raises.
    for (int64_t id : {int64_t{70002}, int64_t{0}, int64_t{70001}}) {
        const int instalacao = id == 70001 ? 2 : 1;
        try {
            TRecebimentoLoadQueryDAO nenhum(id, instalacao, con->TransacaoBancoDAO());
            ADD_FAILURE() << id << " found";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Recebimento(s) não localizado(s)");
        }
    }
}

} // namespace
