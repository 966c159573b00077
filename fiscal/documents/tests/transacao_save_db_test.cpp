// The checkout-transaction writer against the test cluster: KV_LID, KV_LCF and KV_ERR as the writer leaves them,
// read back from a second connection, so that only committed rows are seen there.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUTransacaoSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

using namespace korvel::test;

// The failure test searches the stored copy for both passwords. The escaped ampersand in the new
// one also makes the masking cope with an entity and still leave well-formed XML.
const char* const XMLTrocaDeSenha =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Transacoes Filial="001"><Transacao Id="9001"><Operacao><TrocaDeSenha><Atual>velha#1</Atual><Nova>nova&amp;2</Nova></TrocaDeSenha></Operacao></Transacao></Transacoes>
)";

// The tests look for the full card number and for 2031 in the stored copy, so both values must
// stay unique within this text.
const char* const XMLCartaoManual =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Transacoes Filial="001"><Transacao Id="9001"><LancamentosFinanceiros><LancamentoFinanceiro Valor="25.50"><Detalhamento><CartaoManual><Cartao>4111111111111111</Cartao><AnoValidade>2031</AnoValidade><MesValidade>07</MesValidade></CartaoManual></Detalhamento></LancamentoFinanceiro></LancamentosFinanceiros></Transacao></Transacoes>
)";

// The stored text is well-formed XML to an independent reader.
void ConfereXML(const std::string& pTexto) {
    // The process id keeps test programs running side by side from sharing the file; within one
    // process the path is reused, which works because each call removes it.
    const std::string path = std::string(KORVEL_BINARY_DIR) + "/transacao_save_" + std::to_string(getpid()) + ".xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(path, std::ios::binary) << pTexto;
    const auto r = RunProgram({"xmllint", "--noout", path});
    std::remove(path.c_str());
    EXPECT_EQ(r.ExitCode, 0) << r.Output << pTexto;
}

// A coupon sale of branch 001, ECF 001, checkout id 5001, with what a transaction points to.
struct TTransacaoTeste {
    // T receives raw pointers to Cupom and Usuario, so this struct has to stay alive for as long
    // as T is used.
    std::unique_ptr<TTransacao> T;
    std::unique_ptr<TCupomFiscal> Cupom;
    std::unique_ptr<TUsuario> Usuario;

    // pId becomes VQ7_ID, while the server id stays 5001 and becomes TRN_ID. Two objects with
    // different pId therefore compete for one KV_LID key: 9001 and 9002 both ask for 5001.
    explicit TTransacaoTeste(int64_t pId = 9001, int pCoo = 123) {
        T = std::make_unique<TTransacao>(TTransacaoHelper::MontaChave("001", "001", 5001));
        T->Filial = "001";
        T->NumeroECF = "001";
        T->IdNoServidor = 5001;
        T->Id = pId;
        T->NumeroInstalacao = 1;
        T->Tipo = TEnumTipoTransacao::ttCupomFiscal;
        T->Inicio = EncodeDateTime(2026, 3, 15, 10, 20, 30, 0);
        T->Valor = Currency(25.5);
        T->Release = 7;
        T->VersaoSistema = "3.1.0";
        T->VersaoBancoDados = 220;
        T->COO = pCoo;
        T->CCF = 45;
        T->CaixaId = 3;
        T->XML = XMLCartaoManual;
        Cupom = std::make_unique<TCupomFiscal>();
        Cupom->Coo = pCoo;
        T->DocEmitido = Cupom.get();
        // The log row splits this into FILUSU 001 and CODUSU 000001.
        Usuario = std::make_unique<TUsuario>("001000001");
        T->Usuario = Usuario.get();
    }
    // Cupom stays allocated but is no longer reachable from T, so the writer sees a cash
    // withdrawal type with no document.
    void SemDocumento() {
        T->DocEmitido = nullptr;
        T->Tipo = TEnumTipoTransacao::ttSangria;
    }
};

class TransacaoSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetTransacaoSaveDAO(con->TransacaoBancoDAO());
    }
    // The writer was built from the connection's transaction object, so it goes first and the
    // connection after it.
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // In a transaction of the caller's, committed afterwards.
    TRetorno Persiste(TTransacao& t, bool pDuplicacao) {
        con->StartTransaction();
        TRetorno r = dao->PersisteTransacao(t, pDuplicacao);
        con->Commit();
        return r;
    }
    // A KV_LCF row of the checkout as the checkout's log leaves it.
    void InsereLcf(long long pTrnId) {
        d.Exec("INSERT INTO kv_lcf (codfil, numecf, trn_id, tipope) VALUES ('001', '001', " + std::to_string(pTrnId) +
               ", 'VEN')");
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TTransacaoSaveDAO> dao;
};

TEST_F(TransacaoSave, TakenInOnceThenJaExisteWithNothingWritten) {
    InsereLcf(5001);
    TTransacaoTeste t;
    const TRetorno r = Persiste(*t.T, false);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // In SQL, || yields NULL as soon as one operand is NULL, so a single column left empty by
    // mistake would spoil the whole text. The coupon number is right-aligned to six characters:
    // 123 becomes three blanks and 123.
    EXPECT_EQ(
        d.Texto("SELECT codser || '|' || cupfis || '|' || tipope || '|' || vlrope || '|' || tipdoc || '|' || "
                "lidpos || '|' || versao || '|' || releas || '|' || verbas || '|' || concoo || '|' || conccf || "
                "'|' || instal || '|' || vq7_id || '|' || cai_id || '|' || to_char(dathor, 'DD/MM/YYYY HH24:MI:SS') "
                "FROM kv_lid WHERE codfil = '001' AND numecf = '001' AND trn_id = 5001"),
        "CF|   123|VEN|25.5000|RV|F|3.1.0|7|220|123|45|1|9001|3|15/03/2026 10:20:30");
    // Zero counters, no origin and the columns the writer always leaves empty are NULL.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lid WHERE congnf IS NULL AND congrg IS NULL AND concdc IS NULL AND "
                        "datexe IS NULL AND filori IS NULL AND ecfori IS NULL AND id_ori IS NULL AND filped IS NULL "
                        "AND tipped IS NULL AND numped IS NULL AND build IS NULL"),
              1);
    // The dash stands for a FLGEST that is still NULL: a successful write marks the existing log
    // row as executed and leaves its state alone.
    EXPECT_EQ(d.Texto("SELECT COALESCE(flgest, '-') || flgexe FROM kv_lcf WHERE trn_id = 5001"), "-T");

    // Setting the flag back to 'F' makes a second marking visible; it must still be 'F' after the
    // repeated call.
    d.Exec("UPDATE kv_lcf SET flgexe = 'F'");
    const TRetorno segunda = Persiste(*t.T, false);
    EXPECT_EQ(segunda.Tipo, tfJaExiste);
    EXPECT_EQ(segunda.Mensagem, "");
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lid"), 1);
    EXPECT_EQ(d.Texto("SELECT flgexe FROM kv_lcf WHERE trn_id = 5001"), "F");
}

TEST_F(TransacaoSave, AnotherTransactionUnderTheSameIdIsStoredNegatedAndMarksTheLogOfEitherSign) {
    TTransacaoTeste primeira;
    ASSERT_EQ(Persiste(*primeira.T, true).Tipo, tfOk);
    // Both log rows are added after the first write, so only the second write can have marked
    // them.
    InsereLcf(5001);
    InsereLcf(-5001);

    TTransacaoTeste outra(9002, 124);
    const TRetorno r = Persiste(*outra.T, true);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    // The writer changes the id in the caller's object too, so the caller learns under which id
    // the row was stored.
    EXPECT_EQ(outra.T->IdNoServidor, -5001);
    EXPECT_EQ(d.Texto("SELECT string_agg(trn_id || ':' || vq7_id || ':' || cupfis, ',' ORDER BY trn_id) FROM kv_lid"),
              "-5001:9002:   124,5001:9001:   123");
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lcf WHERE flgexe = 'T'"), 2);

    // Taken in again, the negated one is found under its negated id.
    TTransacaoTeste denovo(9002, 124);
    // The object starts again with 5001, which belongs to 9001. The match on VQ7_ID 9002 is found
    // only under -5001, and no third row is added.
    EXPECT_EQ(Persiste(*denovo.T, true).Tipo, tfJaExiste);
    EXPECT_EQ(denovo.T->IdNoServidor, -5001);
    // Without duplicate handling the clash is a failure, recorded for a later attempt.
    TTransacaoTeste terceira(9003, 125);
    EXPECT_EQ(Persiste(*terceira.T, false).Tipo, tfErroRegistrado);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lid"), 2);
}

TEST_F(TransacaoSave, WithoutDocumentDashesAreWrittenAndCountAsTheSameWhateverTheNumber) {
    TTransacaoTeste t;
    t.SemDocumento();
    ASSERT_EQ(Persiste(*t.T, false).Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT codser || '|' || cupfis || '|' || tipope || '|' || tipdoc FROM kv_lid"),
              "--|------|LAN_REFSAN|CN");

    // This one carries a coupon numbered 777 while the stored row has dashes. With the same VQ7_ID
    // 9001 it still counts as already present, and although duplicate handling is on, the id is
    // not negated.
    TTransacaoTeste comNumero(9001, 777);
    comNumero.T->Tipo = TEnumTipoTransacao::ttSangria;
    EXPECT_EQ(Persiste(*comNumero.T, true).Tipo, tfJaExiste);
    EXPECT_EQ(comNumero.T->IdNoServidor, 5001);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lid"), 1);
}

TEST_F(TransacaoSave, RecordedFailureAddsOneErrorRowPerMessageCommittedAndDiscardsTheCallersWork) {
    InsereLcf(5001);
    TTransacaoTeste t;
    t.T->XML = XMLTrocaDeSenha;
    // Longer than KV_LID.VERSAO: the insert fails, the failure row (VERSAO NULL) does not.
    t.T->VersaoSistema = std::string(30, '9');

    // Both rounds fail with the same message, so the second must find the error row of the first
    // and leave the count at 1.
    for (int vez = 1; vez <= 2; ++vez) {
        // The same transaction as the checkout hands it over again.
        t.T->Erro = false;
        con->StartTransaction();
        // Removing the row through the other connection gives each round a clean start, so the
        // insert below cannot collide with an earlier one.
        d.Exec("DELETE FROM td_fil WHERE codfil = '009'");
        TDbQuery q(con->Conn());
        q.SQL().Add("INSERT INTO td_fil (codfil, nomfil) VALUES ('009', 'Trabalho do chamador')");
        q.ExecSQL();
        const TRetorno r = dao->PersisteTransacao(*t.T, false);
        EXPECT_EQ(r.Tipo, tfErroRegistrado) << r.Mensagem;
        EXPECT_TRUE(con->InTransaction());
        // Rolling back drops whatever is uncommitted at this point, so the rows counted next can
        // only come from a commit made inside the writer.
        con->Rollback();
        // Visible from a second connection: committed by the writer, the caller's row gone with the restart.
        EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_err"), 1) << vez;
        // The log row inserted at the start is reused for the failure; no second one appears.
        EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lcf"), 1);
        EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM td_fil WHERE codfil = '009'"), 0);
    }
    EXPECT_TRUE(t.T->Erro);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lid"), 0);
    const std::string msg = d.Texto("SELECT txterr FROM kv_err");
    // rfind with position 0 tests for a prefix. The number is branch 001, ECF 001 and id 5001
    // joined together; the reason for the failure follows the colon.
    EXPECT_EQ(msg.rfind("Erro ao gravar a transacao 0010015001: ", 0), 0u) << msg;
    // An error row belongs to its log row through branch and sequence, so the join finds it only
    // if SEQLCF was filled from that row.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_err e JOIN kv_lcf l ON l.codfil = e.codfil AND l.sequen = e.seqlcf"),
              1);

    const std::string copia = d.Texto("SELECT xmltra FROM kv_err");
    EXPECT_EQ(copia.find("velha#1"), std::string::npos) << copia;
    // The search is case-sensitive: the tag Nova may remain, only the value must be gone.
    EXPECT_EQ(copia.find("nova"), std::string::npos) << copia;
    EXPECT_NE(copia.find("<TrocaDeSenha>"), std::string::npos) << copia;
    ConfereXML(copia);
}

TEST_F(TransacaoSave, FailureWithoutLogRowWritesItAndWithoutGravaErroReportsOnly) {
    TTransacaoTeste t;
    t.T->VersaoSistema = std::string(30, '9');
    ASSERT_EQ(Persiste(*t.T, false).Tipo, tfErroRegistrado);
    // SEQUEN is the last value of sequence sqlcf padded with blanks to ten characters, so 7 would
    // be nine blanks and 7. VERSAO is NULL because the overlong version that broke the KV_LID
    // insert would otherwise be carried into this row as well.
    EXPECT_EQ(d.Texto("SELECT sequen || '|' || flgest || '|' || sisori || '|' || filusu || '|' || codusu || '|' || "
                      "codser || '|' || cupfis || '|' || tipope || '|' || COALESCE(versao, 'NULL') || '|' || "
                      "COALESCE(flgexe, 'NULL') FROM kv_lcf"),
              d.Texto("SELECT lpad(last_value::text, 10, ' ') FROM sqlcf") + "|T|M|001|000001|CF|   123|VEN|NULL|NULL");
    // The card number and expiry never reach the table.
    const std::string copia = d.Texto("SELECT xmltra FROM kv_err");
    EXPECT_EQ(copia.find("4111111111111111"), std::string::npos) << copia;
    // Of sixteen digits the first twelve become asterisks and the last four remain.
    EXPECT_NE(copia.find("<Cartao>************1111</Cartao>"), std::string::npos) << copia;
    EXPECT_EQ(copia.find("2031"), std::string::npos) << copia;
    ConfereXML(copia);

    // Markup that does not parse leaves no copy at all.
    TTransacaoTeste malformada(9001, 123);
    // A separate id gives this failure its own log row, which the join below selects by TRN_ID.
    malformada.T->IdNoServidor = 5002;
    malformada.T->VersaoSistema = std::string(30, '9');
    // Cartao is never closed. Text that cannot be parsed cannot be masked reliably, so the error
    // row is written with XMLTRA NULL instead of the raw card number.
    malformada.T->XML = "<Transacoes><Cartao>4111111111111111</Transacoes>";
    ASSERT_EQ(Persiste(*malformada.T, false).Tipo, tfErroRegistrado);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_err e JOIN kv_lcf l ON l.codfil = e.codfil AND l.sequen = e.seqlcf "
                        "WHERE l.trn_id = 5002 AND e.xmltra IS NULL"),
              1);

    TTransacaoTeste semRegistro;
    semRegistro.T->IdNoServidor = 5003;
    semRegistro.T->VersaoSistema = std::string(30, '9');
    semRegistro.T->GravaErro = false;
    con->StartTransaction();
    const TRetorno r = dao->PersisteTransacao(*semRegistro.T, false);
    // A recorded failure would survive this rollback, as the writer commits it itself, so the zero
    // count below shows that nothing was recorded.
    con->Rollback();
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar a transacao 0010015001: ", 0), 0u) << r.Mensagem;
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lcf WHERE trn_id = 5003"), 0);
}

// A second connection holds the same KV_LID key in an open transaction; once the writer's insert waits on it, the
// second connection commits from another thread.
class TransacaoSaveCorrida : public TransacaoSave {
protected:
    // PostgreSQL makes an insert wait while another open transaction holds the same unique key.
    // The writer therefore gets past its own lookup without seeing the other row and learns of it
    // only when its insert fails. pVq7IdDoOutro decides whether that row is the same transaction
    // or a different one.
    TRetorno Corrida(TTransacao& t, int64_t pVq7IdDoOutro) {
        TDbConnection outro;
        d.Conecta(outro);
        outro.StartTransaction();
        outro.ExecSQL("INSERT INTO kv_lid (codfil, numecf, trn_id, cupfis, tipope, instal, vq7_id) VALUES "
                      "('001', '001', 5001, '   123', 'VEN', 1, " +
                      std::to_string(pVq7IdDoOutro) + ")");
        // The commit has to come from another thread because PersisteTransacao blocks this one
        // until the key is released.
        std::thread confirma([&] {
            // A connection of its own, outside outro's open transaction, gives each poll a current
            // view of the server's activity.
            TDbConnection observador;
            d.Conecta(observador);
            const std::string aguardando = "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                           "AND wait_event_type = 'Lock'";
            // At 10 ms a turn this waits about 30 seconds at least, then commits anyway, so a
            // writer that never blocks does not hang the test.
            for (int i = 0; i < 3000; ++i) {
                TDbQuery q(&observador);
                q.SQL().Add(aguardando);
                q.Open();
                if (q.Fields(0).AsInteger() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            outro.Commit();
        });
        con->StartTransaction();
        TRetorno r = dao->PersisteTransacao(t, false);
        if (con->InTransaction())
            con->Commit();
        // The thread uses outro and d by reference, so it must end before outro leaves scope;
        // destroying an unjoined thread would also terminate the program.
        confirma.join();
        return r;
    }
};

TEST_F(TransacaoSaveCorrida, TheSameTransactionCommittedMeanwhileIsJaExiste) {
    TTransacaoTeste t;
    // VQ7_ID 9001 equals the id of t, so the key violation is resolved as already present and
    // leaves no error row.
    const TRetorno r = Corrida(*t.T, 9001);
    EXPECT_EQ(r.Tipo, tfJaExiste) << r.Mensagem;
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lid"), 1);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_err"), 0);
}

TEST_F(TransacaoSaveCorrida, AnotherTransactionCommittedMeanwhileIsARecordedFailureNeverOk) {
    TTransacaoTeste t;
    // 7777 differs from 9001, so the key is taken by a foreign transaction, and reporting it as
    // present would lose this sale.
    const TRetorno r = Corrida(*t.T, 7777);
    EXPECT_EQ(r.Tipo, tfErroRegistrado) << r.Mensagem;
    EXPECT_EQ(d.Texto("SELECT string_agg(vq7_id::text, ',') FROM kv_lid"), "7777");
    // No log row was prepared here, so the one counted was written by the failure path.
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_lcf WHERE flgest = 'T' AND flgexe IS NULL"), 1);
    // The stored message keeps the name of the violated constraint, which shows that the insert
    // itself failed and not an earlier check.
    EXPECT_NE(d.Texto("SELECT txterr FROM kv_err").find("pk_lid"), std::string::npos);
}

} // namespace
