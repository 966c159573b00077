/*
 * Drives the client of the branch middleware against a test server that runs in the same process.
 * A test registers an answer for a service name with Responde, calls the client, and then checks
 * both the result and what the server recorded in Chamadas. Answers are built by Ok and Erro,
 * whose arguments come back as the content, the free object or the error control. The tests also
 * fix how each operation treats an error: most raise it with their own text, the voiding logs it
 * or lets it pass, and an unknown vault row becomes null.
 */
#include "fiscal/middleware/KVUClientKorvelMiddlewareService.h"
#include "fiscal/middleware/KVUGuardaHelper.h"
#include "fiscal/middleware/KVUInutilizacaoHelper.h"
#include "fiscal/middleware/tests/support/MiddlewareTeste.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/json/KVUAPIResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using korvel::test::MiddlewareTeste;

// Runs the call and gives the text of the exception it raises. A call that raises nothing gives
// "(nada)", so the comparison fails with a readable value.
template <class F> std::string Mensagem(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nada)";
}

// The log file is in Windows-1252 and the expected texts are in UTF-8, hence the conversion. A log
// that does not exist yet counts as empty.
std::string LogAplicacao() {
    const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
    return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
}

class ClientMiddleware : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MiddlewareTeste::UsaConfiguracaoDeTeste(); }

    // The voiding answer's free object: the record as the middleware writes it.
    static TJSONValue Inutilizacao(int cstat) {
        TInutilizacao i;
        i.CNPJ = "11222333000181";
        i.CStat = cstat;
        i.Motivo = "Inutilizacao de numero homologado";
        i.Protocolo = "135260000000001";
        i.ModeloFiscal = TEnumModeloDocumento::mdNFe;
        return TInutilizacaoHelper::toJSONRetorno(&i);
    }

    // The server must be declared before the client, because members are built in this order and
    // the client takes its address from mw. Each test gets a new pair, so recorded calls do not
    // carry over.
    MiddlewareTeste mw;
    TClientKorvelMiddlewareService cliente{mw.Dados()};
};

TEST_F(ClientMiddleware, EveryCallOpensItsOwnSessionAndSendsTheRequestKeysInOrder) {
    // The number given to Ok is read back from Conteudo().Int, and the text is what
    // ConsultaNFMiddleware returns.
    mw.Responde("ConsultaNF", [](const TJSONValue&) { return MiddlewareTeste::Ok(0, "<nfeProc/>"); });
    mw.Responde("GetProximaNota", [](const TJSONValue&) { return MiddlewareTeste::Ok(101); });
    mw.Responde("SetProximaNota", [](const TJSONValue&) { return MiddlewareTeste::Ok(); });
    EXPECT_EQ(cliente.ConsultaNFMiddleware("001", "5", "1", 42), "<nfeProc/>");
    EXPECT_EQ(cliente.GetProximaNota("001", "1", 3)->Conteudo().Int, 101);
    EXPECT_EQ(cliente.SetProximaNota("001", "1", 200)->Controle().Err, false);

    // Three calls give three sessions, which the test server numbers from 1001; no session is used
    // twice.
    EXPECT_EQ(mw.SessoesAbertas(), 3);
    const auto chamadas = mw.Chamadas();
    ASSERT_EQ(chamadas.size(), 3u);
    EXPECT_EQ(chamadas[0].Sessao, 1001);
    EXPECT_EQ(chamadas[1].Sessao, 1002);
    EXPECT_EQ(chamadas[2].Sessao, 1003);
    // The dumps are compared as text, so the order of the keys counts as much as their values.
    EXPECT_EQ(chamadas[0].Dados.dump(), R"({"CODFIL":"001","NUMECF":"5","CODSER":"1","NUMNOT":42})");
    EXPECT_EQ(chamadas[1].Dados.dump(), R"({"Filial":"001","Serie":"1","Quantidade":3})");
    EXPECT_EQ(chamadas[2].Dados.dump(), R"({"Filial":"001","Serie":"1","Proxima":200})");
}

TEST_F(ClientMiddleware, ErrorAnswersRaiseTheOperationsMessage) {
    // The four services give the same answer, so the differences between the messages below come
    // from the client.
    for (const char* s : {"ConsultaNF", "GetGuarda", "GetProximaNota", "SetProximaNota"})
        mw.Responde(s, [](const TJSONValue&) { return MiddlewareTeste::Erro("Serviço parado"); });
    EXPECT_EQ(Mensagem([&] { cliente.ConsultaNFMiddleware("001", "5", "1", 1); }),
              "Não foi possível consultar nota na SEFAZ do Middleware da Filial: Serviço parado");
    EXPECT_EQ(Mensagem([&] { cliente.GetGuardaMiddleware("001", "5", "1", 1); }),
              "Não foi possível consultar na guarda do Middleware da Filial: Serviço parado");
    EXPECT_EQ(Mensagem([&] { cliente.GetProximaNota("001", "1", 1); }),
              "Não foi possível buscar numeração de nota do Middleware da Filial: Serviço parado");
    EXPECT_EQ(Mensagem([&] { cliente.SetProximaNota("001", "1", 1); }),
              "Não foi possível definir numeração de nota do Middleware da Filial: Serviço parado");
}

TEST_F(ClientMiddleware, AVaultRowIsReadFromTheFreeObjectAndAnUnknownNoteIsNull) {
    mw.Responde("GetGuarda", [](const TJSONValue& dados) {
        // Any note but 7 is answered with the code for a row not found. That code is what turns
        // the error into a null result; GetGuarda without it raises, as the test above shows.
        if (dados["NUMNOT"] != 7)
            return MiddlewareTeste::Erro("Guarda não localizada",
                                         TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada);
        TGuarda g;
        g.CNPJ = "11222333000181";
        g.SetCodfil("001");
        g.SetNumecf("5");
        g.SetCodser("1");
        g.Numnot = 7;
        g.Situacao = TEnumSituacaoGuarda::sgCancelada;
        g.XMLSefaz = "<NFe>7</NFe>";
        const TJSONValue livre = TGuardaHelper::toJSON(g);
        return MiddlewareTeste::Ok(0, "", &livre);
    });
    const auto g = cliente.GetGuardaMiddleware("001", "5", "1", 7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Numnot, 7);
    EXPECT_EQ(g->Situacao, TEnumSituacaoGuarda::sgCancelada);
    EXPECT_EQ(g->XMLSefaz, "<NFe>7</NFe>");
    EXPECT_EQ(cliente.GetGuardaMiddleware("001", "5", "1", 8), nullptr);
}

TEST_F(ClientMiddleware, ACancellationReturnsItsTextsAndSetsTheCodeEvenWhenItFails) {
    mw.Responde("CancelarNFeSefaz", [](const TJSONValue& dados) {
        // The empty braces leave out the result code, and 501 is the number that must reach cstat.
        if (dados["NUMERONOTA"] == 9)
            return MiddlewareTeste::Erro("Rejeição: prazo de cancelamento superado", {}, 501);
        TJSONValue livre = {{"XMLEVENTO", "<procEventoNFe/>"}, {"XMLNOTA", "<nfeProc/>"}};
        return MiddlewareTeste::Ok(135, "Evento registrado e vinculado a NF-e", &livre);
    });
    // The texts start with a value of their own, so an output left untouched would show up in the
    // checks.
    std::string evento = "antes", nota = "antes";
    int cstat = 0;
    EXPECT_EQ(cliente.CancelarNFeSefazMiddleware("001", "11222333000181", "5", "1", 8, "Erro na digitação do pedido",
                                                 EncodeDateTime(2026, 12, 18, 9, 5, 7, 0), evento, nota, cstat),
              "Evento registrado e vinculado a NF-e");
    EXPECT_EQ(cstat, 135);
    EXPECT_EQ(evento, "<procEventoNFe/>");
    EXPECT_EQ(nota, "<nfeProc/>");
    // The date is sent as text, day first and with a 24-hour clock.
    EXPECT_EQ(mw.Chamadas("CancelarNFeSefaz")[0].Dados.dump(),
              R"({"FILIAL":"001","CNPJ":"11222333000181","NUMEROECF":"5","SERIE":"1","NUMERONOTA":8,)"
              R"("JUSTIFICATIVA":"Erro na digitação do pedido","DATA":"18/12/2026 09:05:07"})");

    // The outputs are set before the exception leaves the client: cstat goes from 135 to 501 and
    // the texts filled by the first call are emptied. A caller can therefore read the code in its
    // handler, and does not mistake the old documents for new ones.
    EXPECT_EQ(Mensagem([&] {
                  cliente.CancelarNFeSefazMiddleware("001", "11222333000181", "5", "1", 9, "Erro na digitação",
                                                     EncodeDateTime(2026, 12, 18, 9, 5, 7, 0), evento, nota, cstat);
              }),
              "Não foi possível cancelar nota na SEFAZ do Middleware da Filial: Rejeição: prazo de cancelamento "
              "superado");
    EXPECT_EQ(cstat, 501);
    EXPECT_EQ(evento, "");
    EXPECT_EQ(nota, "");
}

TEST_F(ClientMiddleware, AVoidingToleratesTheAnswersOfAnAlreadyVoidedRangeAndOnlyLogsOthers) {
    const TJSONValue r102 = Inutilizacao(102), r206 = Inutilizacao(206), r241 = Inutilizacao(241);
    // One answer for each outcome: accepted, two tolerated errors and one that is logged. The last
    // two both carry 241, yet only the third is tolerated; it has the result code for an already
    // voided note, so the number alone does not decide.
    const std::string respostas[] = {
        MiddlewareTeste::Ok(102, "", &r102),
        MiddlewareTeste::Erro("Rejeição - cStat: 206 - NF-e já inutilizada", {}, 206, &r206),
        MiddlewareTeste::Erro("Numeração já inutilizada", TEnumAPIResultCod::TEnumAPIResultCodNotaJaInutilizada, 241),
        MiddlewareTeste::Erro("Rejeição - cStat: 241 - Um número da faixa já foi utilizado", {}, 241, &r241),
    };
    int n = 0;
    // n is captured by reference, so setting it before a call selects the answer that call gets.
    mw.Responde("InutilizaSEFAZ", [&](const TJSONValue&) { return respostas[n]; });

    // Accepted: the record of the free object, sent with the vault row given.
    TGuarda g;
    g.CNPJ = "11222333000181";
    g.SetCodfil("001");
    g.Numnot = 40;
    int cstat = 0;
    auto inu = cliente.InutilizarSefazMiddleware("001", "11222333000181", "Falha de comunicação", 1, 40, 45,
                                                 TEnumModeloDocumento::mdNFe, &g, cstat);
    ASSERT_NE(inu, nullptr);
    EXPECT_EQ(cstat, 102);
    EXPECT_EQ(inu->Protocolo, "135260000000001");
    const TJSONValue dados = mw.Chamadas("InutilizaSEFAZ")[0].Dados;
    // Collects the names in the order they were sent, with Guarda at the end.
    std::string chaves;
    for (const auto& [k, v] : dados.items())
        chaves += k + ",";
    EXPECT_EQ(chaves, "CNPJ,Justificativa,Serie,NumeroInicial,NumeroFinal,ModeloFiscal,Guarda,");
    // The fiscal model travels as the text "55", while the series stays a number.
    EXPECT_EQ(dados["ModeloFiscal"], "55");
    EXPECT_EQ(dados["Serie"], 1);
    EXPECT_EQ(dados["Guarda"]["gua_numnot"], 40);

    // Tolerated errors return what was read and log nothing.
    // Other tests of this folder may write to the same log meanwhile: only this operation's line counts.
    const auto registros = [] {
        const std::string log = LogAplicacao();
        // This n belongs to the lambda and does not touch the outer one that selects the answer.
        int n = 0;
        for (size_t p = log.find("inutilizar a numeração"); p != std::string::npos;
             p = log.find("inutilizar a numeração", p + 1))
            ++n;
        return n;
    };
    const int antes = registros();
    n = 1;
    inu = cliente.InutilizarSefazMiddleware("001", "11222333000181", "Falha", 1, 40, 45, TEnumModeloDocumento::mdNFe,
                                            nullptr, cstat);
    ASSERT_NE(inu, nullptr);
    EXPECT_EQ(inu->CStat, 206);
    EXPECT_EQ(cstat, 206);
    // Without a vault row the key is left out, not sent as null.
    EXPECT_FALSE(mw.Chamadas("InutilizaSEFAZ")[1].Dados.contains("Guarda"));
    n = 2;
    // This answer has no free object, so just the code and the log are checked.
    cliente.InutilizarSefazMiddleware("001", "11222333000181", "Falha", 1, 40, 45, TEnumModeloDocumento::mdNFe, nullptr,
                                      cstat);
    EXPECT_EQ(cstat, 241);
    EXPECT_EQ(registros(), antes);

    // Others are logged, never raised; the record read so far is returned.
    n = 3;
    inu = cliente.InutilizarSefazMiddleware("001", "11222333000181", "Falha", 1, 40, 45, TEnumModeloDocumento::mdNFe,
                                            nullptr, cstat);
    EXPECT_EQ(cstat, 241);
    ASSERT_NE(inu, nullptr);
    EXPECT_EQ(inu->CStat, 241);
    // One line more than before the tolerated calls, so this failure was logged once.
    EXPECT_EQ(registros(), antes + 1);
    EXPECT_NE(LogAplicacao().find("Não foi possível inutilizar a numeração na Sefaz do Middleware da Filial: "
                                  "Rejeição - cStat: 241 - Um número da faixa já foi utilizado"),
              std::string::npos);
}

TEST_F(ClientMiddleware, AnAnswerThatIsNoJSONObjectLeavesLivreNull) {
    // erro tells whether the answer must be reported as an error, livre whether a free object must
    // be present. The array is valid JSON but no object, and is refused like the HTML page. A
    // livre that holds a text is treated as absent and does not turn the answer into an error.
    const struct {
        const char* corpo;
        bool erro;
        bool livre;
    } casos[] = {
        {"<html>Erro interno</html>", true, false},
        {"[1, 2]", true, false},
        {R"({"result":{"controle":{"err":false},"conteudo":{"livre":"texto"}}})", false, false},
        {R"({"result":{"controle":{"err":false},"conteudo":{"livre":{"a":1}}}})", false, true},
        {R"({"result":{"controle":{"err":false},"conteudo":{}}})", false, false},
    };
    std::string corpo;
    mw.Responde("Qualquer", [&](const TJSONValue&) { return corpo; });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo);
        // The handler returns this variable by reference capture, so the assignment changes the
        // next answer.
        corpo = c.corpo;
        const auto r = cliente.ConsultaMiddleware("001", "TNFeAPI/Qualquer", TJSONValue::object());
        EXPECT_EQ(r->Controle().Err, c.erro);
        // The error is given back in Controle here, whereas GetProximaNota raises the one it
        // receives.
        if (c.erro) {
            EXPECT_EQ(r->Controle().Msg, "Retorno não é um JSON válido. [TClientWS.TrataRetorno].");
        }
        EXPECT_EQ(r->Conteudo().Livre != nullptr, c.livre);
    }
}

TEST_F(ClientMiddleware, AnAddressWithoutHostOrPortRefusesCreation) {
    const std::string texto =
        "Dados de conexão do Middleware Filial não configurados [KVConfig >> Outros >> Filiais >> Middleware]";
    // A blank host counts as missing and port 0 as not set; either one is enough to refuse. The
    // check sits in the constructor, so no call has to be made.
    for (const auto& d : {TDadosConexaoMiddleware{"", 8080}, TDadosConexaoMiddleware{"  ", 8080},
                          TDadosConexaoMiddleware{"10.0.0.1", 0}})
        EXPECT_EQ(Mensagem([&] { TClientKorvelMiddlewareService c(d); }), texto);
    EXPECT_EQ(cliente.EnderecoWS(), "http://127.0.0.1:" + std::to_string(mw.Dados().Porta) + "/middleware/rest/");
}

TEST_F(ClientMiddleware, ATransportFailureIsRaisedAsAPlainException) {
    // Nothing is expected to listen on port 1, so the connection fails before there is an answer
    // to read.
    TClientKorvelMiddlewareService semServidor(TDadosConexaoMiddleware{"127.0.0.1", 1});
    const std::string erro = Mensagem([&] { semServidor.GetProximaNota("001", "1", 1); });
    // The rest of the message depends on the transport, so the comparison stops after the service
    // name.
    EXPECT_EQ(erro.rfind("Erro ao executar serviço [TNFeAPI/GetProximaNota] : ", 0), 0u) << erro;
}

} // namespace
