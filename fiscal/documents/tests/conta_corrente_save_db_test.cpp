// The store-credit writer against the test cluster: the KV_CCC rows of the cases, one list after another.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUContaCorrenteSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/domain/KVUContaCorrente.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace korvel::test;

// Entries of branch 001 and what they point to.
struct TEntradas {
    // Entries sit behind unique_ptr so that the references handed out by Adiciona stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<TContaCorrente>> Lista;
    TUsuario Usuario{"001000007"};
    TParceiro Cliente{"001    42"};
    TCupomFiscal Cupom;
    TDocEmitidoEletronico Nota;
    TRecebimento Parcela;
    std::unique_ptr<TTransacao> Transacao;

    // The entries and the transaction keep plain pointers to these members, so a TEntradas must
    // stay where it was built and outlive the write.
    TEntradas() {
        Cupom.Filial = "001";
        Cupom.Sequen = "        10";
        Cupom.Coo = 123;
        Nota.Filial = "001";
        Nota.Sequen = "        20";
        Nota.SerieInterna = "1";
        Nota.Documento = 456;
        Parcela.DocEmitido = &Nota;
        Parcela.SetNumeroParcela("2");
        Parcela.SetNumeroSubParcela("0");
    }
    // Appends an entry with the usual values and returns it for the case to adjust. Its own bearer
    // is 7, the one expected in PORORI when there is no transaction.
    TContaCorrente& Adiciona(const std::string& pSequen, Currency pValor) {
        auto c = std::make_unique<TContaCorrente>();
        c->Filial = "001";
        c->Sequen = pSequen;
        c->Usuario = &Usuario;
        c->Cliente = &Cliente;
        c->TipoCCC = 3;
        c->Valor = pValor;
        c->NumeroECF = "005";
        c->DataFiscal = EncodeDate(2026, 3, 15);
        c->TipoLancamento = TEnumContaCorrenteTipoLanc::tlDevolucaoVendaCC;
        c->Portador = std::make_unique<TPortador>(7);
        Lista.push_back(std::move(c));
        return *Lista.back();
    }
    // Attaches the coupon as the sale. Bearer 9 differs from the entries' 7, so PORORI tells which
    // of the two was used.
    TTransacao& ComTransacao(TEnumTipoTransacao pTipo) {
        Transacao = std::make_unique<TTransacao>();
        Transacao->Tipo = pTipo;
        Transacao->PortadorChave = "9";
        Transacao->DocEmitido = &Cupom;
        return *Transacao;
    }
};

// Monta fills a fresh TEntradas and Linhas is the expected table text, with rows separated by ";".
struct TCasoCCC {
    const char* Caso;
    std::function<void(TEntradas&)> Monta;
    // Per row, by SEQUEN: SEQUEN|NUMDOC|COMPLE|CODVEN SEQVEN NUMPAR SUBPAR|PORORI|VLRORI|FILFAT SEQFAT|STATUS TIPLAN,
    // "~" for NULL.
    const char* Linhas;
};

const std::vector<TCasoCCC>& Casos() {
    static const std::vector<TCasoCCC> casos{
        {"nothing to refer to gives the default document", [](TEntradas& e) { e.Adiciona("1", Currency(10)); },
         "1|CC PADRAO|~|~ ~ ~ ~|7|10.00|~ ~|A L"},
        {"a VC: complement is the document and leaves no complement",
         [](TEntradas& e) { e.Adiciona("1", Currency(10)).Complemento = "VC:123"; }, "1|123|~|~ ~ ~ ~|7|10.00|~ ~|A L"},
        {"the sale of the transaction, a coupon",
         [](TEntradas& e) {
             // COO 123 is right-aligned in six places after "CF", giving "CF   123". The coupon's
             // key goes to CODVEN and SEQVEN, and the transaction's bearer 9 wins over the entry's
             // 7.
             e.ComTransacao(TEnumTipoTransacao::ttDevolucao);
             e.Adiciona("1", Currency(10)).Complemento = "troca";
         },
         "1|CF   123|troca|001         10 ~ ~|9|10.00|~ ~|A L"},
        {"a bonus redemption whatever the sale",
         [](TEntradas& e) {
             // Same coupon as above, yet the type alone decides NUMDOC; the link to the sale is
             // still written.
             e.ComTransacao(TEnumTipoTransacao::ttResgateBonus);
             e.Adiciona("1", Currency(10));
         },
         "1|RESGATE BÔNUS|~|001         10 ~ ~|9|10.00|~ ~|A L"},
        {"an invoice: no bearer nor value of origin, and not the transaction's sale",
         [](TEntradas& e) {
             e.ComTransacao(TEnumTipoTransacao::ttDevolucao);
             TContaCorrente& c = e.Adiciona("1", Currency(10));
             // The invoice key lands in FILFAT and SEQFAT instead of CODVEN and SEQVEN. The
             // transaction is there to show that its coupon is passed over: NUMDOC falls back to
             // the default.
             c.Fatura = &e.Nota;
             c.Status = TEnumContaCorrenteStatus::ccsFaturamento;
         },
         "1|CC PADRAO|~|~ ~ ~ ~|~|~|001         20|F L"},
        {"an instalment, then an entry without one",
         [](TEntradas& e) {
             // The instalment leads to its invoice: NUMDOC combines series 1 with number 456, and
             // CODVEN and SEQVEN hold the invoice key. The second entry proves that nothing of the
             // first one's instalment carries over to the next row of the same list.
             e.Adiciona("1", Currency(10)).Recebimento = &e.Parcela;
             e.Adiciona("2", Currency(20));
         },
         "1|1    456|~|001         20 2  0|7|10.00|~ ~|A L;2|CC PADRAO|~|~ ~ ~ ~|7|20.00|~ ~|A L"},
    };
    return casos;
}

class ContaCorrenteSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
    }
    // The connection goes before the environment it was opened in is released.
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Writes the whole list in one committed transaction. The DAO gets the sale's transaction,
    // which is null unless the case called ComTransacao, and needs the connection's controller
    // before the write.
    void Grava(TEntradas& e) {
        TContaCorrenteSaveDAO dao(e.Transacao.get(), con.get());
        dao.SetControlador(con->Controlador());
        con->StartTransaction();
        dao.PersisteContaCorrente(e.Lista);
        con->Commit();
    }
    std::string Linhas() {
        // In SQL a NULL operand makes the whole concatenation NULL, and string_agg skips NULLs, so
        // a row with one empty column would vanish from the result without this.
        auto c = [](const char* col) { return std::string("COALESCE(") + col + "::text, '~')"; };
        return d.Texto("SELECT COALESCE(string_agg(" + c("trim(sequen)") + " || '|' || " + c("numdoc") + " || '|' || " +
                       c("comple") + " || '|' || " + c("codven") + " || ' ' || " + c("seqven") + " || ' ' || " +
                       c("numpar") + " || ' ' || " + c("subpar") + " || '|' || " + c("porori") + " || '|' || " +
                       c("vlrori") + " || '|' || " + c("filfat") + " || ' ' || " + c("seqfat") + " || '|' || " +
                       c("status") + " || ' ' || " + c("tiplan") + ", ';' ORDER BY sequen), '') FROM kv_ccc");
    }

    // Declared before con, so the database outlives the connection to it.
    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
};

TEST_F(ContaCorrenteSave, RowsOfTheCases) {
    for (const TCasoCCC& caso : Casos()) {
        // The cases reuse the sequences 1 and 2, so each one needs an empty table.
        d.Exec("DELETE FROM kv_ccc");
        TEntradas e;
        caso.Monta(e);
        Grava(e);
        EXPECT_EQ(Linhas(), caso.Linhas) << caso.Caso;
    }
}

TEST_F(ContaCorrenteSave, NewSequenceWrittenBackAndExistingEntriesUpdated) {
    TEntradas e;
    // A blank sequence asks for a new one. The write puts it, and the document it settled on, back
    // into the entry.
    TContaCorrente& nova = e.Adiciona(" ", Currency(15));
    Grava(e);
    EXPECT_FALSE(nova.Sequen.empty());
    EXPECT_EQ(nova.Documento, "CC PADRAO");
    // DATOPE is only checked for presence, since the test does not set it.
    EXPECT_EQ(d.Texto("SELECT sequen || '|' || filcli || codcli || '|' || filusu || codusu || '|' || numecf || '|' || "
                      "datfis || '|' || tipccc || '|' || vlrlan || '|' || (datope IS NOT NULL) FROM kv_ccc"),
              nova.Sequen + "|001    42|001000007|005|2026-03-15 00:00:00|3|15.00|true");

    TEntradas f;
    // Same key, now flagged as an update. The amount is 0 on purpose: the stored 15.00 must
    // survive, while status and invoice change. The expected text is P, 001, the ten-character 20
    // and 15.00 run together.
    TContaCorrente& existente = f.Adiciona(nova.Sequen, Currency(0));
    existente.Update = true;
    existente.Status = TEnumContaCorrenteStatus::ccsPagamento;
    existente.Fatura = &f.Nota;
    Grava(f);
    EXPECT_EQ(d.Texto("SELECT status || filfat || seqfat || vlrlan FROM kv_ccc"), "P001        2015.00");
}

} // namespace
