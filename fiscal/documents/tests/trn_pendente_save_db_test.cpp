// The pending-transaction writer against the test cluster: KV_TRN rows as written, read back.
#include "fiscal/dataaccess/KVUFabricaLojaneDAO.h"
#include "fiscal/documents/KVUTrnPendenteSaveDAO.h"
#include "fiscal/documents/tests/support/DocumentosTeste.h"
#include "platform/testsupport/RunProgram.h"
#include "shared/domain/KVUCupomFiscal.h"
#include "shared/domain/KVUDocEmitidoEletronico.h"
#include "shared/domain/KVUTransacao.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace {

using namespace korvel::test;

// The stored copy is searched for the full number and for 2031, so neither may appear elsewhere in
// this text.
const char* const XMLCartaoManual =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Transacoes Filial="001"><Transacao Id="9001"><LancamentosFinanceiros><LancamentoFinanceiro Valor="25.50"><Detalhamento><CartaoManual><Cartao>4111111111111111</Cartao><AnoValidade>2031</AnoValidade><MesValidade>07</MesValidade></CartaoManual></Detalhamento></LancamentoFinanceiro></LancamentosFinanceiros></Transacao></Transacoes>
)";

// pId serves both as part of the key and as the server id, which becomes TRN_ID. No document is
// attached; a test that needs one sets a raw pointer and must keep the document alive.
std::unique_ptr<TTransacao> NovaTransacao(int64_t pId) {
    auto t = std::make_unique<TTransacao>(TTransacaoHelper::MontaChave("001", "001", pId));
    t->Filial = "001";
    t->NumeroECF = "001";
    t->IdNoServidor = pId;
    t->COO = 123;
    t->XML = XMLCartaoManual;
    return t;
}

class TrnPendenteSave : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaAmbienteDocumentos();
        CadastroDocumentos(d);
        con = TFabricaLojaneDAO::NewConexao(bdPostGreSQL, d.Servidor(), d.db.Name(), d.db.User(), "");
        dao = TFabricaLojaneDAO::GetTrnPendenteSaveDAO(con.get());
    }
    // The writer was created from the raw connection pointer, so it is released before the
    // connection.
    void TearDown() override {
        dao.reset();
        con.reset();
        LiberaAmbienteDocumentos();
    }

    // The commit is needed because the tests read KV_TRN through d, a different connection that
    // sees committed rows only.
    TRetorno Persiste(TTrnPendente& p) {
        con->StartTransaction();
        TRetorno r = dao->PersisteTrnPendente(p);
        con->Commit();
        return r;
    }

    DaoTestDatabase d;
    std::unique_ptr<TConexaoLojaneBancoDAO> con;
    std::unique_ptr<TTrnPendenteSaveDAO> dao;
};

TEST_F(TrnPendenteSave, WrittenOnceWithItsSeriesSituationAndMaskedMarkup) {
    auto semDocumento = NovaTransacao(5001);
    TTrnPendente p(*semDocumento);
    p.MgErro = "Produto não cadastrado";
    // Without a document the series is two dashes, already present right after construction.
    EXPECT_EQ(p.Serie, "--");
    EXPECT_EQ(p.getSituacaoTrnPendenteStr(), "P");
    const TRetorno r = Persiste(p);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_FALSE(p.Sequen.empty());
    // Here the coupon number is stored without padding. The bracketed test turns DATINC into true
    // or false, so the row can be compared without knowing the time of insertion.
    EXPECT_EQ(d.Texto("SELECT sequen || '|' || numecf || '|' || trn_id || '|' || codser || '|' || cupfis || '|' || "
                      "msgerr || '|' || flgest || '|' || (datinc IS NOT NULL) FROM kv_trn"),
              p.Sequen + "|001|5001|--|123|Produto não cadastrado|P|true");
    // The same object is handed over again, now carrying its sequence, and must be recognised
    // rather than inserted a second time.
    EXPECT_EQ(Persiste(p).Tipo, tfJaExiste);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_trn"), 1);

    // The stored copy holds no more than the card's last four digits and is well-formed.
    const std::string copia = d.Texto("SELECT txttrn FROM kv_trn");
    EXPECT_EQ(copia.find("4111111111111111"), std::string::npos) << copia;
    EXPECT_EQ(copia.find("2031"), std::string::npos) << copia;
    EXPECT_NE(copia.find("************1111"), std::string::npos) << copia;
    const std::string path = KORVEL_BINARY_DIR "/trn_pendente_" + std::to_string(getpid()) + ".xml";
    // The temporary stream closes at the end of this statement, so the file is complete when
    // xmllint reads it.
    std::ofstream(path, std::ios::binary) << copia;
    const auto lint = RunProgram({"xmllint", "--noout", path});
    std::remove(path.c_str());
    EXPECT_EQ(lint.ExitCode, 0) << lint.Output;

    // A coupon and an electronic document carry their series; a done record is written with "1".
    auto cupom = NovaTransacao(5002);
    TCupomFiscal doc;
    // The document is attached before the pending record is built, since the record has its series
    // from construction on.
    cupom->DocEmitido = &doc;
    TTrnPendente pc(*cupom);
    pc.SituacaoTrnPendente = TEnumSituacaoTrnPendente::stpOK;
    ASSERT_EQ(Persiste(pc).Tipo, tfOk);
    auto nfce = NovaTransacao(5003);
    TDocEmitidoEletronico eletronico;
    eletronico.SerieInterna = "3";
    nfce->DocEmitido = &eletronico;
    TTrnPendente pe(*nfce);
    // The situation can be set by its stored code as well as by the enum value; 'C' comes back
    // unchanged in FLGEST.
    pe.SetSituacaoTrnPendenteStr("C");
    ASSERT_EQ(Persiste(pe).Tipo, tfOk);
    EXPECT_EQ(d.Texto("SELECT string_agg(trn_id || ':' || codser || ':' || flgest, ',' ORDER BY trn_id) FROM kv_trn"),
              "5001:--:P,5002:CF:1,5003:3:C");
    EXPECT_NE(pc.Sequen, p.Sequen);

    // a document without a series is stored with none and still found again
    auto semSerie = NovaTransacao(5004);
    // SerieInterna is left unset, which gives an empty series and a NULL in CODSER. An SQL
    // comparison with = never matches NULL, so the second call finds the row only if the lookup
    // handles a missing series separately.
    TDocEmitidoEletronico semSerieDoc;
    semSerie->DocEmitido = &semSerieDoc;
    TTrnPendente ps(*semSerie);
    ASSERT_EQ(ps.Serie, "");
    ASSERT_EQ(Persiste(ps).Tipo, tfOk);
    EXPECT_EQ(Persiste(ps).Tipo, tfJaExiste);
    EXPECT_EQ(d.Inteiro("SELECT COUNT(*) FROM kv_trn WHERE trn_id = 5004 AND codser IS NULL"), 1);
}

TEST_F(TrnPendenteSave, SituationCodesAndAFailedInsert) {
    TTrnPendente p;
    EXPECT_EQ(p.getSituacaoTrnPendenteStr(), "P");
    p.SetSituacaoTrnPendenteStr("1");
    EXPECT_EQ(p.SituacaoTrnPendente, TEnumSituacaoTrnPendente::stpOK);
    // An unknown code is ignored: the value set from "1" just before stays in place and does not
    // fall back to pending.
    p.SetSituacaoTrnPendenteStr("X");
    EXPECT_EQ(p.SituacaoTrnPendente, TEnumSituacaoTrnPendente::stpOK);

    // An ECF longer than the column: the error names the branch and the sequence given, and the caller's transaction
    // goes on.
    auto t = NovaTransacao(5001);
    t->NumeroECF = "0001";
    TTrnPendente falha(*t);
    con->StartTransaction();
    const TRetorno r = dao->PersisteTrnPendente(falha);
    EXPECT_EQ(r.Tipo, tfErro);
    // The prefix joins branch 001 and the sequence, so falha.Sequen has to be filled even though
    // the insert failed.
    EXPECT_EQ(r.Mensagem.rfind("Erro ao gravar Financeiro001" + falha.Sequen + ":", 0), 0u) << r.Mensagem;
    // This query runs on the writer's connection in the same transaction. PostgreSQL rejects
    // further statements once a transaction is aborted, so getting an answer shows that the failed
    // insert was undone on its own.
    TDbQuery q(con->Conn());
    q.SQL().Add("SELECT COUNT(*) FROM kv_trn");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    q.Close();
    con->Commit();
}

} // namespace
