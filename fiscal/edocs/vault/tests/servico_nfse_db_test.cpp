/*
 * Drives TServicoNFSe through the life of an NFS-e, checking the rows of the guarda table and the
 * requests that a scripted city service receives. Registra stores a row, EnviaRPSsParaPrefeitura
 * sends it, ConsultaRPSsNaPrefeitura asks for its result and CancelaNFSePeloRPS cancels it. On
 * success gua_situacao goes from N to 9, then 1, then C, while V marks a refused or faulty RPS and
 * E a batch not yet processed. Each step runs on a new service, so progress passes between steps
 * through the rows and the objects the fixture lends.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/edocs/vault/KVUServicoNFSe.h"
#include "fiscal/edocs/vault/KVUServicoProximoLote.h"
#include "fiscal/edocs/vault/tests/NFSeLojaTeste.h"
#include "fiscal/middleware/KVUControlesDAO.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "platform/rtl/Paths.h"
#include "platform/testsupport/RunProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using korvel::test::RunProgram;

// Gives the message of the exception that f raises, or "(nada)" when it returns normally, so a
// comparison with an expected message also fails when nothing was raised. Anything not derived
// from std::exception passes through and fails the test. It also serves to swallow an error that a
// test provokes on purpose.
template <class F> std::string Falha(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada)";
}

class ServicoNFSe : public NFSeLojaTeste {
protected:
    void SetUp() override {
        NFSeLojaTeste::SetUp();
        // Both DAOs work on the transaction of the base fixture, so they can only be made after
        // its SetUp.
        guarda = TFabricaMiddlewareDAO::GetGuardaDAO(Transacao());
        controles = TFabricaMiddlewareDAO::GetControlesDAO(Transacao());
        lote = std::make_unique<TServicoProximoLote>(GetMiddleware().Ini()->GuardaLocal());
    }
    void TearDown() override {
        // The lent objects go in reverse order of creation and before the base TearDown, because
        // the DAOs were made on the base's transaction.
        lote.reset();
        controles.reset();
        guarda.reset();
        NFSeLojaTeste::TearDown();
    }
    // The service receives plain pointers and the fixture keeps the ownership, so a service must
    // not be used after TearDown has released them.
    std::unique_ptr<TServicoNFSe> Servico() {
        auto s = std::make_unique<TServicoNFSe>();
        s->SetDB(con.get());
        s->SetGuardaDAO(guarda.get());
        s->SetCNPJ(CNPJ);
        s->SetControlesDAO(controles.get());
        s->SetServicoProximoLote(lote.get());
        return s;
    }
    // The rows of a test share branch, series and the other key parts and differ only in the
    // number n, which is why Coluna and the SQL below find them by gua_numnot alone. A non-empty
    // pMsgErro stores the row as V instead of N.
    void Registra(int n, const std::string& pMsgErro = "") {
        Servico()->AutenticaNFSeAssinc("001", "5", "1", n, Rps(n), pMsgErro);
    }

    std::unique_ptr<TGuardaDAO> guarda;
    std::unique_ptr<TControlesDAO> controles;
    std::unique_ptr<TServicoProximoLote> lote;
};

TEST_F(ServicoNFSe, GettersOfTheLentObjectsRaiseWhenNotSet) {
    TServicoNFSe s;
    EXPECT_EQ(Falha([&] { s.ControlesDAO(); }), "Propriedade ControlesDAO não definida.");
    EXPECT_EQ(Falha([&] { s.ServicoProximoLote(); }), "Propriedade ServicoProximoLote não definida.");
}

TEST_F(ServicoNFSe, AnRpsIsRecordedToBeSentOrWithTheCheckoutsError) {
    Registra(1);
    Registra(2, "Tomador sem endereço");
    // The two columns are compared as one text: N in gua_situacao followed by SE in gua_modfis.
    EXPECT_EQ(Coluna("gua_situacao || gua_modfis", 1), "NSE");
    EXPECT_EQ(Coluna("gua_xmltrn", 1), Rps(1));
    EXPECT_EQ(Coluna("gua_cnpj", 1), CNPJ);
    EXPECT_EQ(Coluna("gua_situacao", 2), "V");
    EXPECT_EQ(Coluna("gua_msg", 2), "Tomador sem endereço");

    // nothing pending besides the row with the checkout's error: no request
    Exec("UPDATE guarda SET gua_situacao = 'C' WHERE gua_numnot = 1");
    Servico()->EnviaRPSsParaPrefeitura();
    EXPECT_TRUE(cidade.Pedidos().empty());
    EXPECT_EQ(Coluna("gua_situacao", 2), "V");
}

TEST_F(ServicoNFSe, EachPendingRpsGoesInABatchOfItsOwnSignedAndWaitsForVerification) {
    Registra(1);
    Registra(2);
    Servico()->EnviaRPSsParaPrefeitura();

    const auto pedidos = cidade.Pedidos("RecepcionarLoteRps");
    // Stops the test here on a wrong count, since the lines below index the requests.
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_NE(pedidos[0].ClientSubject.find(korvel::test::TestCertificates::Get().CompanyCnpj), std::string::npos);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(Coluna("gua_situacao", n), "9");
        EXPECT_EQ(Coluna("gua_lote", n), std::to_string(n));
        EXPECT_EQ(Coluna("gua_protocolo", n), "PROT0000000" + std::to_string(n));
        // The row keeps exactly the message that was sent. Requests arrive in the order of the
        // note numbers, so note 1 matches pedidos[0] and note 2 matches pedidos[1].
        EXPECT_EQ(Coluna("gua_xml", n), pedidos[static_cast<size_t>(n - 1)].Mensagem);
        EXPECT_NE(Coluna("gua_datenv", n), "");
    }
    // The message is written byte for byte because a change to the signed content would break the
    // signature.
    const std::string arquivo = Pasta() + "lote.xml";
    WriteFileBytes(arquivo, pedidos[1].Mensagem);
    // xmlsec1 has no schema here, so --id-attr must tell it that Id identifies a LoteRps;
    // otherwise the signature's reference to the batch could not be resolved. Exit code 0 means
    // that the signature verified against the test authority.
    const auto verificacao =
        RunProgram({"xmlsec1", "--verify", "--trusted-pem", korvel::test::TestCertificates::Get().CaCert,
                    "--id-attr:Id", "http://www.abrasf.org.br/nfse.xsd:LoteRps", arquivo});
    EXPECT_EQ(verificacao.ExitCode, 0) << verificacao.Output;
    EXPECT_NE(pedidos[1].Mensagem.find("<NumeroLote>2</NumeroLote>"), std::string::npos);
    EXPECT_NE(pedidos[1].Mensagem.find("<Numero>2</Numero>"), std::string::npos);
}

TEST_F(ServicoNFSe, ARefusedSendIsKeptInTheRowWithoutAccentsAndTheRunGoesOn) {
    Registra(1);
    Registra(2);
    // The refusal hits the first batch only: row 1 ends as V while row 2 is sent normally and
    // reaches 9.
    cidade.Recusa("RecepcionarLoteRps", "E160", "Inscrição municipal não confere");
    Servico()->EnviaRPSsParaPrefeitura();

    EXPECT_EQ(Coluna("gua_situacao", 1), "V");
    EXPECT_EQ(Coluna("gua_msg", 1), "E160 - Inscricao municipal nao confere");
    // The signed message stays in the row even though the city refused it.
    EXPECT_NE(Coluna("gua_xml", 1).find("<SignatureValue>"), std::string::npos);
    EXPECT_EQ(Coluna("gua_situacao", 2), "9");
    EXPECT_NE(LogAplicacao().find("TServicoNFSe.EnviaRPSsParaPrefeitura - Erro ao enviar NFS-e: E160"),
              std::string::npos);
}

TEST_F(ServicoNFSe, TheQueryAuthorisesAndStopsAtTheFirstRowWithoutProtocol) {
    for (int n = 1; n <= 3; ++n)
        Registra(n);
    Servico()->EnviaRPSsParaPrefeitura();
    // Read beforehand because the expected error text names the row by its gua_id.
    const std::string id2 = Coluna("gua_id", 2);
    // Clearing the protocol after a successful send makes row 2 the point where the query stops:
    // row 1 is already authorised by then and row 3 is not reached, so it stays at 9.
    Exec("UPDATE guarda SET gua_protocolo = NULL WHERE gua_numnot = 2");

    EXPECT_EQ(Falha([&] { Servico()->ConsultaRPSsNaPrefeitura(); }),
              "NFS-e não pôde ser consulta porque não possui Protocolo [gua_protocolo]. Registro gua_id = " + id2 +
                  ".");
    EXPECT_EQ(Coluna("gua_situacao", 1), "1");
    EXPECT_EQ(Coluna("gua_nfsenumero", 1), "2024001");
    EXPECT_EQ(Coluna("gua_nfsecodigoverificacao", 1), "VER00000001");
    EXPECT_EQ(Coluna("to_char(gua_dataautorizacao, 'YYYY-MM-DD HH24:MI')", 1), "2024-03-05 11:30");
    EXPECT_NE(Coluna("gua_nfsexmlconsulta", 1).find("<Numero>2024001</Numero>"), std::string::npos);
    EXPECT_EQ(Coluna("gua_situacao", 3), "9");
    // A single query left, the one for row 1; the missing protocol is noticed before anything is
    // sent for row 2.
    EXPECT_EQ(cidade.Pedidos("ConsultarLoteRps").size(), 1u);

    // a batch the city has not processed yet: the row records it and the next one is asked
    Exec("UPDATE guarda SET gua_protocolo = 'PROT00000002' WHERE gua_numnot = 2");
    cidade.LoteEmProcessamento = true;
    Servico()->ConsultaRPSsNaPrefeitura();
    EXPECT_EQ(Coluna("gua_situacao", 2), "E");
    EXPECT_NE(Coluna("gua_msg", 2).find("ainda não processado"), std::string::npos);
    EXPECT_EQ(Coluna("gua_situacao", 3), "E");
}

TEST_F(ServicoNFSe, ASendInProductionPrintsTheDanfse) {
    // Must be set before the send. No query is made in this test, so the PDF has to come out of
    // the send itself.
    empresa->WebServiceNFSe->Ambiente = TEnumAmbienteSEFAZ::amProducao;
    Registra(1);
    Servico()->EnviaRPSsParaPrefeitura();
    ASSERT_EQ(cidade.Pedidos("RecepcionarLoteRps").size(), 1u);
    EXPECT_TRUE(cidade.Pedidos()[0].Producao);
    const std::string pdf = TKorvelACBrHelper::GetDirArquivos() + "PDF_NFSE/2024001-nfse.pdf";
    ASSERT_TRUE(FileExists(pdf)) << pdf;
    // The "-" makes pdftotext write to standard output, which is where RunProgram's Output takes
    // the text from.
    const auto texto = RunProgram({"pdftotext", pdf, "-"});
    EXPECT_NE(texto.Output.find("2024001"), std::string::npos) << texto.Output;
    EXPECT_NE(texto.Output.find("VER00000001"), std::string::npos);
    EXPECT_NE(texto.Output.find("José da Silva"), std::string::npos);
}

TEST_F(ServicoNFSe, CancellationOfAnAuthorisedNFSeOnlyWithCodeTwo) {
    Registra(1);
    Registra(2);
    Servico()->EnviaRPSsParaPrefeitura();
    Exec("UPDATE guarda SET gua_protocolo = NULL WHERE gua_numnot = 2");
    // Row 2 without protocol makes the query raise after row 1 was authorised. The error is
    // swallowed because the test only needs the outcome: row 1 at 1 and row 2 still at 9.
    Falha([&] { Servico()->ConsultaRPSsNaPrefeitura(); });
    ASSERT_EQ(Coluna("gua_situacao", 1), "1");

    Servico()->CancelaNFSePeloRPS("001", "5", "1", 1, "Cliente desistiu do serviço");
    EXPECT_EQ(Coluna("gua_situacao", 1), "C");
    // Two sends and one query come before this call, so the cancellation is the fourth operation
    // the city answers.
    EXPECT_EQ(Coluna("gua_protocolocanc", 1), "PROT00000004");
    EXPECT_EQ(Coluna("to_char(gua_datacanc, 'YYYY-MM-DD HH24:MI')", 1), "2024-03-06 09:15");
    EXPECT_EQ(Coluna("gua_nfsecodigocancelamento", 1), "2");
    EXPECT_NE(Coluna("gua_nfsexmlcancelamento", 1).find("Confirmacao"), std::string::npos);
    const auto pedidos = cidade.Pedidos("CancelarNfse");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].Mensagem.find("<CodigoCancelamento>2</CodigoCancelamento>"), std::string::npos);
    EXPECT_NE(pedidos[0].Mensagem.find("<Numero>2024001</Numero>"), std::string::npos);
    // The caller's reason does not travel to the city; the request carries the code 2 only.
    EXPECT_EQ(pedidos[0].Mensagem.find("desistiu"), std::string::npos);

    // not authorised: nothing changes and the city is not asked
    const std::string lock = Coluna("gua_lock", 2);
    Servico()->CancelaNFSePeloRPS("001", "5", "1", 2, "x");
    EXPECT_EQ(Coluna("gua_situacao || gua_lock", 2), "9" + lock);
    EXPECT_EQ(cidade.Pedidos("CancelarNfse").size(), 1u);

    // A key without a row raises, unlike a row in the wrong state, which is passed over silently.
    // The message repeats the four key parts.
    EXPECT_EQ(Falha([&] { Servico()->CancelaNFSePeloRPS("001", "5", "1", 77, "x"); }),
              "Registro não encontrado na guarda. pCodfil=001 pNumecf=5 pCodser=1 pNumNot=77");
}

TEST_F(ServicoNFSe, ARefusedCancellationIsKeptInTheRow) {
    Registra(1);
    Servico()->EnviaRPSsParaPrefeitura();
    Servico()->ConsultaRPSsNaPrefeitura();
    cidade.Recusa("CancelarNfse", "E79", "NFS-e já cancelada");
    // the note stays authorised: the row keeps its state, records the refusal and the caller gets it, never
    // a refusal of the store's own for the row's save
    EXPECT_EQ(Falha([&] { Servico()->CancelaNFSePeloRPS("001", "5", "1", 1, "x"); }), "E79 - NFS-e já cancelada");
    // The accents are kept here, whereas a refused send stores its message without them.
    EXPECT_EQ(Coluna("gua_situacao || '|' || gua_msg", 1), "1|E79 - NFS-e já cancelada");
    EXPECT_NE(LogAplicacao().find("TServicoNFSe.CancelaNFSePeloRPS - Erro ao consultar retorno de NFS-e: E79"),
              std::string::npos);
}

TEST_F(ServicoNFSe, ASaveTheStoreRefusesEndsTheRunAndKeepsTheRowsBefore) {
    Registra(1);
    Registra(2);
    Registra(3);
    // The trigger refuses only the update that would move note 2 to state 9, so the inserts and
    // the saves of the other rows go through.
    Exec("CREATE FUNCTION recusa_nfse() RETURNS trigger AS $$ BEGIN "
         "IF NEW.gua_numnot = 2 AND NEW.gua_situacao = '9' THEN RAISE EXCEPTION 'lote recusado pelo teste'; END IF; "
         "RETURN NEW; END $$ LANGUAGE plpgsql");
    Exec("CREATE TRIGGER recusa_nfse BEFORE UPDATE ON guarda FOR EACH ROW EXECUTE PROCEDURE recusa_nfse()");

    // An error of the store leaves the method and ends the run, while a refusal by the city is
    // recorded in the row and the run continues.
    EXPECT_NE(Falha([&] { Servico()->EnviaRPSsParaPrefeitura(); }).find("lote recusado pelo teste"), std::string::npos);
    EXPECT_EQ(Coluna("gua_situacao", 1), "9");
    EXPECT_EQ(Coluna("gua_situacao", 2), "N");
    EXPECT_EQ(Coluna("gua_situacao", 3), "N");
    // Two requests for three rows: the batch of row 2 had reached the city before its save failed,
    // and row 3 was never sent.
    EXPECT_EQ(cidade.Pedidos("RecepcionarLoteRps").size(), 2u);
}

} // namespace
