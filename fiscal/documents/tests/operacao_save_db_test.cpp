// The cashier-operation writer against the test cluster: the KV_OPE rows of a list of operations, read back.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUOperacaoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/rtl/AbstractError.h"
#include "shared/domain/KVUCheque.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVUFinanceiro.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVURecebimentoDeTerceiro.h"
#include "shared/domain/KVUSangriaOuReforco.h"
#include "shared/domain/KVUTEF.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace korvel::test;

// Operations of checkout 001 and what they point to, owned here as a checkout's loader owns them.
struct TOperacoes {
    // The list owns the operations, while these hold plain pointers to the user and to the entries
    // of Objetos. The whole struct must therefore stay alive while the writer works on the list.
    TKorvelList<TOperacaoCaixa> Lista;
    TUsuario Usuario{"001000001"};
    std::vector<std::unique_ptr<TKorvelObject>> Objetos;

    // Creates an object, keeps it in Objetos and returns a plain pointer. The pointer stays valid
    // when the vector grows, because only the owning pointers move and not the objects.
    template <class T> T* Novo() {
        auto p = std::make_unique<T>();
        T* raw = p.get();
        Objetos.push_back(std::move(p));
        return raw;
    }
    TFinanceiro* NovoFinanceiro(const std::string& pSequen) {
        auto* f = Novo<TFinanceiro>();
        f->Filial = "001";
        f->Sequen = pSequen;
        return f;
    }
    // Appends an operation with the fields that all cases share and returns it, so a case sets
    // only what it is about. The fixed moment, user and coupon are what the final count in
    // RowsOfTheCases looks for.
    TOperacaoCaixa& Adiciona(Currency pValor) {
        auto o = std::make_unique<TOperacaoCaixa>();
        o->Filial = "001";
        o->Numecf = "001";
        o->Trn_id = 5001;
        // The count is read before the operation is added, so the first one gets number 1, the
        // next 2 and so on.
        o->Numite = Lista.Count() + 1;
        o->Vlrope = pValor;
        o->Datope = EncodeDateTime(2026, 3, 15, 10, 20, 30, 0);
        o->Usuario = &Usuario;
        o->Cupfis = "   123";
        o->Meipgt = true;
        // The reference is taken before the move because the local pointer is empty afterwards;
        // the object itself stays where it is.
        TOperacaoCaixa& nova = *o;
        Lista.Add(std::move(o));
        return nova;
    }
};

// A case fills a fresh set of operations and names the rows it should leave, joined by ";" in
// NUMITE order.
struct TCasoOpe {
    const char* Caso;
    std::function<void(TOperacoes&)> Monta;
    // Per row: NUMITE|VLROPE|MEIPGT|FILREC SEQREC NUMPAR SUBPAR|CAMBIO|FILFIN SEQFIN CODCAI|FILCCC SEQCCC|FILTEF SEQTEF
    // CARTAO TIPCAR|FILCHR SEQCHR|OUTROS|FILRTT SEQRTT, "~" for NULL.
    const char* Linhas;
};

const std::vector<TCasoOpe>& Casos() {
    static const std::vector<TCasoOpe> casos{
        {"an empty list inserts nothing", [](TOperacoes&) {}, ""},
        {"a withdrawal with a bonus redemption takes the withdrawal's posting and cash box",
         [](TOperacoes& o) {
             // Both the withdrawal and the bonus redemption bring a posting here, 0071 and 0099,
             // but a row has room for one: 0071 wins, together with cash box 4.
             TOperacaoCaixa& op = o.Adiciona(Currency(-50));
             op.Meipgt = false;
             op.SangriaOuReforco = o.Novo<TSangriaOuReforco>();
             op.SangriaOuReforco->Financeiro = o.NovoFinanceiro("      0071");
             op.CodigoCaixa = "4";
             op.ResgateBonus = o.NovoFinanceiro("      0099");
         },
         "1|-50.0000|F|~ ~ ~ ~|~|001       0071 4|~ ~|~ ~ ~ ~|~ ~|~|~ ~"},
        {"a bonus redemption alone gives its posting and no cash box",
         [](TOperacoes& o) { o.Adiciona(Currency(5)).ResgateBonus = o.NovoFinanceiro("      0099"); },
         "1|5.0000|T|~ ~ ~ ~|~|001       0099 ~|~ ~|~ ~ ~ ~|~ ~|~|~ ~"},
        {"a card operation writes the card key and kind and no cheque; the row after a cheque has no cheque",
         [](TOperacoes& o) {
             // The three operations go through one call, so a value left over from the row before
             // would show: the cheque must be gone in row 2, and the card in row 3.
             auto* cheque = o.Novo<TCheque>();
             cheque->Filial = "001";
             cheque->Sequen = "      0012";
             o.Adiciona(Currency(30)).cheque = cheque;
             auto* tef = o.Novo<TTEF>();
             tef->Filial = "001";
             tef->Sequen = "      0033";
             tef->CartaoChave = 17;
             // The debit kind is stored as the letter D after the card key 17.
             tef->TipoOperacao = TEnumTipoOperacaoTEF::toDebito;
             o.Adiciona(Currency(20)).TEF = tef;
             o.Adiciona(Currency(1.25)).Outros = "8";
         },
         "1|30.0000|T|~ ~ ~ ~|~|~ ~ ~|~ ~|~ ~ ~ ~|001       0012|~|~ ~;"
         "2|20.0000|T|~ ~ ~ ~|~|~ ~ ~|~ ~|001       0033 17 D|~ ~|~|~ ~;"
         "3|1.2500|T|~ ~ ~ ~|~|~ ~ ~|~ ~|~ ~ ~ ~|~ ~|8|~ ~"},
        {"an instalment, a foreign currency, store credit and a receipt for another company",
         [](TOperacoes& o) {
             // The instalment is identified through its document: branch and SEQUEN come from
             // DocEmitido, the two numbers from the receipt. The expected text has two blanks
             // between 3 and 1, one from the query and one from the stored padding.
             auto* doc = o.Novo<TDocEmitido>();
             doc->Filial = "001";
             doc->Sequen = "        55";
             auto* rec = o.Novo<TRecebimento>();
             rec->DocEmitido = doc;
             rec->SetNumeroParcela("3");
             rec->SetNumeroSubParcela("1");
             TOperacaoCaixa& parcela = o.Adiciona(Currency(100));
             parcela.Recebimento = rec;
             // The currency is given as text and stored as a number; text that is no number is
             // covered by the second test.
             parcela.CodigoMoeda = "2";
             auto* ccc = o.Novo<TContaCorrente>();
             ccc->Filial = "001";
             ccc->Sequen = "      0044";
             o.Adiciona(Currency(10)).ContaCorrente = ccc;
             auto* rtt = o.Novo<TRecebimentoDeTerceiro>();
             rtt->Filial = "001";
             rtt->Sequenciador = "      0066";
             o.Adiciona(Currency(60)).RecebimentoDeTerceiro = rtt;
         },
         "1|100.0000|T|001         55 3  1|2|~ ~ ~|~ ~|~ ~ ~ ~|~ ~|~|~ ~;"
         "2|10.0000|T|~ ~ ~ ~|~|~ ~ ~|001       0044|~ ~ ~ ~|~ ~|~|~ ~;"
         "3|60.0000|T|~ ~ ~ ~|~|~ ~ ~|~ ~|~ ~ ~ ~|~ ~|~|001       0066"},
    };
    return casos;
}

// The writer is created on the transaction object of the connection, so it has to be released
// before the connection, as TearDown does.
class OperacaoSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetOperacaoSaveDAO(con->TransacaoBancoDAO());
    }
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Turns the table into the notation of the cases. Without COALESCE one NULL column would make
    // the whole row NULL, and string_agg would drop it; the outer COALESCE gives an empty text
    // when there are no rows.
    std::string Linhas() {
        auto c = [](const char* col) { return std::string("COALESCE(") + col + "::text, '~')"; };
        return d.Texto("SELECT COALESCE(string_agg(" + c("numite") + " || '|' || " + c("vlrope") + " || '|' || " +
                       c("meipgt") + " || '|' || " + c("filrec") + " || ' ' || " + c("seqrec") + " || ' ' || " +
                       c("numpar") + " || ' ' || " + c("subpar") + " || '|' || " + c("cambio") + " || '|' || " +
                       c("filfin") + " || ' ' || " + c("seqfin") + " || ' ' || " + c("codcai") + " || '|' || " +
                       c("filccc") + " || ' ' || " + c("seqccc") + " || '|' || " + c("filtef") + " || ' ' || " +
                       c("seqtef") + " || ' ' || " + c("cartao") + " || ' ' || " + c("tipcar") + " || '|' || " +
                       c("filchr") + " || ' ' || " + c("seqchr") + " || '|' || " + c("outros") + " || '|' || " +
                       c("filrtt") + " || ' ' || " + c("seqrtt") + ", ';' ORDER BY numite), '') FROM kv_ope");
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TOperacaoSaveDAO> dao;
};

TEST_F(OperacaoSave, RowsOfTheCases) {
    for (const TCasoOpe& caso : Casos()) {
        // Clearing at the start of a case and not at its end leaves the three rows of the last
        // case in place for the count after the loop.
        d.Exec("DELETE FROM kv_ope");
        TOperacoes o;
        caso.Monta(o);
        con->StartTransaction();
        // The same writer serves every case, so nothing kept from an earlier list may reach the
        // rows of the next one.
        dao->PersisteInsertOpe(o.Lista);
        con->Commit();
        EXPECT_EQ(Linhas(), caso.Linhas) << caso.Caso;
    }
    // Every row carries the transaction, the moment, the operator and the coupon.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_ope WHERE codfil = '001' AND numecf = '001' AND trn_id = 5001 AND "
                        "datope = '2026-03-15 10:20:30' AND filusu = '001' AND codusu = '000001' AND "
                        "cupfis = '   123'"),
              3);
}

// The first operation is valid and the second is not, so the error arrives with one row already
// written.
TEST_F(OperacaoSave, TextThatIsNoIntegerRaisesLeavingTheEarlierRowsInTheCallersTransaction) {
    TOperacoes o;
    o.Adiciona(Currency(10));
    o.Adiciona(Currency(20)).CodigoMoeda = "US";
    con->StartTransaction();
    EXPECT_THROW(dao->PersisteInsertOpe(o.Lista), EConvertError);
    // The writer neither rolls back nor commits when it fails; the caller has to decide about the
    // row already inserted.
    ASSERT_TRUE(con->InTransaction());
    // The query runs on the writer's own connection, because another session would not see the
    // uncommitted row. It also shows that the transaction still accepts statements after the
    // error.
    TDbQuery q(con->Conn());
    q.SQL().Add("SELECT COUNT(*) FROM kv_ope");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Close();
    // Discards the one row, which was never committed.
    con->Rollback();

    // This writer offers no calculation of receipts: the call ends in the abstract-method error.
    EXPECT_THROW(dao->CalculaRecebimentos(), EAbstractError);
}

} // namespace
