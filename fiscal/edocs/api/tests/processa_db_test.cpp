/*
 * Runs the resend round, ProcessaXMLs, over notes left pending in the guarda table and checks what
 * becomes of them. Helpers authenticate a note under a failing SEFAZ scenario, so that its row
 * stays in 'I', and then restore the normal one. A test next edits the row, the settings or the
 * scripted answers, calls the round and reads back the situation, message, receipt, log and
 * requests. Scenarios meant for the round have to be set after the helpers, because these end with
 * SefazNormal.
 */
#include "fiscal/edocs/api/tests/NFeAPITeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/testsupport/TestCertificates.h"

#include <fstream>

using namespace nfeapiteste;

namespace {

class Reenvio : public TNFeAPI {
protected:
    // An NFC-e issued off line, left pending in 'I' with its contingency date.
    void Contingencia(int n) {
        sefaz.Cenario("NFeAutorizacao", {.Derruba = true});
        sefaz.Cenario("NFeConsultaProtocolo", {.cStat = 217});
        Autentica(n, Nota(n, "65", 9));
        // An ASSERT in a helper returns from the helper alone and the calling test carries on. If
        // it fails, the contingency date and the return to the normal scenario are skipped too.
        ASSERT_EQ(Situacao(n), "I");
        Exec("UPDATE guarda SET gua_datcont = now() WHERE gua_numnot = " + N(n));
        SefazNormal();
    }
    // A note whose send SEFAZ answered 999 with the off-line permission, left pending in 'I'.
    void Pendente(int n, const char* pModelo = "55") {
        sefaz.Cenario("NFeAutorizacao", {.cStat = 999});
        sefaz.Cenario("NFeConsultaProtocolo", {.Derruba = true});
        ASSERT_FALSE(Autentica(n, Nota(n, pModelo), 0, true)->Controle().Err);
        ASSERT_EQ(Situacao(n), "I");
        SefazNormal();
    }
    // coalesce turns a NULL into '', so an expected empty text does not tell a cleared column from
    // one never written.
    std::string Msg(int n) { return Texto("SELECT coalesce(gua_msg, '') FROM guarda WHERE gua_numnot = " + N(n)); }
    std::string Recibo(int n) {
        return Texto("SELECT coalesce(gua_recibo, '') FROM guarda WHERE gua_numnot = " + N(n));
    }
    // The join with generate_series gives one row per number: pQuantas 20 stores 20 returns with
    // code 999. A note that is not in guarda gets none.
    void Ocorrencias(int n, int pQuantas) {
        Exec("INSERT INTO guardaretorno (guaret_gua_id, guaret_cstat, guaret_xmotivo) SELECT gua_id, 999, 'x' "
             "FROM guarda, generate_series(1, " +
             N(pQuantas) + ") WHERE gua_numnot = " + N(n));
    }
    // Complete mail settings, so that an authorised note's mail is queued.
    void ComEmail() {
        // The temporary stream closes at the end of this statement, so the section is on disk
        // before Recarrega.
        std::ofstream(pasta.Path() + "fiscora.ini", std::ios::app)
            << "[Email]\nCaixaTeste=teste@loja.com.br\nCAFile=" << korvel::test::TestCertificates::Get().CaCert << "\n";
        TConfiguracaoFiscora::Recarrega();
        TCfgEmail& email = *empresa->Email.Get();
        email.Host = "127.0.0.1";
        email.Porta = 2525;
        email.Usuario = "loja";
        email.Senha = "Senha-Mail-48";
        email.Endereco = "nfe@loja.com.br";
    }
};

} // namespace

TEST_F(Reenvio, SemPendentesNadaRegistra) {
    Autentica(60, Nota(60));
    ASSERT_EQ(Situacao(60), "1");
    // Called again after the authorisation, so that the empty request list below speaks for the
    // round and not for Autentica.
    SefazNormal();
    EXPECT_EQ(api.ProcessaXMLs(), "");
    EXPECT_EQ(LogAplicacao().find("ProcessaXMLs"), std::string::npos);
    EXPECT_TRUE(sefaz.Pedidos().empty());
}

TEST_F(Reenvio, ContingenciaAutorizadaEXMLInvalidoSegue) {
    Contingencia(61);
    Contingencia(62);
    ComEmail();
    ASSERT_EQ(Inteiro("SELECT count(*) FROM email"), 0);
    // Makes 61 the older note and breaks its XML, to show that 62 is still authorised in a round
    // that also meets a bad note.
    Exec("UPDATE guarda SET gua_datinc = gua_datinc - interval '1 minute', gua_xml = '<NFe>quebrado' "
         "WHERE gua_numnot = 61");
    EXPECT_EQ(api.ProcessaXMLs(), "OK");
    EXPECT_EQ(Situacao(61), "V");
    EXPECT_EQ(Msg(61), "XML INVÁLIDO");
    EXPECT_EQ(Situacao(62), "1");
    EXPECT_EQ(Msg(62), "");
    EXPECT_NE(Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 62").find("<protNFe"), std::string::npos);
    EXPECT_FALSE(Texto("SELECT coalesce(gua_protocolo, '') FROM guarda WHERE gua_numnot = 62").empty());
    // the authorised note's mail is queued, the invalid one's not
    EXPECT_GT(Inteiro("SELECT count(*) FROM email e JOIN guarda g ON g.gua_id = e.ema_gua_id WHERE g.gua_numnot = 62"),
              0);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email e JOIN guarda g ON g.gua_id = e.ema_gua_id WHERE g.gua_numnot = 61"),
              0);
    const std::string log = LogAplicacao();
    EXPECT_NE(log.find("TNFeAPIImpl.ProcessaXMLs - Inicio - Nº Notas: 2."), std::string::npos);
    EXPECT_NE(log.find("TNFeAPIImpl.ProcessaXMLs.MensageriaDFe.addNFe [001-001-1-61] - XML INVÁLIDO"),
              std::string::npos);
    EXPECT_NE(log.find("TNFeAPIImpl.ProcessaXMLs - Fim."), std::string::npos);
    // One send for two notes: 61 is turned down before anything goes to SEFAZ.
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), 1u);
}

TEST_F(Reenvio, LimiteDeOcorrencias) {
    Contingencia(63);
    Contingencia(64);
    Exec("UPDATE guarda SET gua_msg = 'antes' WHERE gua_numnot = 63");
    // The limit is passed at 21 and not at 20: 63 goes to 'E' unsent, 64 is sent and authorised.
    Ocorrencias(63, 21);
    Ocorrencias(64, 20);
    EXPECT_EQ(api.ProcessaXMLs(), "OK");
    EXPECT_EQ(Situacao(63), "E");
    // The notice goes on a new line after the text already there, which is why 63 was given
    // 'antes'.
    EXPECT_EQ(Msg(63), "antes\n*** Número máximo de ocorrências para um determinado código de retorno atingido ***");
    EXPECT_EQ(Situacao(64), "1");
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), 1u);
}

TEST_F(Reenvio, LoteAssincrono) {
    Pendente(65);
    Pendente(66);
    empresa->WebService->ProcessamentoAssincronoNFe = true;
    // With a receipt and the asynchronous mode on, the round asks for the batch result through
    // NFeRetAutorizacao and does not send the note again.
    Exec("UPDATE guarda SET gua_recibo = '351000000000001' WHERE gua_numnot IN (65, 66)");
    const int lock = Lock(65);
    // Answer 105 leaves the row as it was, with the same situation, lock and receipt, and the
    // round answers "" as it does with nothing pending.
    sefaz.Cenario("NFeRetAutorizacao", {.cStatLote = 105});
    EXPECT_EQ(api.ProcessaXMLs(), "");
    EXPECT_EQ(Situacao(65), "I");
    EXPECT_EQ(Lock(65), lock);
    EXPECT_EQ(Recibo(65), "351000000000001");
    EXPECT_TRUE(sefaz.Pedidos("NFeAutorizacao").empty());
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.ProcessaXMLs - [001-001-1-65] - Lote em Processamento (cStat=105)"),
              std::string::npos);

    // Answer 106 drops the receipt and stores a message, but the note stays in 'I' and is not sent
    // in this same round.
    sefaz.Cenario("NFeRetAutorizacao", {.cStatLote = 106});
    api.ProcessaXMLs();
    EXPECT_EQ(Situacao(65), "I");
    EXPECT_EQ(Recibo(65), "");
    EXPECT_EQ(Msg(65), "Lote não localizado na SEFAZ (cStat = 106)");
    EXPECT_TRUE(sefaz.Pedidos("NFeAutorizacao").empty());
}

// The notes are created in the order the round is expected to take them: 67 and 68 are sent, 69
// has a receipt whose query answers 108, and that ends the round. 70 and 71 keep waiting, hence
// two sends and not four.
TEST_F(Reenvio, SefazIndisponivelParaORestante) {
    Contingencia(67);
    Contingencia(68);
    Pendente(69);
    Contingencia(70);
    Contingencia(71);
    empresa->WebService->ProcessamentoAssincronoNFe = true;
    Exec("UPDATE guarda SET gua_recibo = '351000000000002' WHERE gua_numnot = 69");
    sefaz.Cenario("NFeRetAutorizacao", {.cStatLote = 108});
    const int lock70 = Lock(70);
    EXPECT_EQ(api.ProcessaXMLs(), "SEFAZ INDISPONIVEL");
    EXPECT_EQ(Situacao(67), "1");
    EXPECT_EQ(Situacao(68), "1");
    EXPECT_EQ(Situacao(69), "I");
    EXPECT_EQ(Situacao(70), "I");
    EXPECT_EQ(Situacao(71), "I");
    EXPECT_EQ(Lock(70), lock70);
    EXPECT_EQ(sefaz.Pedidos("NFeAutorizacao").size(), 2u);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.ProcessaXMLs - [001-001-1-69] - Consulta Lote - SEFAZ INDISPONIVEL"),
              std::string::npos);
}

TEST_F(Reenvio, DuplicidadeAchadaAutorizada) {
    Pendente(72);
    // The send answers 204, so the round consults the note once, finds it authorised and stores
    // the protocol in its XML. No trace of the duplicate is left in the message.
    sefaz.Cenario("NFeAutorizacao", {.cStat = 204, .xMotivo = "Rejeicao: Duplicidade de NF-e"});
    EXPECT_EQ(api.ProcessaXMLs(), "OK");
    EXPECT_EQ(Situacao(72), "1");
    EXPECT_EQ(Msg(72), "");
    EXPECT_NE(Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 72").find("<protNFe"), std::string::npos);
    EXPECT_EQ(sefaz.Pedidos("NFeConsultaProtocolo").size(), 1u);
}

TEST_F(Reenvio, EnvioRecusadoERetornoTransitorio) {
    Contingencia(73);
    // A 999 is transitory: the return is recorded, but the note stays in 'I' with the same lock,
    // so the second round can pick it up again. The 225 sent then is final and moves it to 'E'.
    sefaz.Cenario("NFeAutorizacao", {.cStat = 999});
    const int lock = Lock(73);
    api.ProcessaXMLs();
    EXPECT_EQ(Situacao(73), "I");
    EXPECT_EQ(Lock(73), lock);
    EXPECT_EQ(Retornos(73), 1);

    sefaz.Cenario("NFeAutorizacao", {.cStat = 225, .xMotivo = "Rejeicao: Falha no Schema XML"});
    api.ProcessaXMLs();
    EXPECT_EQ(Situacao(73), "E");
    EXPECT_NE(Msg(73).find("225"), std::string::npos) << Msg(73);
}

TEST_F(Reenvio, NFeDeCNPJSemConfiguracaoEncerraARodada) {
    Pendente(74);
    Contingencia(75);
    // Emptied once both notes are pending. A note whose company is not found ends the round with
    // the error text, so 75 is not sent either.
    GetMiddleware().Config()->ListaCfgEmpresa.clear();
    EXPECT_EQ(api.ProcessaXMLs(),
              "Erro ao processar ProcessaXMLs: Configuração não encontrada para o CNPJ [Korvel Middleware].");
    EXPECT_EQ(Situacao(74), "I");
    EXPECT_EQ(Situacao(75), "I");
    EXPECT_TRUE(sefaz.Pedidos("NFeAutorizacao").empty());
}

TEST_F(Reenvio, JanelaSVCReenviaEmContingencia) {
    Pendente(76);
    empresa->WebService->UtilizarSVCNFe = true;
    empresa->WebService->UtilizarSVCNFeHoras = 24;
    empresa->WebService->DataInicioSVCNFe = Now();
    EXPECT_EQ(api.ProcessaXMLs(), "OK");
    EXPECT_EQ(Situacao(76), "1");
    const std::string xml = Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 76");
    // The resent XML has left emission type 1 and carries the justification, while the XML it
    // replaced is kept in gua_xml_aux, still with type 1. Which other type was chosen is not fixed
    // by this check.
    EXPECT_EQ(xml.find("<tpEmis>1</tpEmis>"), std::string::npos) << xml.substr(0, 600);
    EXPECT_NE(xml.find("<xJust>Sem comunicação ou problemas técnicos com SEFAZ.</xJust>"), std::string::npos);
    EXPECT_NE(xml.find("<protNFe"), std::string::npos);
    EXPECT_NE(Texto("SELECT coalesce(gua_xml_aux, '') FROM guarda WHERE gua_numnot = 76").find("<tpEmis>1</tpEmis>"),
              std::string::npos);
    EXPECT_FALSE(Texto("SELECT coalesce(gua_datcont::text, '') FROM guarda WHERE gua_numnot = 76").empty());
    const std::string log = LogAplicacao();
    EXPECT_NE(log.find("TNFeAPIImpl.ProcessaXMLs - [001-001-1-76] - Tipo emissão selecionado: "), std::string::npos);
    EXPECT_NE(log.find("TNFeAPIImpl.ProcessaXMLs - [001-001-1-76] - XML gerado em contingência - Fim"),
              std::string::npos);
}
