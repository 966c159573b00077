#include "platform/net/NetError.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestSmtpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using korvel::test::RunProgram;
using korvel::test::TestSmtpServer;

struct Envio {
    TTempDirectory pasta{"smtp"};
    std::string binario;
    TMailMessage m;

    Envio() {
        for (int i = 0; i < 256; ++i)
            binario += static_cast<char>(255 - i);
        binario += std::string(3000, 'x') + "\r\n.\r\nfim";
        WriteFileBytes(pasta.Path() + "nota.xml", "<nota>Ação</nota>");
        m.From = {"loja@exemplo.com.br", "Loja Centro"};
        m.To = {{"ana@exemplo.com.br", "Ana Conceição"}, {"bruno@exemplo.com.br", ""}};
        m.Cc = {{"carla@exemplo.com.br", "Carla"}};
        m.Bcc = {{"auditoria@exemplo.com.br", "Auditoria"}};
        m.Subject = "Nota fiscal nº 123 — emissão";
        m.Body = "<html><body><p>Olá, segue a nota de serviço.</p></body></html>";
        m.Html = true;
        m.Attachments = {{"relatório.bin", binario, ""}, {"nota.xml", "", pasta.Path() + "nota.xml"}};
    }

    TSmtpClient Cliente(const TestSmtpServer& server, TSmtpSecurity s) const {
        TSmtpClient c;
        c.Host = "127.0.0.1";
        c.Port = server.Port();
        c.Security = s;
        c.User = "loja";
        c.Password = "Senha-Mail-48";
        c.CaFile = korvel::test::TestCertificates::Get().CaCert;
        c.TimeoutMs = 20000;
        return c;
    }

    // The received message through Python's own mail parser; attachments saved beside it.
    nlohmann::json Analisa(const std::string& data) {
        const std::string arquivo = pasta.Path() + "recebida.eml";
        WriteFileBytes(arquivo, data);
        const auto r =
            RunProgram({"python3", KORVEL_SOURCE_DIR "/platform/net/tests/data/parse_mail.py", arquivo, pasta.Path()});
        EXPECT_EQ(r.ExitCode, 0) << r.Output;
        return nlohmann::json::parse(r.Output);
    }
};

TEST(SmtpClient, StartTlsWithLoginDeliversToEveryRecipientAndHidesTheBcc) {
    TestSmtpServer server(TestSmtpServer::Mode::StartTls);
    server.AcceptLogin("loja", "Senha-Mail-48");
    Envio e;
    e.Cliente(server, TSmtpSecurity::StartTls).Send(e.m);
    const auto msgs = server.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(msgs[0].Tls);
    EXPECT_EQ(msgs[0].LoginUser, "loja");
    EXPECT_EQ(msgs[0].From, "loja@exemplo.com.br");
    EXPECT_EQ(msgs[0].Recipients, (std::vector<std::string>{"ana@exemplo.com.br", "bruno@exemplo.com.br",
                                                            "carla@exemplo.com.br", "auditoria@exemplo.com.br"}));
    const nlohmann::json j = e.Analisa(msgs[0].Data);
    EXPECT_EQ(j["subject"], e.m.Subject);
    EXPECT_TRUE(j["bcc"].is_null());
    EXPECT_EQ(msgs[0].Data.find("auditoria@"), std::string::npos);
    EXPECT_NE(j["to"].get<std::string>().find("Ana Conceição <ana@exemplo.com.br>"), std::string::npos) << j["to"];
    EXPECT_NE(j["body"].get<std::string>().find("Olá, segue a nota de serviço."), std::string::npos);
    EXPECT_EQ(j["attachments"], (nlohmann::json{"relatório.bin", "nota.xml"}));
    const std::string bin = e.pasta.Path() + "relatório.bin";
    WriteFileBytes(e.pasta.Path() + "original.bin", e.binario);
    EXPECT_EQ(RunProgram({"cmp", bin, e.pasta.Path() + "original.bin"}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(e.pasta.Path() + "nota.xml"), "<nota>Ação</nota>");
}

TEST(SmtpClient, RefusalsRaiseWithTheServersReply) {
    Envio e;
    {
        TestSmtpServer server(TestSmtpServer::Mode::StartTls);
        server.AcceptLogin("loja", "Senha-Mail-48");
        server.RefuseRecipient("carla@exemplo.com.br", "550 5.1.1 Caixa postal inexistente");
        try {
            e.Cliente(server, TSmtpSecurity::StartTls).Send(e.m);
            ADD_FAILURE() << "no error";
        } catch (const ENetError& x) {
            EXPECT_NE(std::string(x.what()).find("550 5.1.1 Caixa postal inexistente"), std::string::npos) << x.what();
        }
        EXPECT_TRUE(server.Messages().empty());
    }
    {
        TestSmtpServer server(TestSmtpServer::Mode::StartTls);
        server.AcceptLogin("loja", "outra");
        try {
            e.Cliente(server, TSmtpSecurity::StartTls).Send(e.m);
            ADD_FAILURE() << "no error";
        } catch (const ENetError& x) {
            EXPECT_NE(std::string(x.what()).find("535"), std::string::npos) << x.what();
            EXPECT_EQ(std::string(x.what()).find("Senha-Mail-48"), std::string::npos) << x.what();
        }
    }
}

TEST(SmtpClient, ImplicitTlsAndPlainDeliverTheSameMessage) {
    for (auto [modo, seguranca] : {std::pair{TestSmtpServer::Mode::ImplicitTls, TSmtpSecurity::ImplicitTls},
                                   std::pair{TestSmtpServer::Mode::Plain, TSmtpSecurity::None}}) {
        SCOPED_TRACE(static_cast<int>(modo));
        TestSmtpServer server(modo);
        server.AcceptLogin("loja", "Senha-Mail-48");
        Envio e;
        e.Cliente(server, seguranca).Send(e.m);
        const auto msgs = server.Messages();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_EQ(msgs[0].Tls, modo == TestSmtpServer::Mode::ImplicitTls);
        EXPECT_EQ(msgs[0].Recipients.size(), 4u);
        const nlohmann::json j = e.Analisa(msgs[0].Data);
        EXPECT_EQ(j["subject"], e.m.Subject);
        EXPECT_NE(j["body"].get<std::string>().find("Olá, segue a nota de serviço."), std::string::npos);
        EXPECT_EQ(j["attachments"].size(), 2u);
    }
}

} // namespace

namespace {

// A plain alternative: multipart/alternative (plain first), inside multipart/mixed with attachments.
TEST(SmtpClient, PlainAlternativeComesBeforeTheHtml) {
    for (bool anexos : {true, false}) {
        SCOPED_TRACE(anexos);
        TestSmtpServer server(TestSmtpServer::Mode::StartTls);
        server.AcceptLogin("loja", "Senha-Mail-48");
        Envio e;
        e.m.PlainBody = "Olá, segue a nota de serviço.";
        if (!anexos)
            e.m.Attachments.clear();
        e.Cliente(server, TSmtpSecurity::StartTls).Send(e.m);
        const auto msgs = server.Messages();
        ASSERT_EQ(msgs.size(), 1u);
        const nlohmann::json j = e.Analisa(msgs[0].Data);
        const nlohmann::json esperada =
            anexos ? nlohmann::json{"multipart/mixed", "multipart/alternative",    "text/plain",
                                    "text/html",       "application/octet-stream", "application/octet-stream"}
                   : nlohmann::json{"multipart/alternative", "text/plain", "text/html"};
        EXPECT_EQ(j["structure"], esperada) << msgs[0].Data.substr(0, 2000);
        EXPECT_EQ(j["plain"], "Olá, segue a nota de serviço.");
        EXPECT_NE(j["body"].get<std::string>().find("<p>Olá"), std::string::npos);
        EXPECT_EQ(j["attachments"].size(), anexos ? 2u : 0u);
    }
}

// A refused recipient is told apart from a refused connection or login.
TEST(SmtpClient, RefusedRecipientHasItsOwnError) {
    Envio e;
    TestSmtpServer server(TestSmtpServer::Mode::StartTls);
    server.AcceptLogin("loja", "Senha-Mail-48");
    server.RefuseRecipient("bruno@exemplo.com.br", "550 5.1.1 Caixa postal inexistente");
    try {
        e.Cliente(server, TSmtpSecurity::StartTls).Send(e.m);
        ADD_FAILURE() << "no error";
    } catch (const ENetRecipientRefused& x) {
        EXPECT_EQ(x.Body(), "550 5.1.1 Caixa postal inexistente");
        EXPECT_NE(std::string(x.what()).find("550 5.1.1"), std::string::npos);
    }
    const auto outros = [&](TestSmtpServer& s, int porta) {
        TSmtpClient c = e.Cliente(s, TSmtpSecurity::StartTls);
        if (porta != 0)
            c.Port = porta;
        try {
            c.Send(e.m);
            ADD_FAILURE() << "no error";
        } catch (const ENetRecipientRefused& x) {
            ADD_FAILURE() << "taken for a refused recipient: " << x.what();
        } catch (const ENetError&) {
        }
    };
    TestSmtpServer login(TestSmtpServer::Mode::StartTls);
    login.AcceptLogin("loja", "outra");
    outros(login, 0);
    TestSmtpServer remetente(TestSmtpServer::Mode::StartTls);
    remetente.AcceptLogin("loja", "Senha-Mail-48");
    remetente.RefuseMail("550 Remetente recusado");
    outros(remetente, 0);
    int livre = 0;
    {
        TestSmtpServer fechado;
        livre = fechado.Port();
    }
    outros(server, livre);
}

} // namespace
