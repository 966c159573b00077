#include "fiscal/edocs/vault/KVUServicoEmail.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/LojaTeste.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestSmtpServer.h"

#include <cstdlib>

namespace {

using korvel::test::TestSmtpServer;

constexpr const char* kCNPJ = "11222333000181";

class ServicoEmail : public LojaMigrada {
protected:
    void SetUp() override {
        LojaMigrada::SetUp();
        WriteFileBytes(pasta.Path() + "fiscora.ini",
                       "[Email]\nDominioInterno=loja.com.br\nCaixaTeste=teste@loja.com.br\nCAFile=" +
                           korvel::test::TestCertificates::Get().CaCert + "\n");
        ::setenv(TConfiguracaoFiscora::EnvironmentVariable, (pasta.Path() + "fiscora.ini").c_str(), 1);
        TConfiguracaoFiscora::Recarrega();
        auto cfg = std::make_unique<TCfgMiddleware>();
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = kCNPJ;
        email = e->Email.Get();
        email->Host = "127.0.0.1";
        email->Porta = 1;
        email->Usuario = "loja";
        email->Senha = "Senha-Mail-48";
        email->Endereco = "nfe@loja.com.br";
        cfg->ListaCfgEmpresa.push_back(std::move(e));
        GetMiddleware().SetConfig(std::move(cfg));
        GetMiddleware().SetIni(std::make_unique<TIniMiddleware>());
        servico = std::make_unique<TServicoEmail>(con.get(), &ini);
    }
    void TearDown() override {
        servico.reset();
        GetMiddleware().SetIni(nullptr);
        GetMiddleware().SetConfig(nullptr);
        ::unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
        TConfiguracaoFiscora::Recarrega();
    }
    void Servidor(TestSmtpServer& s, TEnumEmailCriptografia c) {
        s.AcceptLogin("loja", "Senha-Mail-48");
        email->Porta = s.Port();
        email->Criptografia = c;
    }

    int Pendentes() { return servico->GuardaDAO()->GetEmailsPendentes()->Count(); }

    TTempDirectory pasta{"email"};
    TIniGuardaLocal ini;
    TCfgEmail* email = nullptr;
    std::unique_ptr<TServicoEmail> servico;
};

TEST(SeparaDestinatarios, SplitsAtTheSeparatorOutsideQuotes) {
    const struct {
        const char* texto;
        std::vector<std::string> lista;
    } casos[] = {
        {"a@x.com;b@y.com", {"a@x.com", "b@y.com"}},
        {"a@x.com,b@y.com", {"a@x.com", "b@y.com"}},
        {"\"x;y\" <a@x.com>;b@y.com", {"\"x;y\" <a@x.com>", "b@y.com"}},
        {"\"Silva, Ana\" <a@x.com>", {"\"Silva, Ana\" <a@x.com>"}},
        {" a@x.com ; ;b@y.com,c@z.com ", {"a@x.com", "b@y.com,c@z.com"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TServicoEmail::SeparaDestinatarios(c.texto), c.lista) << c.texto;
}

TEST_F(ServicoEmail, RegistersOneRecordPerRecipientAndNothingWithoutSettings) {
    TEmailAnexo a;
    a.NomeArquivo = "nota.xml";
    a.Conteudo_Base64 = EncodeBase64("<nota/>");
    TListaEmailAnexo anexos;
    anexos.AddReferencia(a);
    const TRetorno r = servico->RegistrarEmail(kCNPJ, "a@x.com,b@y.com", "Assunto", "<p>Oi</p>", &anexos);
    ASSERT_EQ(r.Tipo, tfOk) << r.Mensagem;
    EXPECT_EQ(Texto("SELECT string_agg(ema_para || ema_situacao || ema_de, ' ' ORDER BY ema_id) FROM email"),
              "a@x.comPnfe@loja.com.br b@y.comPnfe@loja.com.br");
    EXPECT_EQ(Inteiro("SELECT count(*) FROM emailanexo"), 2);

    // beta mode: an address outside the internal domain goes to the test mailbox
    GetMiddleware().Ini()->VersaoBeta = true;
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "ana@loja.com.br;c@fora.com", "A", "M", nullptr).Tipo, tfOk);
    EXPECT_EQ(Texto("SELECT string_agg(ema_para, ' ' ORDER BY ema_id) FROM email WHERE ema_id > 2"),
              "ana@loja.com.br teste@loja.com.br");

    for (auto [cnpj, para, msg] :
         {std::tuple{"", "a@x.com", "Informe o CNPJ"}, std::tuple{kCNPJ, " ", "Informe o(s) destinatário(s)"},
          std::tuple{"99", "a@x.com",
                     "Configuração não encontrada para o CNPJ [Korvel "
                     "Middleware]. [TServicoEmail.RegistrarEmail]."}}) {
        const TRetorno e = servico->RegistrarEmail(cnpj, para, "A", "M", nullptr);
        EXPECT_EQ(e.Tipo, tfErro);
        EXPECT_EQ(e.Mensagem, std::string("Erro ao registrar e-mail: ") + msg);
    }
    email->Senha.clear();
    EXPECT_EQ(servico->RegistrarEmail(kCNPJ, "z@x.com", "A", "M", nullptr).Tipo, tfOk);
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email"), 4);
}

TEST_F(ServicoEmail, PendingRecordsAreDeliveredThroughBothTlsModes) {
    const std::string pdf = std::string("%PDF-1.4\0\xff\xfe binário", 21);
    for (auto [modo, cripto] : {std::pair{TestSmtpServer::Mode::StartTls, TEnumEmailCriptografia::ecTLS},
                                std::pair{TestSmtpServer::Mode::ImplicitTls, TEnumEmailCriptografia::ecSSL}}) {
        SCOPED_TRACE(static_cast<int>(modo));
        Exec("DELETE FROM emailanexo");
        Exec("DELETE FROM email");
        TestSmtpServer server(modo);
        Servidor(server, cripto);
        TEmailAnexo a;
        a.NomeArquivo = "../x.pdf";
        a.Conteudo_Base64 = EncodeBase64(pdf);
        TListaEmailAnexo anexos;
        anexos.AddReferencia(a);
        ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "\"A & B\" <c@x.com>", "Nota", "<p>Olá</p>", &anexos).Tipo, tfOk);
        Exec("UPDATE email SET ema_export = 'T'");
        servico->EnviaEmailsPendentes();
        const auto msgs = server.Messages();
        ASSERT_EQ(msgs.size(), 1u);
        EXPECT_TRUE(msgs[0].Tls);
        EXPECT_EQ(msgs[0].Recipients, std::vector<std::string>{"c@x.com"});
        EXPECT_NE(msgs[0].Data.find("multipart/alternative"), std::string::npos);
        EXPECT_NE(msgs[0].Data.find(EncodeBase64(pdf)), std::string::npos);
        EXPECT_NE(msgs[0].Data.find("filename=\"../x.pdf\""), std::string::npos);
        EXPECT_EQ(msgs[0].Data.find("Senha-Mail-48"), std::string::npos);
        EXPECT_EQ(Texto("SELECT ema_situacao || ema_export || coalesce(ema_msgerro, '-') FROM email"), "EF-");
        EXPECT_FALSE(FileExists(TempDirectory() + "../x.pdf"));
        EXPECT_FALSE(FileExists(TempDirectory() + "x.pdf"));
        servico->EnviaEmailsPendentes(); // sent: not taken again
        EXPECT_EQ(server.Messages().size(), 1u);
    }
}

TEST_F(ServicoEmail, FailuresGiveTheirStatesAndOnlyAConnectionErrorIsRetried) {
    TestSmtpServer server(TestSmtpServer::Mode::StartTls);
    Servidor(server, TEnumEmailCriptografia::ecTLS);
    server.RefuseRecipient("recusado@x.com", "550 5.1.1 Caixa postal inexistente");
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "recusado@x.com", "A", "M", nullptr).Tipo, tfOk);
    servico->EnviaEmailsPendentes();
    EXPECT_EQ(Texto("SELECT ema_situacao || ' ' || ema_msgerro FROM email"),
              "D SMTP Error: Unable to send MailTo: 550 5.1.1 Caixa postal inexistente");
    EXPECT_EQ(Pendentes(), 0);

    Exec("DELETE FROM email");
    int livre = 0;
    {
        TestSmtpServer fechado;
        livre = fechado.Port();
    }
    email->Porta = livre;
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "c@x.com", "A", "M", nullptr).Tipo, tfOk);
    servico->EnviaEmailsPendentes();
    EXPECT_EQ(Texto("SELECT ema_situacao FROM email"), "X");
    EXPECT_EQ(Pendentes(), 1);
    Exec("UPDATE email SET ema_datinc = CURRENT_TIMESTAMP - INTERVAL '49 hours'");
    EXPECT_EQ(Pendentes(), 0);

    // a Base64 that does not decode fails that record only
    Exec("DELETE FROM email");
    email->Porta = server.Port();
    TEmailAnexo a;
    a.NomeArquivo = "a.bin";
    a.Conteudo_Base64 = "não é base64!";
    TListaEmailAnexo anexos;
    anexos.AddReferencia(a);
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "c@x.com", "A", "M", &anexos).Tipo, tfOk);
    ASSERT_EQ(servico->RegistrarEmail(kCNPJ, "d@x.com", "A", "M", nullptr).Tipo, tfOk);
    servico->EnviaEmailsPendentes();
    EXPECT_EQ(Texto("SELECT string_agg(ema_situacao, '' ORDER BY ema_id) FROM email"), "XE");

    // the switch off sends nothing; incomplete settings fail the send
    Exec("UPDATE email SET ema_situacao = 'P'");
    GetMiddleware().Ini()->EnvioEmailAtivo = false;
    servico->EnviaEmailsPendentes();
    EXPECT_EQ(server.Messages().size(), 1u);
    email->Usuario = " ";
    auto lista = servico->GuardaDAO()->GetEmailsPendentes();
    ASSERT_EQ(lista->Count(), 2);
    const TRetorno r = servico->EnviarEmailGuarda(*(*lista)[1]);
    EXPECT_EQ(r.Mensagem, "E-mail de envio não configurado");
    EXPECT_EQ(Texto("SELECT ema_situacao FROM email WHERE ema_para = 'd@x.com'"), "X");
}

} // namespace
