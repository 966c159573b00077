#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFeSefaz.h"
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/ScopedTimeZone.h"
#include "platform/testsupport/TestCertificates.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

using namespace mensageriateste;
using korvel::test::TestCertificates;
using korvel::test::TSefazCenario;
using korvel::test::TSefazStandIn;

namespace {

// The access key of the test note: state 35, year and month 2403, the CNPJ, model 55, series 001,
// number 000001234, emission type 1, then a code and the check digit. It has to match Nota(),
// because the authorised note is expected to return this very key.
const std::string Chave = "35240311222333000181550010000012341202403150";

class Sefaz : public TAmbiente {
protected:
    void SetUp() override {
        TAmbiente::SetUp();
        // FStandIn is a member and so already exists here, with the address file this line needs.
        // Tests that change the CA file or the list of test companies call Configura again.
        Configura(TestCertificates::Get().CaCert, FStandIn.ArquivoServicos());
    }
    // A Sefaz route holding the test note, signed and validated.
    std::unique_ptr<TMensageriaDFe> ComNota() {
        auto m = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
            TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
        // EXPECT in a helper records a failure but does not end the test, so the caller still gets
        // the route and goes on with it.
        EXPECT_TRUE(m->addNFe(Nota()));
        EXPECT_EQ(m->AssinarValidarNF(), "OK");
        return m;
    }
    // A new route without a note. Calling it again for each operation keeps results of an earlier
    // one out of the next.
    std::unique_ptr<TMensageriaDFeSefaz> Rota() { return std::make_unique<TMensageriaDFeSefaz>(); }
    TSefazStandIn FStandIn;
};

} // namespace

TEST_F(Sefaz, StatusOnlineSoCom107EOsOnzeRegistrosNaOrdem) {
    Empresa();
    struct Caso {
        int cStat;
        bool online;
    } casos[] = {{107, true}, {108, false}};
    // Of the two answers just 107 counts as online. 108 is a valid answer too, so it still fills
    // retorno but returns false.
    for (const Caso& c : casos) {
        FStandIn.Cenario("NFeStatusServico", {.cStat = c.cStat});
        auto m = Rota();
        std::string retorno;
        EXPECT_EQ(m->ServicoOnLine(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe,
                                   retorno, 5000),
                  c.online)
            << c.cStat;
        EXPECT_NE(retorno.find("<cStat>" + std::to_string(c.cStat) + "</cStat>"), std::string::npos);
    }
    const std::string log = Log();
    const char* linhas[] = {"Sefaz Indisponível",
                            "tpAmb: 2",
                            "verAplic: STANDIN",
                            "cStat: 108",
                            "xMotivo: Servico Paralisado Momentaneamente (curto prazo)",
                            "cUF: 35",
                            "dhRecbto: ",
                            "tMed: 1",
                            "dhRetorno: ",
                            "xObs: Parada do teste",
                            "RetornoWs: <?xml"};
    size_t p = 0;
    for (const char* linha : linhas) {
        // The leading line break ties each text to the start of a line. Searching on from q + 1
        // makes the order count and keeps a match from being found twice, while the line break
        // before the next record stays in reach.
        const size_t q = log.find(std::string("\r\n") + linha, p);
        ASSERT_NE(q, std::string::npos) << linha;
        p = q + 1;
    }
    EXPECT_EQ(log.find("Sefaz Indisponível"), log.rfind("Sefaz Indisponível")) << "only the 108 answer logs";
}

TEST_F(Sefaz, StatusSemRespostaNoTempo) {
    Empresa();
    // The answer takes 1500 ms and the caller waits 300, so the call must give up. It reports that
    // by false and a log entry, not by an exception.
    FStandIn.Cenario("NFeStatusServico", {.DelayMs = 1500});
    std::string retorno;
    EXPECT_FALSE(Rota()->ServicoOnLine(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe,
                                       retorno, 300));
    EXPECT_NE(Log().find("Erro em TMensageriaDFeSefaz.ServicoOnLine: Erro ao acessar o web service NFeStatusServico"),
              std::string::npos);
}

TEST_F(Sefaz, EnderecoDeConsultaNFCe) {
    Empresa();
    auto m = Rota();
    std::string retorno;
    m->ServicoOnLine(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFCe, retorno, -1);
    // The address depends on the environment asked for: it ends in 2 for homologation and in 1 for
    // production.
    EXPECT_EQ(m->GetURLConsultaNFCe(35, TDFeEnvironment::Homologation), "https://nfce.teste.invalid/consulta/2");
    EXPECT_EQ(m->GetURLConsultaNFCe(43, TDFeEnvironment::Production), "https://nfce.teste.invalid/consulta/1");
}

TEST_F(Sefaz, HoraServicoOnlineEmHoraLocal) {
    Empresa();
    // 10:00 at -03:00 is 13:00 in UTC. The POSIX zone BRT3 lies three hours west of UTC, so the
    // same instant reads 13:00 on the first machine and 10:00 on the second.
    FStandIn.Cenario("NFeStatusServico", {.dhRecbto = "2024-03-05T10:00:00-03:00"});
    korvel::test::ScopedTimeZone zona("UTC0");
    for (const auto& [tz, esperado] : {std::pair{"UTC0", "05/03/2024 13:00:00"}, {"BRT3", "05/03/2024 10:00:00"}}) {
        zona.Set(tz);
        EXPECT_EQ(DateTimeToStr(Rota()->HoraServicoOnline(CNPJ)), esperado) << tz;
    }
}

TEST_F(Sefaz, EnviarNFPorCStat) {
    Empresa();
    // The text tells the caller what kind of failure it was: the rejection 539 starts with
    // **ABORTE**, while a lost or unreadable answer and the 103 do not. Without a usable answer
    // the status is 0.
    struct Caso {
        const char* nome;
        TSefazCenario cenario;
        std::string resposta; // the whole answer, or its start when it ends with "*"
        int cStat;
    } casos[] = {
        {"autorizada", {.cStat = 100}, "OK", 100},
        {"rejeição",
         {.cStat = 539, .xMotivo = "Rejeicao: Duplicidade de NF-e"},
         "**ABORTE**ERRO ENVIO SEFAZ:539-Rejeicao: Duplicidade de NF-e",
         539},
        {"sem resposta", {.Derruba = true}, "ERRO ENVIO SEFAZ:0-Erro ao acessar o web service NFeAutorizacao*", 0},
        {"não é SOAP",
         {.Corpo = "<html>manutenção</html>"},
         "ERRO ENVIO SEFAZ:0-Resposta do web service NFeAutorizacao não é um envelope SOAP.",
         0},
        {"sem cStat",
         {.Corpo = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><retEnviNFe "
                   "xmlns=\"http://www.portalfiscal.inf.br/nfe\"/></soap:Body></soap:Envelope>"},
         "ERRO ENVIO SEFAZ:0-Resposta do web service NFeAutorizacao sem cStat válido.",
         0},
        {"síncrono recebido para consulta",
         {.cStatLote = 103},
         "ERRO ENVIO SEFAZ:103-Sefaz não tem suporte ao envio de forma Síncrono.\r\nHabilite o \"Processamento "
         "Assíncrono na transmissão de NF-e\" no Servanta em: \"Configurações por Empresa >>> 3 - WebService\".",
         103},
    };
    for (const Caso& c : casos) {
        FStandIn.Cenario("NFeAutorizacao", c.cenario);
        // Each case needs a new note, because an authorised send turns the held XML into a
        // nfeProc.
        auto m = ComNota();
        // Starts at -1 so that an expected 0 proves the send wrote it.
        int cStat = -1;
        const std::string r = m->EnviarNF(7, false, cStat);
        // The star is a marker of this table and is cut off before comparing; it stands for an
        // ending that is not checked, here the detail of the network error.
        if (c.resposta.back() == '*')
            EXPECT_EQ(r.substr(0, c.resposta.size() - 1), c.resposta.substr(0, c.resposta.size() - 1)) << c.nome;
        else
            EXPECT_EQ(r, c.resposta) << c.nome;
        EXPECT_EQ(cStat, c.cStat) << c.nome;
    }
    EXPECT_TRUE(FStandIn.AssinadasVerificadas());
}

TEST_F(Sefaz, EnviarNFAutorizadaViraNfeProc) {
    Empresa();
    auto m = ComNota();
    int cStat = 0;
    ASSERT_EQ(m->EnviarNF(7, false, cStat), "OK");
    EXPECT_EQ(cStat, 100);
    // The search from 1 skips the "<" of the XML declaration, so the next tag, the root element,
    // has to be nfeProc.
    EXPECT_EQ(m->XMLNota().find("<nfeProc"), m->XMLNota().find('<', 1)) << m->XMLNota().substr(0, 120);
    EXPECT_NE(m->XMLNota().find("<protNFe"), std::string::npos);
    EXPECT_EQ(m->GetChaveAcessoAutorizacao(), Chave);
    EXPECT_EQ(m->GetProtocoloAutorizacao().size(), 15u);
    // the note's protocol as written, like every date of a loaded note
    EXPECT_EQ(DateTimeToStr(m->GetDhRecebimentoAutorizacao()), "05/03/2024 10:00:00");
    EXPECT_EQ(m->GetStatusRecepcao(), 100);
    const auto pedidos = FStandIn.Pedidos("NFeAutorizacao");
    // Has to be an ASSERT, since the lines below index the first request.
    ASSERT_EQ(pedidos.size(), 1u);
    // A company without asynchronous processing sends with indSinc 1 and gets the note's result in
    // the same answer. The 7 is the first argument of EnviarNF, passed on as batch number.
    EXPECT_NE(pedidos[0].Mensagem.find("<indSinc>1</indSinc>"), std::string::npos);
    EXPECT_NE(pedidos[0].Mensagem.find("<idLote>7</idLote>"), std::string::npos);
    EXPECT_TRUE(pedidos[0].AssinaturaVerificada && pedidos[0].SchemaVerificado) << pedidos[0].Verificacao;
    EXPECT_NE(pedidos[0].ClientSubject.find("EMPRESA DE TESTE LTDA"), std::string::npos) << pedidos[0].ClientSubject;
}

TEST_F(Sefaz, EnviarNFAssincronaPeloRecibo) {
    // Switches to the two-step send: NFeAutorizacao takes the batch with indSinc 0 and gives a
    // receipt, then NFeRetAutorizacao gives the result for that receipt.
    Empresa().WebService->ProcessamentoAssincronoNFe = true;
    struct Caso {
        int cStat;
        std::string resposta;
    } casos[] = {{100, "OK"}, {225, "**ABORTE**ERRO ENVIO SEFAZ:225-Rejeicao: Falha no Schema XML"}};
    for (const Caso& c : casos) {
        // Without this the second round would count two receipt queries and look at the first
        // round's request.
        FStandIn.LimpaPedidos();
        FStandIn.Cenario("NFeRetAutorizacao",
                         {.cStat = c.cStat, .xMotivo = c.cStat == 100 ? "" : "Rejeicao: Falha no Schema XML"});
        auto m = ComNota();
        int cStat = 0;
        EXPECT_EQ(m->EnviarNF(8, false, cStat), c.resposta);
        EXPECT_EQ(cStat, c.cStat);
        // The note's status decides the answer: the batch is 104 in both rounds, yet only the
        // round with 100 returns OK and gets a nfeProc.
        EXPECT_EQ(m->GetStatusRecepcao(), c.cStat);
        // the batch's own status stays apart from its note's
        EXPECT_EQ(m->GetStatusRecibo(), 104);
        EXPECT_EQ(m->GetReciboRecepcao().size(), 15u);
        EXPECT_EQ(m->XMLNota().find("<nfeProc") != std::string::npos, c.cStat == 100);
        ASSERT_EQ(FStandIn.Pedidos("NFeRetAutorizacao").size(), 1u);
        EXPECT_NE(FStandIn.Pedidos("NFeAutorizacao")[0].Mensagem.find("<indSinc>0</indSinc>"), std::string::npos);
    }
}

// A query with a long wait of its own does not lengthen the next send: each send waits the company's time.
TEST_F(Sefaz, EnviarNFComOTempoDaEmpresa) {
    Empresa().WebService->TimeOutNFe = 1;
    // The service never answers, so the send ends by its own time limit alone.
    FStandIn.Cenario("NFeAutorizacao", {.Pendura = true});
    auto m = ComNota();
    // Has to run on the same route and before the send, because the test is about a wait of 20000
    // left over from this query. Its result does not matter.
    m->ConsultaNota(CNPJ, TEnumModeloDocumento::mdNFe, Chave, 20000);
    const auto inicio = std::chrono::steady_clock::now();
    int cStat = -1;
    EXPECT_EQ(m->EnviarNF(9, false, cStat).rfind("ERRO ENVIO SEFAZ:0-", 0), 0u);
    // Eight seconds leaves room for a slow machine and is still far below the 20 the query was
    // allowed. steady_clock does not jump when the system time is set.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(8));
}

TEST_F(Sefaz, EnviarNFPelaValidadeDoCertificado) {
    TCfgEmpresa& empresa = Empresa();
    struct Caso {
        int dias; // expiry relative to today
        bool envia;
    } casos[] = {{-1, false}, {0, true}};
    // The certificate is good through its expiry day: today still sends, yesterday is refused.
    for (const Caso& c : casos) {
        FStandIn.LimpaPedidos();
        // A TDateTime counts in days, so adding -1 gives yesterday. empresa is a reference, so the
        // change reaches the configuration the next route uses.
        empresa.Certificado->DataVencimento = TDateTime(Date().Val + c.dias);
        auto m = ComNota();
        int cStat = -1;
        const std::string r = m->EnviarNF(1, false, cStat);
        if (c.envia) {
            EXPECT_EQ(r, "OK");
        } else {
            EXPECT_EQ(r, "**ABORTE** ERRO ENVIO SEFAZ: Data de Validade do Certificado expirada: " +
                             empresa.Certificado->DataVencimentoStr());
            EXPECT_EQ(cStat, -1);
        }
        EXPECT_EQ(FStandIn.Pedidos("NFeAutorizacao").size(), c.envia ? 1u : 0u) << c.dias;
    }
}

TEST_F(Sefaz, EnviarNFForcadaOffline) {
    Empresa();
    auto m = ComNota();
    int cStat = -1;
    // The second argument true makes the route answer as if the service had reported 108, without
    // calling it. That 108 stands in the text alone; cStat is not written.
    EXPECT_EQ(m->EnviarNF(1, true, cStat), "ERRO ENVIO SEFAZ:108-Servico Paralisado Momentaneamente (curto prazo)");
    EXPECT_EQ(cStat, -1);
    EXPECT_TRUE(FStandIn.Pedidos().empty());
}

TEST_F(Sefaz, EmpresaDeTesteVaiParaHomologacao) {
    Empresa().WebService->Ambiente = 0; // production
    for (const bool teste : {false, true}) {
        // The third argument names the test companies. Listing the CNPJ there outweighs the
        // company's own production setting, so the same note goes to homologation in the second
        // round.
        Configura(TestCertificates::Get().CaCert, FStandIn.ArquivoServicos(), teste ? CNPJ : "");
        FStandIn.LimpaPedidos();
        int cStat = 0;
        EXPECT_EQ(ComNota()->EnviarNF(1, false, cStat), "OK");
        const auto pedidos = FStandIn.Pedidos("NFeAutorizacao");
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].Producao, !teste);
    }
}

TEST_F(Sefaz, CancelarNFePorCStatDoEvento) {
    Empresa();
    struct Caso {
        int cStat;
        std::string resposta;
    } casos[] = {{135, "OK"},
                 {573, "OK"},
                 {999, "Não foi possível cancelar nota: 999-Rejeicao: codigo 999 do teste. Chave: " + Chave}};
    // 135 and 573 both count as cancelled and return the event document. For other answers, such
    // as 999, the text carries status, reason and key, and xml stays empty, so a caller must not
    // store it.
    for (const Caso& c : casos) {
        FStandIn.Cenario("NFeRecepcaoEvento", {.cStat = c.cStat});
        std::string xml;
        const std::string r = Rota()->CancelarNFe(Chave, CNPJ, "Cancelamento de teste da nota", "135240000000001",
                                                  TEnumModeloDocumento::mdNFe, 3, Now(), xml);
        EXPECT_EQ(r, c.resposta) << c.cStat;
        if (c.resposta == "OK") {
            EXPECT_NE(xml.find("<procEventoNFe"), std::string::npos);
            EXPECT_NE(xml.find("<cStat>" + std::to_string(c.cStat) + "</cStat>"), std::string::npos);
        } else {
            EXPECT_EQ(xml, "");
        }
    }
    EXPECT_TRUE(FStandIn.AssinadasVerificadas());
}

// The event's date is the machine's clock shown in the issuer's state (the key's cUF), whatever the machine's zone.
TEST_F(Sefaz, DataDoEventoNoFusoDoEmitente) {
    Empresa();
    korvel::test::ScopedTimeZone zona("UTC0");
    // The machine runs on UTC and the event is at 14:00. State 35 is at -03:00 and gives 11:00, 13
    // at -04:00 gives 10:00, and 12 at -05:00 gives 09:00; the instant is the same in all three.
    for (const auto& [uf, esperado] : {std::pair{"35", "<dhEvento>2024-03-05T11:00:00-03:00</dhEvento>"},
                                       {"13", "<dhEvento>2024-03-05T10:00:00-04:00</dhEvento>"},
                                       {"12", "<dhEvento>2024-03-05T09:00:00-05:00</dhEvento>"}}) {
        std::string xml;
        // Only the first two digits of the key change; the check digit is not computed again.
        Rota()->CancelarNFe(uf + Chave.substr(2), CNPJ, "Cancelamento de teste da nota", "135240000000001",
                            TEnumModeloDocumento::mdNFe, 3, EncodeDateTime(2024, 3, 5, 14, 0, 0, 0), xml);
        const auto pedidos = FStandIn.Pedidos("NFeRecepcaoEvento");
        ASSERT_FALSE(pedidos.empty());
        // The requests of earlier rounds are still in the list, so the newest one is at the back.
        EXPECT_NE(pedidos.back().Mensagem.find(esperado), std::string::npos) << uf << ": " << pedidos.back().Mensagem;
    }
}

TEST_F(Sefaz, CartaCorrecaoPreencheStatusProtocoloEData) {
    Empresa();
    // 136 is a success as well: the correction returns OK and hands the code to the caller through
    // status, so the caller can tell which one it was.
    FStandIn.Cenario("NFeRecepcaoEvento", {.cStat = 136});
    std::string xml, protocolo;
    int status = 0;
    TDateTime registro;
    EXPECT_EQ(Rota()->CartaCorrecao(CNPJ, Chave, TEnumModeloDocumento::mdNFe, 2, 4, Now(),
                                    "Endereco do destinatario corrigido", xml, status, protocolo, registro),
              "OK");
    EXPECT_EQ(status, 136);
    EXPECT_EQ(protocolo.size(), 15u);
    EXPECT_EQ(DateTimeToStr(registro), "05/03/2024 10:00:00"); // as the services wrote it
    EXPECT_NE(xml.find("<xCorrecao>Endereco do destinatario corrigido</xCorrecao>"), std::string::npos);
    EXPECT_TRUE(FStandIn.AssinadasVerificadas());
}

TEST_F(Sefaz, InutilizarComOAnoCorrente) {
    Empresa();
    const TRetorno r =
        Rota()->Inutilizar(CNPJ, "Numeracao pulada por falha do sistema", 1, 10, 12, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(r.Tipo, tfOk) << r.Mensagem;
    const auto pedidos = FStandIn.Pedidos("NFeInutilizacao");
    ASSERT_EQ(pedidos.size(), 1u);
    // The year goes out with two digits, so 2024 gives 24; the padding keeps the zero of a year
    // such as 2107, which gives 07.
    EXPECT_NE(pedidos[0].Mensagem.find(fmt::format("<ano>{:02}</ano>", YearOf(Date()) % 100)), std::string::npos);
    EXPECT_TRUE(FStandIn.AssinadasVerificadas()) << pedidos[0].Verificacao;

    // The stored form passes its own schema, as the notes pass theirs.
    auto guardada = Rota();
    ASSERT_EQ(
        guardada->Inutilizar(CNPJ, "Numeracao pulada por falha do sistema", 1, 13, 13, TEnumModeloDocumento::mdNFe)
            .Tipo,
        tfOk);
    const std::string proc = guardada->GetXMLInutilizacao();
    const std::string arquivo = Pasta() + "procInutNFe.xml";
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before xmllint opens it.
    std::ofstream(arquivo, std::ios::binary) << proc;
    // Needs xmllint on the machine and the schema folder in the source tree. With --noout it
    // prints errors only, which then show up in the failure text.
    const auto lint = korvel::test::RunProgram(
        {"xmllint", "--noout", "--schema",
         std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/procInutNFe_v4.00.xsd", arquivo});
    EXPECT_EQ(lint.ExitCode, 0) << lint.Output << proc;

    FStandIn.Cenario("NFeInutilizacao", {.cStat = 241, .xMotivo = "Rejeicao: Um numero da faixa ja foi utilizado"});
    auto m = Rota();
    const TRetorno rejeitada =
        m->Inutilizar(CNPJ, "Numeracao pulada por falha do sistema", 1, 10, 12, TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(rejeitada.Tipo, tfErro);
    EXPECT_EQ(rejeitada.Mensagem, "Não foi possível realizar a inutilização na SEFAZ. Série: 1 - Numeração: 10 até "
                                  "12. Mensagem: Rejeicao: Um numero da faixa ja foi utilizado - cStat: 241");
    // A rejection still leaves its status on the route, where TrataRetornoInutilizacao's caller
    // can take it from.
    EXPECT_EQ(m->GetStatusInutilizacao(), 241);
}

TEST_F(Sefaz, TrataRetornoInutilizacao) {
    Empresa();
    // 102 and 215 settle the outcome by themselves. 241 says a number is already in use, so with a
    // key at hand the route asks what became of that note and takes over its state: 100 gives
    // sent, 101 cancelled. Without a key there is nothing to ask and it counts as rejected.
    struct Caso {
        int cStat;
        std::string chave;
        int consulta; // the query's answer; 0: none expected
        TEnumSituacaoGuarda situacao;
        TEnumFlagNfe flag;
    } casos[] = {
        {0, Chave, 0, TEnumSituacaoGuarda::sgAEnviar, TEnumFlagNfe::fnNaoEnviada},
        {102, Chave, 0, TEnumSituacaoGuarda::sgInutilizada, TEnumFlagNfe::fnInutilizada},
        {241, "", 0, TEnumSituacaoGuarda::sgInutilizacaoRejeitada, TEnumFlagNfe::fnErroImportacao},
        {241, Chave, 100, TEnumSituacaoGuarda::sgEnviado, TEnumFlagNfe::fnAutorizada},
        {241, Chave, 101, TEnumSituacaoGuarda::sgCancelada, TEnumFlagNfe::fnCancelada},
        {241, Chave, 217, TEnumSituacaoGuarda::sgAEnviar, TEnumFlagNfe::fnNaoEnviada}, // query failed: unchanged
        {215, Chave, 0, TEnumSituacaoGuarda::sgInutilizacaoRejeitada, TEnumFlagNfe::fnErroImportacao},
    };
    for (const Caso& c : casos) {
        FStandIn.Cenario("NFeConsultaProtocolo", {.cStat = c.consulta});
        FStandIn.LimpaPedidos();
        // Both values go in and come back changed or not. They start as not sent, which is what
        // the rows with 0 and with the failed query must still show.
        TEnumSituacaoGuarda situacao = TEnumSituacaoGuarda::sgAEnviar;
        TEnumFlagNfe flag = TEnumFlagNfe::fnNaoEnviada;
        Rota()->TrataRetornoInutilizacao(c.cStat, CNPJ, c.chave, TEnumModeloDocumento::mdNFe, situacao, flag);
        EXPECT_EQ(situacao, c.situacao) << c.cStat << "/" << c.consulta;
        EXPECT_EQ(flag, c.flag) << c.cStat << "/" << c.consulta;
        // Makes sure the query goes out exactly when the table expects it, not merely that the
        // final state is right.
        EXPECT_EQ(FStandIn.Pedidos("NFeConsultaProtocolo").size(), c.consulta ? 1u : 0u) << c.cStat;
    }
}

TEST_F(Sefaz, ConsultaNota) {
    Empresa();
    auto m = Rota();
    // A key of blanks counts as missing and is reported with status 0. No exception is thrown; the
    // error comes in the TRetorno.
    TRetorno r = m->ConsultaNota(CNPJ, TEnumModeloDocumento::mdNFe, "   ", -1);
    EXPECT_EQ(r.Tipo, tfErro);
    EXPECT_EQ(r.Mensagem, "Erro ao consultar nota na SEFAZ: Chave de acesso não informada (cStat = 0)");
    r = m->ConsultaNota(CNPJ, TEnumModeloDocumento::mdNFe, Chave, -1);
    EXPECT_EQ(r.Tipo, tfOk);
    EXPECT_EQ(r.Mensagem, "100 - Autorizado o uso da NF-e");
    EXPECT_EQ(m->GetChaveAcessoConsulta(), Chave);
    EXPECT_EQ(m->GetProtocoloConsulta().size(), 15u);
    FStandIn.Cenario("NFeConsultaProtocolo", {.cStat = 217, .xMotivo = "Rejeicao: NF-e nao consta na base"});
    r = m->ConsultaNota(CNPJ, TEnumModeloDocumento::mdNFe, Chave, -1);
    // The wording differs by stage: "executar consulta" for a query that was answered with a
    // rejection, "consultar nota" above for one that lacked its key.
    EXPECT_EQ(r.Mensagem,
              "Erro ao executar consulta de nota na SEFAZ: Rejeicao: NF-e nao consta na base (cStat = 217)");
    EXPECT_EQ(
        Rota()
            ->ConsultaReciboLote(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe, " ")
            .Mensagem,
        "Erro ao consultar lote pelo recibo na SEFAZ: Recibo não informado (cStat = 0)");
}

TEST_F(Sefaz, ConfiguracaoDaEmpresaChegaAoChamador) {
    // no company configured
    std::string xml;
    // Empresa() is left out on purpose here. Cancelling and asking the service time let the
    // missing configuration reach the caller as an exception, while ServicoOnLine below catches
    // it, logs it and returns false.
    EXPECT_EQ(Erro([&] {
                  Rota()->CancelarNFe(Chave, CNPJ, "Justificativa de teste", "1", TEnumModeloDocumento::mdNFe, 1, Now(),
                                      xml);
              }),
              "CNPJ não encontrado!");
    EXPECT_EQ(Erro([&] { Rota()->HoraServicoOnline(CNPJ); }), "CNPJ não encontrado!");
    std::string retorno;
    EXPECT_FALSE(Rota()->ServicoOnLine(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe,
                                       retorno, -1));
    EXPECT_NE(Log().find("Erro em TMensageriaDFeSefaz.ServicoOnLine: CNPJ não encontrado!"), std::string::npos);
}

TEST_F(Sefaz, TransporteExigeCAFileECertificadoDoCliente) {
    Empresa();
    // [DFe] CAFile empty: the call fails naming the setting and reaches nothing
    Configura("", FStandIn.ArquivoServicos());
    std::string retorno;
    EXPECT_FALSE(Rota()->ServicoOnLine(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe,
                                       retorno, -1));
    EXPECT_NE(Log().find("Configuração [DFe] CAFile ausente em"), std::string::npos);
    int cStat = -1;
    // Adding and signing the note work without a CA file, so the missing setting shows only at the
    // send, as a failure with status 0.
    const std::string r = ComNota()->EnviarNF(1, false, cStat);
    EXPECT_EQ(r.rfind("ERRO ENVIO SEFAZ:0-Configuração [DFe] CAFile ausente em", 0), 0u) << r;
    EXPECT_TRUE(FStandIn.Pedidos().empty());

    // without a client certificate the stand-in refuses the connection
    THttpClient cliente;
    // The CA file is right and the wait is long enough, which leaves the absent client certificate
    // as the reason for the exception.
    cliente.Options.CaFile = TestCertificates::Get().CaCert;
    cliente.Options.TimeoutMs = 5000;
    EXPECT_THROW(cliente.Post(FStandIn.Url("NFeStatusServico"), "<x/>", "application/soap+xml"), ENetError);
    EXPECT_TRUE(FStandIn.Pedidos().empty());

    // a wrong certificate password reaches no message or log
    Configura(TestCertificates::Get().CaCert, FStandIn.ArquivoServicos());
    auto assinada = ComNota();
    // Set after ComNota has signed, so the wrong password first matters when the certificate is
    // needed for the connection.
    assinada->ACBrNFe().Configuracoes().Certificados.Senha = "senha-errada-4711";
    const std::string falha = assinada->EnviarNF(1, false, cStat);
    EXPECT_EQ(falha.rfind("ERRO ENVIO SEFAZ:0-", 0), 0u) << falha;
    EXPECT_EQ(falha.find("senha-errada-4711"), std::string::npos);
    EXPECT_EQ(Log().find("senha-errada-4711"), std::string::npos);

    // a server certificate outside the CA file is refused
    Configura(TestCertificates::Get().CompanyCert, FStandIn.ArquivoServicos());
    EXPECT_FALSE(Rota()->ServicoOnLine(CNPJ, TEnumTipoEmissao::TEnumTipoEmissao_Normal, TEnumModeloDocumento::mdNFe,
                                       retorno, -1));
    EXPECT_TRUE(FStandIn.Pedidos().empty());
}

TEST_F(Sefaz, NenhumArquivoComChaveNoTemporarioESenhaEmLugarNenhum) {
    // A temporary folder of this test alone: whatever the run writes there is the component's or the stand-in's.
    TTempDirectory temporario{"chaves"};
    const char* antes = std::getenv("TMPDIR");
    // Copied because the pointer from getenv may no longer be valid after setenv changes the
    // variable.
    const std::string tmpAntes = antes ? antes : "";
    // Set before the company and the note are created, so temporary files written while signing
    // and sending land in the folder searched below.
    setenv("TMPDIR", temporario.Path().c_str(), 1);
    Empresa();
    auto m = ComNota();
    int cStat = 0;
    EXPECT_EQ(m->EnviarNF(1, false, cStat), "OK");
    std::string xml;
    // 999 makes the cancellation fail, so the search covers files left behind on an error path as
    // well as on success.
    FStandIn.Cenario("NFeRecepcaoEvento", {.cStat = 999});
    Rota()->CancelarNFe(Chave, CNPJ, "Cancelamento de teste da nota", "1", TEnumModeloDocumento::mdNFe, 1, Now(), xml);
    EXPECT_EQ(
        Rota()->Inutilizar(CNPJ, "Numeracao pulada por falha do sistema", 1, 10, 12, TEnumModeloDocumento::mdNFe).Tipo,
        tfOk);
    // A variable that was not set has to be removed again, as an empty TMPDIR is not the same as
    // none. The folder itself stays until temporario goes out of scope, so it can still be
    // searched.
    if (antes)
        setenv("TMPDIR", tmpAntes.c_str(), 1);
    else
        unsetenv("TMPDIR");
    for (const auto& f : std::filesystem::recursive_directory_iterator(temporario.Path())) {
        if (!f.is_regular_file())
            continue;
        // Looks for the words found in the header of a PEM key, whatever the file is called or
        // however deep it lies.
        EXPECT_EQ(ReadFileBytes(f.path().string()).find("PRIVATE KEY"), std::string::npos) << f.path();
    }
    const std::string senha = TestCertificates::Get().CompanyPkcs12Password;
    EXPECT_EQ(Log().find(senha), std::string::npos);
}

TEST(SefazSubstituto, ArquivoDeEnderecosSaiComOSubstituto) {
    std::string arquivo;
    {
        TSefazStandIn sefaz;
        arquivo = sefaz.ArquivoServicos();
        EXPECT_TRUE(std::filesystem::is_regular_file(arquivo)) << arquivo;
    }
    EXPECT_FALSE(std::filesystem::exists(arquivo)) << arquivo;
}
