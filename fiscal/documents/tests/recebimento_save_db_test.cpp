// The instalment writer against the test cluster: KV_REC rows, the return links and the sales' state flag.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVURecebimentoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/domain/KVURecebimento.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace korvel::test;

// Each test gets a fresh database and writer. Documento and Parcela queue sales and instalments in
// memory, Grava saves the queue in one transaction, and the checks then read the stored rows
// through d.
class RecebimentoSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        // Sequences are ten characters wide, padded with blanks on the left, and the checks
        // compare them in that form. Both sales start in state A, so a changed FLGEST shows which
        // of them the writer touched.
        for (const char* seq : {"        10", "        11"})
            d.Exec(std::string("INSERT INTO kv_ven (codfil, sequen, numecf, codser, numnot, flgest) VALUES "
                               "('001', '") +
                   seq + "', '005', 'CF', '   123', 'A')");
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetRecebimentoSaveDAO(con.get());
    }
    void TearDown() override {
        // The writer works on the raw pointer from con.get(), so it is released before the
        // connection.
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // Docs holds pointers, not objects, so the returned reference and the address kept by an
    // instalment stay valid when the vector grows.
    TDocEmitido& Documento(const std::string& pSequen) {
        auto doc = std::make_unique<TDocEmitido>();
        doc->Filial = "001";
        doc->Sequen = pSequen;
        doc->NumeroECF = "005";
        doc->SerieInterna = "CF";
        doc->DataHora = EncodeDateTime(2026, 3, 15, 9, 0, 0, 0);
        doc->DataFiscal = EncodeDate(2026, 3, 15);
        Docs.push_back(std::move(doc));
        return *Docs.back();
    }
    // pUpdate decides whether the writer updates a stored row or inserts a new one. The returned
    // reference points at the object now held by Lista, so it must not be used after
    // Lista.Clear().
    TRecebimento& Parcela(TDocEmitido& pDoc, const std::string& pNumero, Currency pValor, bool pUpdate) {
        auto r = std::make_unique<TRecebimento>();
        r->DocEmitido = &pDoc;
        r->SetNumeroParcela(pNumero);
        r->SetNumeroSubParcela("0");
        r->ValorParcela = pValor;
        r->DataVencimento = EncodeDate(2026, 4, 15);
        r->Usuario = &Usuario;
        r->Update = pUpdate;
        TRecebimento& nova = *r;
        Lista.Add(std::move(r));
        return nova;
    }
    // PersisteRec runs inside a transaction that its caller opens and ends; rows written before a
    // failure disappear only through the rollback here. Every call sends the whole of Lista again,
    // so a second save needs the list cleared or the earlier rows deleted.
    TRetorno Grava() {
        con->StartTransaction();
        TRetorno r = dao->PersisteRec(Lista);
        if (r.Tipo == tfOk)
            con->Commit();
        else
            con->Rollback();
        return r;
    }
    // pColuna is pasted into the SQL, so it may be an expression as well as a column name. NULL
    // comes back as "~", which keeps it apart from an empty text.
    std::string Coluna(const std::string& pColuna, const std::string& pSequen, int pParcela) {
        return d.Texto("SELECT COALESCE(" + pColuna + "::text, '~') FROM kv_rec WHERE codfil = '001' AND sequen = '" +
                       pSequen + "' AND numpar = " + std::to_string(pParcela));
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TRecebimentoSaveDAO> dao;
    TUsuario Usuario{"001000007"};
    // Declared before Lista and so destroyed after it: the instalments point to these documents
    // without owning them.
    std::vector<std::unique_ptr<TDocEmitido>> Docs;
    TListaRecebimento Lista;
};

TEST_F(RecebimentoSave, UpdatesRunBeforeInsertsAndExtendTheObservation) {
    d.Exec("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, vlrpar, observ, datinc) VALUES "
           "('001', '        10', 2, ' 0', 50, 'primeira', '2026-01-01')");
    TDocEmitido& doc = Documento("        10");
    // Listed first, the new instalment 1 must not be touched by the update of instalment 1 listed after it.
    Parcela(doc, "1", Currency(10), false);
    // No row of instalment 1 exists while the updates run, so this one matches nothing and is
    // still no error. Were the inserts to run first, the stored value would be 99 instead of 10.
    Parcela(doc, "1", Currency(99), true);
    TRecebimento& existente = Parcela(doc, "2", Currency(60), true);
    existente.Observacao = "segunda";
    ASSERT_EQ(Grava().Tipo, tfOk);

    EXPECT_EQ(Coluna("vlrpar", "        10", 1), "10.00");
    EXPECT_EQ(Coluna("vlrpar", "        10", 2), "60.00");
    // The new observation goes after the stored one, parted by a line break.
    EXPECT_EQ(Coluna("observ", "        10", 2), "primeira\r\nsegunda");
    // DATINC is written once, by the insert.
    EXPECT_EQ(Coluna("datinc", "        10", 2), "2026-01-01 00:00:00");
    // An insert takes DATINC from the document's DataHora, 09:00, and DATFIS from its DataFiscal.
    EXPECT_EQ(Coluna("datinc", "        10", 1), "2026-03-15 09:00:00");
    EXPECT_EQ(Coluna("datfis", "        10", 1), "2026-03-15 00:00:00");
    EXPECT_EQ(Coluna("observ", "        10", 1), "~");
    EXPECT_EQ(d.Texto("SELECT flgest FROM kv_ven WHERE sequen = '        10'"), "?");

    // An update without an observation keeps the stored one.
    Lista.Clear();
    Parcela(doc, "2", Currency(61), true);
    ASSERT_EQ(Grava().Tipo, tfOk);
    EXPECT_EQ(Coluna("vlrpar || '|' || observ", "        10", 2), "61.00|primeira\r\nsegunda");
}

TEST_F(RecebimentoSave, RowOfANewInstalment) {
    TDocEmitido& doc = Documento("        10");
    TRecebimento& r = Parcela(doc, "3", Currency(25.5), false);
    // The sale is of 09:00 and the payment of 18:00 on the same day, so AVISTA can be T only if
    // the days are compared without the time.
    r.DataPagamento = EncodeDateTime(2026, 3, 15, 18, 0, 0, 0);
    r.ValorPago = Currency(25.5);
    r.Situacao = TEnumSituacaoRecebimento::paPago;
    // The blanks around the number are there to be trimmed: CUPFIS is expected as 77.
    r.SetCupomFiscal(" 77 ");
    r.SetCodigoOutros("12");
    r.NossoNumero = "NN1";
    ASSERT_EQ(Grava().Tipo, tfOk);
    // Without a transaction FILREC and NUMECF are the document's; paid on the sale's day it is cash.
    EXPECT_EQ(d.Texto("SELECT flgest || '|' || filrec || '|' || numecf || '|' || avista || '|' || cupfis || '|' || "
                      "codout || '|' || vlrpgt || '|' || filusu || codusu || '|' || subpar || '|' || nosnum || '|' || "
                      "COALESCE(subori, '~') || '|' || COALESCE(cartao::text, '~') FROM kv_rec"),
              "P|001|005|T|77|12|25.50|001000007| 0|NN1|~|~");

    // With a transaction they are the checkout's.
    d.Exec("DELETE FROM kv_rec");
    TTransacao trn;
    trn.Filial = "009";
    trn.NumeroECF = "003";
    // The list still holds instalment 3, so this save inserts it again, which is why its row was
    // deleted first. The payment moves to the 16th, a day after the sale, and AVISTA turns to F.
    dao = std::make_unique<TRecebimentoSaveDAO>(&trn, con.get());
    r.DataPagamento = EncodeDateTime(2026, 3, 16, 8, 0, 0, 0);
    ASSERT_EQ(Grava().Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT filrec || '|' || numecf || '|' || avista FROM kv_rec"), "009|003|F");
}

TEST_F(RecebimentoSave, OneStateUpdatePerDocumentAndReturnLinks) {
    TDocEmitido& devolucao = Documento("        11");
    devolucao.Devolucao = true;
    d.Exec("INSERT INTO kv_rec (codfil, sequen, numpar, subpar, vlrpar) VALUES ('001', '        11', 1, ' 0', 30)");
    TRecebimento& r = Parcela(devolucao, "1", Currency(30), true);
    auto vinculada = std::make_unique<TDocEmitido>();
    vinculada->Filial = "001";
    vinculada->Sequen = "        10";
    // Only this instalment carries a link, so a single KV_DEVXREC row is expected: linked document
    // 10 in FILDEV and SEQDEV, then the instalment's own key, document 11, number 1, sub-number "
    // 0".
    r.DevolucaoVinculada = std::move(vinculada);
    Parcela(devolucao, "2", Currency(5), false);
    ASSERT_EQ(Grava().Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT string_agg(fildev || seqdev || filrec || seqrec || parrec || subrec, ';') "
                      "FROM kv_devxrec"),
              "001        10001        111 0");
    // Both instalments belong to document 11, so only its state changes; document 10 is merely
    // linked and keeps A.
    EXPECT_EQ(d.Texto("SELECT string_agg(sequen || flgest, ';' ORDER BY sequen) FROM kv_ven"),
              "        10A;        11?");
}

TEST_F(RecebimentoSave, FailureIsReportedWithNothingKept) {
    TDocEmitido& doc = Documento("        10");
    Parcela(doc, "1", Currency(10), false);
    // The first instalment is valid and this code makes the second one fail, so the count of zero
    // proves that the first was undone too.
    Parcela(doc, "2", Currency(10), false).SetCodigoOutros("X1");
    TRetorno r = Grava();
    EXPECT_EQ(r.Tipo, tfErro);
    // Only the start of the message is compared, since what follows depends on the cause. The
    // failure arrives as a return value, not as an exception.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar recebimentos: ", 0), 0u) << r.Mensagem;
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_rec"), 0);
}

} // namespace
