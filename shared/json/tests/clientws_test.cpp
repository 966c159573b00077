#include "platform/rtl/Base64.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestHttpServer.h"
#include "shared/base/KVUFuncoes.h"
#include "shared/json/KVUAPIResult.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSON.h"
#include "shared/system/KVUFuncoesWindows.h"
#include "shared/system/KVUSobreLojane.h"
#include "signing/SigningSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using korvel::test::TestHttpServer;

constexpr const char* Expirado = "{\"controle\":{\"err\":true,\"msg\":\"ID de acesso expirado [Korvel Middleware].\"}}";

TestHttpServer::Answer Resposta(const std::string& corpo, int status = 200) {
    TestHttpServer::Answer a;
    a.Status = status;
    a.Body = corpo;
    return a;
}

TestHttpServer::Answer Sessao(int id) {
    return Resposta("{\"result\":{\"SessaoID\":" + std::to_string(id) + "}}\r\n");
}

std::string LogAplicacao() {
    const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
    return FileExists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
}

class ClientWS : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
        TSigningSettings::Reload();
        UsaSenha("590847");
    }
    static void TearDownTestSuite() { UsaSenha("590847"); }
    static void UsaSenha(const std::string& senha) {
        TClientWS::DefineFonteSenha([senha] { return senha; });
    }

    std::string Endereco() const { return server.Url("/middleware/rest/"); }
    TJSONValue Corpo(size_t i) const { return TJSONValue::parse(server.Requests().at(i).Body); }
    int64_t IdEnviado(size_t i) const { return Corpo(i)["Parametros"]["Id"].get<int64_t>(); }

    TestHttpServer server;
};

TEST_F(ClientWS, TheConnectionRequestAuthenticatesFromTheFirstRequestAndListsItsMembersInOrder) {
    server.Then(Sessao(1234));
    EXPECT_EQ(TClientWS::Conecta(server.Url("/middleware/rest"), false), 1234);

    const auto recebidas = server.Requests();
    ASSERT_EQ(recebidas.size(), 1u);
    const auto& q = recebidas[0];
    EXPECT_EQ(q.Method, "POST");
    EXPECT_EQ(q.Target, "/middleware/rest/TConexaoAPI/ConectaMiddleware");
    EXPECT_EQ(q.Header("Authorization"), "Basic a29ydmVsOjU5MDg0Nw==");
    EXPECT_EQ(q.Header("Content-Type"), "application/json;charset=UTF-8");

    const TJSONValue corpo = TJSONValue::parse(q.Body);
    std::vector<std::string> membros;
    for (const auto& [nome, valor] : corpo.items())
        membros.push_back(nome);
    EXPECT_EQ(membros, (std::vector<std::string>{"VersaoLayout", "CodigoEmpresa", "UserOS", "DataSolicitacao",
                                                 "NomeMaquina", "VersaoBase", "NomeSistema", "VersaoSistema"}));
    EXPECT_EQ(corpo["VersaoLayout"], 2);
    EXPECT_EQ(corpo["CodigoEmpresa"], 0);
    EXPECT_EQ(corpo["UserOS"], TFuncoesWindows::UsuarioWindows());
    EXPECT_EQ(corpo["NomeMaquina"], TFuncoesWindows::NomeMaquina());
    EXPECT_EQ(corpo["VersaoBase"], TSobreLojane::GetSobreLojane().BancoVersao());
    EXPECT_EQ(corpo["NomeSistema"], "Korvel Middleware");
    EXPECT_EQ(corpo["VersaoSistema"], TSobreLojane::GetSobreLojane().SistemaVersao());
    const std::string data = corpo["DataSolicitacao"].get<std::string>();
    ASSERT_EQ(data.size(), 19u);
    EXPECT_EQ(data.substr(2, 1) + data.substr(5, 1) + data.substr(10, 1) + data.substr(13, 1), "// :");
}

TEST_F(ClientWS, TheConnectionAnswerIsReadAsTheSessionId) {
    const struct {
        int status;
        const char* corpo;
        int64_t id; // -2: raises
    } casos[] = {
        {200, "{\"result\":{\"SessaoID\":1234}}\r\n", 1234},
        {200, "{\"result\":{\"SessaoID\":9876543210}}", 9876543210},
        {200, "  42 \r\n", 42},
        {200, "", 0},
        {200, "{\"result\":{\"SessaoID\":}}", 0},
        {204, "", -1},
        {202, "{\"result\":{\"SessaoID\":7}}", -1},
        {200, "{\"result\":{\"SessaoID\":\"abc\"}}", -2},
        {200, "<html>aceito</html>", -2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.corpo);
        server.Then(Resposta(c.corpo, c.status));
        if (c.id != -2) {
            EXPECT_EQ(TClientWS::Conecta(Endereco(), true), c.id);
            continue;
        }
        try {
            TClientWS::Conecta(Endereco(), true);
            ADD_FAILURE() << "a body that is no number was taken";
        } catch (const EClientWS& e) {
            EXPECT_TRUE(StartsStr("Erro ao realizar conexão com o Middleware: ", e.Message())) << e.Message();
            EXPECT_TRUE(EndsStr(" [TClientWS.Conecta].", e.Message())) << e.Message();
        }
    }
}

TEST_F(ClientWS, TheEnvelopeNamesTheSessionAndIsSignedOverTheLettersAndDigitsOfItsParameters) {
    const TJSONValue dados = TJSONValue::parse(R"({"a":"x-1"})");
    const TJSONValue copia = dados;
    server.Then(Resposta("{}"));
    int64_t id = 5;
    TClientWS::_ExecutaServico(Endereco(), "TNFeAPI/ReplicaDadosGuarda", id, &dados, false);
    EXPECT_EQ(dados, copia);
    EXPECT_EQ(id, 5);

    const auto recebidas = server.Requests();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].Target, "/middleware/rest/TNFeAPI/ReplicaDadosGuarda");
    EXPECT_EQ(recebidas[0].Header("Authorization"), "Basic a29ydmVsOjU5MDg0Nw==");
    EXPECT_EQ(recebidas[0].Header("Content-Type"), "application/json;charset=UTF-8");
    const TJSONValue corpo = TJSONValue::parse(recebidas[0].Body);
    EXPECT_EQ(corpo.dump(), "{\"Parametros\":{\"Id\":5,\"Dados\":{\"a\":\"x-1\"}},\"Assinatura\":" +
                                corpo["Assinatura"].dump() + "}");

    // The keyed signature, computed independently: MD5 of the text followed by the company-0 key.
    TTempFile texto("assinatura");
    WriteFileBytes(texto.Path(), "Id5Dadosax1" + TSigningSettings::Current()->Require("CHAVE0"));
    const auto md5 = korvel::test::RunProgram({"openssl", "dgst", "-md5", "-r", texto.Path()});
    ASSERT_EQ(md5.ExitCode, 0) << md5.Output;
    EXPECT_EQ(corpo["Assinatura"], UpperCase(md5.Output.substr(0, 32)));
}

TEST_F(ClientWS, ASessionIsOpenedOnlyWithoutAPositiveIdOrWhenForced) {
    const struct {
        int64_t id;
        bool forca;
        bool conecta;
    } casos[] = {{0, false, true}, {-1, false, true}, {8, false, false}, {8, true, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.id) + (c.forca ? " forced" : ""));
        TestHttpServer s;
        if (c.conecta)
            s.Then(Sessao(77));
        s.Then(Resposta("{\"controle\":{\"err\":false,\"msg\":\"ok\"}}"));
        int64_t id = c.id;
        auto r = TClientWS::ExecutaServico(s.Url("/middleware/rest"), "TNFeAPI/GetProximaNota", id, nullptr, c.forca);
        EXPECT_EQ(r->Controle().Msg, "ok");
        const auto recebidas = s.Requests();
        ASSERT_EQ(recebidas.size(), c.conecta ? 2u : 1u);
        EXPECT_EQ(recebidas[0].Target, c.conecta ? "/middleware/rest/TConexaoAPI/ConectaMiddleware"
                                                 : "/middleware/rest/TNFeAPI/GetProximaNota");
        EXPECT_EQ(id, c.conecta ? 77 : c.id);
        EXPECT_EQ(TJSONValue::parse(recebidas.back().Body)["Parametros"]["Id"], id);
        EXPECT_TRUE(TJSONValue::parse(recebidas.back().Body)["Parametros"]["Dados"].is_null());
    }
}

TEST_F(ClientWS, AnExpiredSessionIsRenewedOncePerCall) {
    // Noticed in the answer text, by both entry points.
    for (bool lido : {false, true}) {
        SCOPED_TRACE(lido ? "ExecutaServico" : "_ExecutaServico");
        TestHttpServer s;
        s.Then(Resposta(Expirado));
        s.Then(Sessao(31));
        s.Then(Resposta("{\"controle\":{\"msg\":\"renovada\"}}"));
        int64_t id = 30;
        if (lido)
            EXPECT_EQ(TClientWS::ExecutaServico(s.Url("/"), "TNFeAPI/X", id, nullptr, false)->Controle().Msg,
                      "renovada");
        else
            EXPECT_EQ(TClientWS::_ExecutaServico(s.Url("/"), "TNFeAPI/X", id, nullptr, false),
                      "{\"controle\":{\"msg\":\"renovada\"}}");
        EXPECT_EQ(id, 31);
        const auto recebidas = s.Requests();
        ASSERT_EQ(recebidas.size(), 3u);
        EXPECT_EQ(recebidas[1].Target, "/TConexaoAPI/ConectaMiddleware");
        EXPECT_EQ(TJSONValue::parse(recebidas[0].Body)["Parametros"]["Id"], 30);
        EXPECT_EQ(TJSONValue::parse(recebidas[2].Body)["Parametros"]["Id"], 31);
    }

    // Still expired after the renewal: that answer ends the call.
    for (bool lido : {false, true}) {
        SCOPED_TRACE(lido ? "ExecutaServico, twice" : "_ExecutaServico, twice");
        TestHttpServer s;
        s.Then(Resposta(Expirado));
        s.Then(Sessao(32));
        s.Then(Resposta(Expirado));
        s.Then(Sessao(33));
        int64_t id = 30;
        if (lido) {
            auto r = TClientWS::ExecutaServico(s.Url("/"), "TNFeAPI/X", id, nullptr, false);
            EXPECT_TRUE(r->Controle().Err);
            EXPECT_EQ(r->Controle().Msg, TClientWS::MensagemSessaoExpirada);
        } else {
            EXPECT_EQ(TClientWS::_ExecutaServico(s.Url("/"), "TNFeAPI/X", id, nullptr, false), Expirado);
        }
        EXPECT_EQ(id, 32);
        EXPECT_EQ(s.Requests().size(), 3u);
    }

    // Noticed only in the control message (the answer text escapes a letter of it).
    const std::string escapado =
        "{\"controle\":{\"err\":true,\"msg\":\"\\u0049D de acesso expirado [Korvel Middleware].\"}}";
    TestHttpServer s;
    s.Then(Resposta(escapado));
    s.Then(Sessao(41));
    s.Then(Resposta(escapado));
    s.Then(Sessao(42));
    int64_t id = 40;
    auto r = TClientWS::ExecutaServico(s.Url("/"), "TNFeAPI/X", id, nullptr, false);
    EXPECT_EQ(r->Controle().Msg, TClientWS::MensagemSessaoExpirada);
    EXPECT_EQ(id, 41);
    const auto recebidas = s.Requests();
    ASSERT_EQ(recebidas.size(), 3u);
    EXPECT_EQ(TJSONValue::parse(recebidas[2].Body)["Parametros"]["Id"], 41);
}

TEST_F(ClientWS, AnswersAreReadIntoTheResultEnvelope) {
    const std::string invalido = "Retorno não é um JSON válido. [TClientWS.TrataRetorno].";
    const struct {
        const char* texto;
        bool err;
        TEnumAPIResultCod cod;
        std::string msg;
        int64_t conteudoInt;
    } casos[] = {
        {R"({"error":"Falha"})", true, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, "Falha", 0},
        {R"({"error":{"codigo":3}})", true, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, R"({"codigo":3})", 0},
        {R"([{"controle":{"msg":"x"}}])", true, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, invalido, 0},
        {"Internal Server Error", true, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, invalido, 0},
        {"", true, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, invalido, 0},
        {"\"texto\"", true, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, invalido, 0},
        {R"({"result":{"controle":{"err":false,"msg":"ok"},"conteudo":{"int":15}}})", false,
         TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, "ok", 15},
        {R"({"controle":{"err":true,"msg":"**ABORTE**Recusada"},"conteudo":{"int":2}})", true,
         TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, "Recusada", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        auto r = TClientWS::TrataRetorno(c.texto, true);
        EXPECT_EQ(r->Controle().Err, c.err);
        EXPECT_EQ(r->Controle().Cod, c.cod);
        EXPECT_EQ(r->Controle().Msg, c.msg);
        EXPECT_EQ(r->Conteudo().Int, c.conteudoInt);
    }
    EXPECT_EQ(TClientWS::TrataRetorno(R"({"controle":{},"conteudo":{"int":9}})", false)->Conteudo().Int, 0);

    // A document too deep to read is a failure of its own, logged and raised.
    const std::string fundo = std::string(600, '[') + std::string(600, ']');
    try {
        TClientWS::TrataRetorno(fundo, true);
        FAIL() << "a document too deep was read";
    } catch (const EClientWS& e) {
        EXPECT_TRUE(EndsStr(" [TClientWS.TrataRetorno]", e.Message())) << e.Message();
    }
}

TEST_F(ClientWS, FailuresNameTheStepAndNeverShowThePassword) {
    UsaSenha("Segr3do:Loja-77");
    const std::string credencial = EncodeBase64("korvel:Segr3do:Loja-77");

    server.Then(Resposta("falhou", 500));
    std::vector<std::string> textos;
    try {
        TClientWS::Conecta(Endereco(), false);
        ADD_FAILURE() << "a 500 answer gave a session";
    } catch (const EClientWS& e) {
        EXPECT_TRUE(StartsStr("Erro ao realizar conexão com o Middleware: ", e.Message())) << e.Message();
        EXPECT_NE(e.Message().find("500"), std::string::npos) << e.Message();
        EXPECT_TRUE(EndsStr(" [TClientWS.Conecta].", e.Message())) << e.Message();
        textos.push_back(e.Message());
    }
    EXPECT_EQ(server.Requests().at(0).Header("Authorization"), "Basic " + credencial);

    // The failed connection inside a call, and a refused service request.
    server.Then(Resposta("", 503));
    server.Then(Resposta("recusada", 401));
    for (int64_t inicial : {0, 9}) {
        int64_t id = inicial;
        try {
            TClientWS::ExecutaServico(Endereco(), "TNFeAPI/InutilizaSEFAZ", id, nullptr, false);
            ADD_FAILURE() << "a failed exchange gave an answer";
        } catch (const EClientWS& e) {
            EXPECT_TRUE(StartsStr("Erro ao executar serviço [TNFeAPI/InutilizaSEFAZ] : ", e.Message())) << e.Message();
            EXPECT_NE(e.Message().find(inicial == 0 ? "503" : "401"), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find("Erro ao executar serviço", 10), std::string::npos) << e.Message();
            textos.push_back(e.Message());
        }
    }
    // Nothing listening at all.
    std::string morto;
    {
        TestHttpServer parado;
        morto = parado.Url("/");
    }
    int64_t id = 0;
    try {
        TClientWS::_ExecutaServico(morto, "TNFeAPI/X", id, nullptr, false);
        ADD_FAILURE() << "a dead address gave an answer";
    } catch (const EClientWS& e) {
        EXPECT_TRUE(StartsStr("Erro ao executar serviço [TNFeAPI/X] : Erro ao realizar conexão com o Middleware: ",
                              e.Message()))
            << e.Message();
        textos.push_back(e.Message());
    }

    const std::string log = LogAplicacao();
    EXPECT_NE(log.find("Erro ao realizar conexão com o Middleware: "), std::string::npos);
    textos.push_back(log);
    for (const std::string& t : textos) {
        EXPECT_EQ(t.find("Segr3do"), std::string::npos) << t;
        EXPECT_EQ(t.find(credencial), std::string::npos) << t;
        EXPECT_EQ(t.find("Authorization"), std::string::npos) << t;
    }
    UsaSenha("590847");
}

} // namespace

namespace {

TEST_F(ClientWS, WithoutAPasswordSourceNothingIsSent) {
    TClientWS::DefineFonteSenha(nullptr);
    try {
        TClientWS::Conecta(Endereco(), false);
        ADD_FAILURE() << "a session was opened without a password";
    } catch (const EClientWS& e) {
        EXPECT_NE(e.Message().find("Senha do Middleware não definida"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(server.Requests().empty());
    UsaSenha("590847");
}

} // namespace
