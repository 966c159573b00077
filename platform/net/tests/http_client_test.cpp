#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/SoapClient.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

namespace {

using korvel::test::TestCertificates;
using korvel::test::TestHttpServer;

TestHttpServer::Answer Echo() {
    TestHttpServer::Answer a;
    a.EchoBody = true;
    return a;
}

TEST(HttpClient, BytesHeadersAndQueryTravelUnchanged) {
    TestHttpServer server;
    server.Then(Echo());
    THttpClient client;
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    THttpRequest q;
    q.Method = "POST";
    q.Url = server.Url("/eco");
    q.Body = bytes;
    q.Headers = {{"Content-Type", "application/octet-stream"}, {"X-Loja", "001 Centro"}};
    const THttpResponse r = client.Send(q);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, bytes);
    EXPECT_EQ(r.Header("content-length"), "256");

    client.Get(server.Url("/consulta/dav?filial=001&numero=12%2034"));
    const auto recebidas = server.Requests();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[0].Method, "POST");
    EXPECT_EQ(recebidas[0].Body, bytes);
    EXPECT_EQ(recebidas[0].Header("X-Loja"), "001 Centro");
    EXPECT_EQ(recebidas[0].Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(recebidas[1].Method, "GET");
    EXPECT_EQ(recebidas[1].Target, "/consulta/dav?filial=001&numero=12%2034");
}

TEST(HttpClient, BasicAuthenticationGoesWithTheFirstRequest) {
    TestHttpServer server;
    THttpClient client;
    client.Options.User = "integrador";
    client.Options.Password = "S3nha:Forte";
    client.Post(server.Url("/api"), "{}", "application/json");
    const auto recebidas = server.Requests();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].Header("Authorization"), "Basic " + EncodeBase64("integrador:S3nha:Forte"));
}

TEST(HttpClient, StatusesRaiseOnlyWhenAsked) {
    const struct {
        int status;
        bool raises;
    } casos[] = {{200, false}, {204, false}, {404, true}, {500, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        TestHttpServer server;
        TestHttpServer::Answer a;
        a.Status = c.status;
        a.Body = c.status == 204 ? "" : "corpo " + std::to_string(c.status);
        server.Then(a);
        server.Then(a);
        THttpClient client;
        THttpRequest q;
        q.Url = server.Url("/x");
        if (c.raises) {
            try {
                client.Send(q);
                ADD_FAILURE() << "no error";
            } catch (const ENetError& e) {
                EXPECT_EQ(e.Status(), c.status);
                EXPECT_EQ(e.Body(), a.Body);
                EXPECT_NE(std::string(e.what()).find("HTTP " + std::to_string(c.status)), std::string::npos);
            }
        } else {
            EXPECT_EQ(client.Send(q).Status, c.status);
        }
        q.RaiseForStatus = false;
        const THttpResponse r = client.Send(q);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_EQ(r.Body, a.Body);
    }
}

TEST(HttpClient, ServerThatNeverAnswersEndsInTheTimeOut) {
    TestHttpServer server;
    TestHttpServer::Answer a;
    a.Never = true;
    server.Then(a);
    THttpClient client;
    client.Options.TimeoutMs = 300;
    EXPECT_THROW(client.Get(server.Url("/lento")), ENetTimeout);
}

// A long run of requests, as a benchmark makes, must not use up the process's descriptors on the server side.
TEST(HttpClient, ServedConnectionsGiveTheirDescriptorsBack) {
    const auto abertos = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    TestHttpServer server;
    THttpClient client;
    client.Options.TimeoutMs = 5000;
    const auto antes = abertos();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(client.Get(server.Url("/")).Status, 200);
    // the last connections may still be closing
    EXPECT_LT(abertos() - antes, 20);
}

TEST(HttpClient, TlsVerifiesThePeerAndSendsTheClientCertificate) {
    const auto& certs = TestCertificates::Get();
    TestHttpServer server(TestHttpServer::Tls::Server, true);
    TestHttpServer outro(TestHttpServer::Tls::OtherName);
    std::vector<std::string> erros;
    auto falha = [&erros](const THttpClient& c, const std::string& url) {
        try {
            c.Get(url);
            ADD_FAILURE() << "accepted " << url;
        } catch (const ENetError& e) {
            erros.push_back(e.what());
        }
    };

    THttpClient semCa;
    falha(semCa, server.Url("/"));
    THttpClient comCa;
    comCa.Options.CaFile = certs.CaCert;
    EXPECT_EQ(comCa.Get(server.Url("/")).Status, 200);
    EXPECT_EQ(comCa.Get("https://localhost:" + std::to_string(server.Port()) + "/").Status, 200);
    falha(comCa, outro.Url("/")); // signed by the CA, for another host name

    THttpClient cliente = comCa;
    cliente.Options.ClientPkcs12File = certs.ClientPkcs12;
    cliente.Options.ClientPkcs12Password = certs.ClientPkcs12Password;
    cliente.Options.User = "loja";
    cliente.Options.Password = "Senha-Basica-71";
    cliente.Get(server.Url("/certificado"));
    const auto recebidas = server.Requests();
    ASSERT_FALSE(recebidas.empty());
    EXPECT_NE(recebidas.back().ClientSubject.find("CN=Cliente de Teste"), std::string::npos)
        << recebidas.back().ClientSubject;

    THttpClient senhaErrada = cliente;
    senhaErrada.Options.ClientPkcs12Password = "Errada-Senha-55";
    falha(senhaErrada, server.Url("/"));
    senhaErrada.Options.ClientPkcs12File = certs.ClientPkcs12;
    falha(senhaErrada, "https://loja:Senha-Url-22@127.0.0.1:" + std::to_string(outro.Port()) + "/");
    ASSERT_EQ(erros.size(), 4u);
    for (const std::string& e : erros)
        for (const char* senha : {"Errada-Senha-55", "Senha-Basica-71", "Senha-Url-22", "Pkcs12-Teste-93"})
            EXPECT_EQ(e.find(senha), std::string::npos) << e;
}

TEST(SoapClient, EnvelopesOfBothVersionsCarryTheBodyAndTheAction) {
    TTempFile arquivo("envelope", ".xml");
    const std::string corpo = "<Consulta xmlns=\"http://exemplo/bx\"><Recibo>123</Recibo></Consulta>";
    const struct {
        TSoapVersion versao;
        bool cabecalho;
    } casos[] = {{TSoapVersion::Soap11, true},
                 {TSoapVersion::Soap11, false},
                 {TSoapVersion::Soap12, true},
                 {TSoapVersion::Soap12, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.versao) * 10 + c.cabecalho);
        TestHttpServer server;
        TSoapRequest q;
        q.Version = c.versao;
        q.Url = server.Url("/ws");
        q.Action = "http://exemplo/bx/Consultar";
        q.BodyXml = corpo;
        if (c.cabecalho)
            q.HeaderXml = "";
        SoapCall(THttpClient{}, q);
        const auto r = server.Requests().at(0);
        WriteFileBytes(arquivo.Path(), r.Body);
        EXPECT_EQ(korvel::test::RunProgram({"xmllint", "--noout", arquivo.Path()}).ExitCode, 0) << r.Body;
        EXPECT_NE(r.Body.find("<soap:Body>" + corpo + "</soap:Body>"), std::string::npos);
        EXPECT_EQ(r.Body.find("<soap:Header/>") != std::string::npos, c.cabecalho);
        EXPECT_EQ(r.Body.find("Header") != std::string::npos, c.cabecalho);
        if (c.versao == TSoapVersion::Soap11) {
            EXPECT_EQ(r.Header("SOAPAction"), "\"http://exemplo/bx/Consultar\"");
            EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=utf-8");
            EXPECT_NE(r.Body.find("http://schemas.xmlsoap.org/soap/envelope/"), std::string::npos);
        } else {
            EXPECT_EQ(r.Header("SOAPAction"), "");
            EXPECT_EQ(r.Header("Content-Type"),
                      "application/soap+xml; charset=utf-8; action=\"http://exemplo/bx/Consultar\"");
            EXPECT_NE(r.Body.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);
        }
    }
}

TEST(SoapClient, FaultAnswerKeepsItsStatusAndBody) {
    TestHttpServer server;
    TestHttpServer::Answer a;
    a.Status = 500;
    a.Body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
             "<faultstring>Recibo inexistente</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    server.Then(a);
    TSoapRequest q;
    q.Url = server.Url("/ws");
    q.BodyXml = "<X/>";
    try {
        SoapCall(THttpClient{}, q);
        ADD_FAILURE() << "no error";
    } catch (const ENetError& e) {
        EXPECT_EQ(e.Status(), 500);
        EXPECT_EQ(e.Body(), a.Body);
    }
}

TEST(NetError, AddressesLoseTheirCredentials) {
    EXPECT_EQ(UrlSemCredenciais("https://u:p@host:8080/a@b?x=@"), "https://host:8080/a@b?x=@");
    EXPECT_EQ(UrlSemCredenciais("http://host/a"), "http://host/a");
    EXPECT_EQ(UrlSemCredenciais("smtp://user@mail:25"), "smtp://mail:25");
}

} // namespace
