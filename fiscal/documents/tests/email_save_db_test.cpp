// The mail-queue writer against the test cluster, beside the sales program's way of queueing a mail.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUEmail.h"
#include "fiscal/documents/KVUEmailSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace korvel::test;

// Queues mails through the writer and compares them with rows queued by a plain INSERT that draws
// its number from the sequence sqmai. Persiste sends the shared email object through a new writer
// with the chosen operation, in a committed transaction, and returns the writer's answer. Tests
// change fields of email between calls, and its Sequencia decides whether a stored mail is
// addressed. Inserts are accepted; updates and deletions are answered with an error or with
// tfNaoExiste.
class EmailSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        email.Filial = "001";
        email.Assunto = "Cupom";
        email.De = "loja@empresa.com.br";
        email.Para = "cliente@mail.com";
        email.Corpo = "Segue o cupom.";
        email.DataSolucao = EncodeDateTime(2026, 3, 15, 10, 30, 0, 0);
    }
    void TearDown() override {
        con.reset();
        LiberaAmbienteDocumentos();
    }
    TRetorno Persiste(TEnumTipoOperacaoDAO pOperacao) {
        auto dao = TFabricaLojaneDAO::GetEmailSaveDAO(con->TransacaoBancoDAO());
        // The operation is a property of the writer and has to be set before PersisteEmail, which
        // reports through r.
        dao->Operacao = pOperacao;
        TRetorno r;
        con->StartTransaction();
        dao->PersisteEmail(email, r);
        con->Commit();
        return r;
    }
    // As the sales program queues a mail: the next number of sqmai, padded to 10, sent with the row.
    std::string FilaDoVendalo() {
        const std::string sequen = PreencheEsquerda(d.Texto("SELECT nextval('sqmai')"), U' ', 10);
        // tipmsg 'T' and exclui 'F' are fixed here, which explains the middle row '2FT' in the
        // first test.
        d.Exec("INSERT INTO kv_mai (codfil, sequen, exclui, tipmsg) VALUES ('001', '" + sequen + "', 'F', 'T')");
        return sequen;
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    TEmail email;
};

TEST_F(EmailSave, NewMailTakesTheQueueNumberSharedWithTheSalesProgram) {
    email.TipoMensagem = TEnumEmailTipoMensagem::etmTxt;
    email.Excluido = true;
    const TRetorno r = Persiste(TEnumTipoOperacaoDAO::todInsert);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(r.Mensagem, "");
    EXPECT_EQ(d.Texto("SELECT sequen || '|' || exclui || '|' || tipmsg || '|' || datsol || '|' || assunt || '|' || "
                      "mai_fr || '|' || mai_to || '|' || textos FROM kv_mai"),
              "         1|T|T|2026-03-15 10:30:00|Cupom|loja@empresa.com.br|cliente@mail.com|Segue o cupom.");

    // Gets 2 because the writer's mail took 1 from the same sequence. With separate counters both
    // would claim the same number.
    const std::string vendalo = FilaDoVendalo();
    EXPECT_EQ(vendalo, "         2");
    email.Excluido = false;
    email.TipoMensagem = TEnumEmailTipoMensagem::etmRtf;
    // The same object goes in again as a new row. Had the first save left its number in Sequencia,
    // this would be the mail already stored.
    ASSERT_EQ(Persiste(TEnumTipoOperacaoDAO::todInsert).Tipo, tfOk);
    // Each part joins number, deletion flag and format: '3FR' is mail 3, not deleted, in etmRtf.
    EXPECT_EQ(d.Texto("SELECT string_agg(trim(sequen) || exclui || tipmsg, ';' ORDER BY sequen) FROM kv_mai"),
              "1TT;2FT;3FR");
}

TEST_F(EmailSave, QueuedMailIsNeitherRequeuedNorChanged) {
    email.Sequencia = FilaDoVendalo();
    // A number already in the queue is reported and nothing is inserted, so the count stays at 1.
    EXPECT_EQ(Persiste(TEnumTipoOperacaoDAO::todInsert).Tipo, tfJaExiste);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_mai"), 1);

    struct {
        TEnumTipoOperacaoDAO Operacao;
        const char* Mensagem;
    } const casos[] = {
        {TEnumTipoOperacaoDAO::todUpdate,
         "Erro ao atualizar o e-mail (001-         1): Operação de alteração não suportada"},
        {TEnumTipoOperacaoDAO::todDelete,
         "Erro ao excluir o e-mail (001-         1): Operação de exclusão não suportada"},
    };
    for (const auto& caso : casos) {
        const TRetorno r = Persiste(caso.Operacao);
        EXPECT_EQ(r.Tipo, tfErro);
        EXPECT_EQ(r.Mensagem, caso.Mensagem);
    }

    // Existence is looked up before the operation is judged: for an absent mail the answer is
    // tfNaoExiste without a message, not the "não suportada" error.
    email.Sequencia = "        99";
    for (auto operacao : {TEnumTipoOperacaoDAO::todUpdate, TEnumTipoOperacaoDAO::todDelete}) {
        const TRetorno r = Persiste(operacao);
        EXPECT_EQ(r.Tipo, tfNaoExiste);
        EXPECT_EQ(r.Mensagem, "");
    }
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_mai"), 1);
}

TEST(Email, MessageFormatCodes) {
    TEmail e;
    // A new mail starts as 'R'.
    EXPECT_EQ(e.GetTipoMensagemStr(), "R");
    e.SetTipoMensagemStr("T");
    EXPECT_EQ(e.TipoMensagem, TEnumEmailTipoMensagem::etmTxt);
    EXPECT_EQ(e.GetTipoMensagemStr(), "T");
    // An unknown code is ignored and the previous format stays, here the etmTxt set just before.
    e.SetTipoMensagemStr("X");
    EXPECT_EQ(e.TipoMensagem, TEnumEmailTipoMensagem::etmTxt);
    e.SetTipoMensagemStr("R");
    EXPECT_EQ(e.TipoMensagem, TEnumEmailTipoMensagem::etmRtf);
}

} // namespace
