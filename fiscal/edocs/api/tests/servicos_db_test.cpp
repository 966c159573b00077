/*
 * Checks the API services around a note: company settings, numbering, replication, printing,
 * queries of the guarda table, PDF and mail. Where a note is needed, Autentica authorises it first
 * and so fills the guarda row that the service then looks up. Settings are changed in place on
 * empresa or in the middleware state, so they must be ready before the call under test. Failures
 * of the services come back as a text, mostly in the result's Controle with a code, whereas the
 * settings getters raise.
 */
#include "fiscal/edocs/api/tests/NFeAPITeste.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUGuardaDAO.h"
#include "fiscal/middleware/KVUGuardaHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestSmtpServer.h"
#include "shared/base/KVUKorvelException.h"
#include "shared/json/KVUJSON.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace nfeapiteste;

namespace {

// rfind with position 0 can match at the start alone, so the rest of the text is not searched. An
// empty p is a match for any s.
bool Comeca(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

class Servicos : public TNFeAPI {
protected:
    void SetUp() override {
        TNFeAPI::SetUp();
        // The getters refuse an inactive company, so the base fixture's company is switched on
        // here.
        empresa->Ativo = true;
    }
    void Autoriza(int n) { ASSERT_FALSE(Autentica(n, Nota(n))->Controle().Err); }
    // The raised text of a getter, or "" when it answers.
    static std::string Levanta(const std::function<void()>& f) {
        // TKorvelException is caught first and marked with its name, so a test can tell it from
        // another Exception with the same text. Anything else passes through and fails the test.
        try {
            f();
        } catch (const TKorvelException& e) {
            return std::string("TKorvelException: ") + e.what();
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }
};

} // namespace

TEST_F(Servicos, ConfiguracaoDaEmpresa) {
    const std::string naoEncontrada = "TKorvelException: Configuração não encontrada para o CNPJ [Korvel Middleware].";
    const std::string desativada = "TKorvelException: Configuração desativada para o CNPJ [Korvel Middleware].";
    empresa->Token = "csc";
    empresa->IdToken = "000001";
    // Each lambda compares the answer itself, so the loop can treat getters with different return
    // types alike. When the getter raises, its comparison never runs and Levanta returns the text.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> getters{
        {"getToken", [&](const std::string& c) { EXPECT_EQ(api.getToken(c), "csc"); }},
        {"getTokenID", [&](const std::string& c) { EXPECT_EQ(api.getTokenID(c), "000001"); }},
        {"getHomologacao", [&](const std::string& c) { EXPECT_TRUE(api.getHomologacao(c)); }},
        {"getSenhaCertificado",
         [&](const std::string& c) { EXPECT_EQ(api.getSenhaCertificado(c), empresa->Certificado->Senha); }},
        {"getPathCertificado",
         [&](const std::string& c) { EXPECT_EQ(api.getPathCertificado(c), empresa->Certificado->Caminho); }},
        {"getUFEmissor", [&](const std::string& c) { EXPECT_EQ(api.getUFEmissor(c), "SP"); }},
        {"getCfgImpressaoNFe", [&](const std::string& c) { EXPECT_NE(api.getCfgImpressaoNFe(c), nullptr); }},
    };
    for (const auto& [nome, getter] : getters) {
        SCOPED_TRACE(nome);
        // Needed on each pass, because the one before left the company inactive.
        empresa->Ativo = true;
        EXPECT_EQ(Levanta([&] { getter(CNPJ); }), "");
        EXPECT_EQ(Levanta([&] { getter("99888777000166"); }), naoEncontrada);
        empresa->Ativo = false;
        EXPECT_EQ(Levanta([&] { getter(CNPJ); }), desativada);
    }
    empresa->Ativo = true;
    // the configuration's own object, every time
    EXPECT_EQ(api.getCfgImpressaoNFe(CNPJ), api.getCfgImpressaoNFe(CNPJ));
    // The pointer is the configuration's own, so a caller that changes the object changes the
    // settings in use.
    EXPECT_EQ(api.getCfgImpressaoNFe(CNPJ), empresa->ImpressaoNFe.Get());
    empresa->WebService->Ambiente = 0;
    EXPECT_FALSE(api.getHomologacao(CNPJ));
    empresa->WebService->Ambiente = 2;
    EXPECT_NE(Levanta([&] { api.getHomologacao(CNPJ); }).find("Opção inválida para TEnumAmbienteSEFAZ."),
              std::string::npos);
    // without a loaded configuration
    GetMiddleware().SetConfig(nullptr);
    EXPECT_EQ(Levanta([&] { api.getToken(CNPJ); }), "TKorvelException: Configurações ainda não foram carregadas.");
}

TEST_F(Servicos, Numeracao) {
    // No counter exists for series 7 yet: the answer is 0 with OK, not an error.
    auto r = api.GetProximaNota("001", "7", 5);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(r->Conteudo().Int, 0);

    r = api.SetProximaNota("001", "7", 10);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    // Reserves a block of 5 after counter 10: the answer is the first number, 11, and the counter
    // moves to 15, which GetUltimaNota then returns.
    r = api.GetProximaNota("001", "7", 5);
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(r->Conteudo().Int, 11);
    r = api.GetUltimaNota("001", "7");
    EXPECT_FALSE(r->Controle().Err);
    EXPECT_EQ(r->Conteudo().Int, 15);

    // the vault holds note 40 of branch 001 series 1: a counter below it is refused
    Autoriza(40);
    r = api.SetProximaNota("001", "1", 5);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    EXPECT_TRUE(Comeca(r->Controle().Msg, "Erro ao inserir próxima nota: ")) << r->Controle().Msg;
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.SetProximaNota - Erro ao inserir próxima nota: "), std::string::npos);

    // Given the branch alone, it also resets series 7, whose next number is 0 again as at the
    // start.
    r = api.ZerarNumeroNota("001");
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(api.GetProximaNota("001", "7", 1)->Conteudo().Int, 0);

    r = api.GetProximaNota("", "7", 1);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.GetProximaNota - "), std::string::npos);
}

TEST_F(Servicos, Replicacao) {
    EXPECT_EQ(api.EnviaReplicacao(TEnumTabelaReplicacao::trGuarda), "");
    auto r = api.ReplicaDadosGuarda(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "");
    // without the middleware settings the services cannot start
    GetMiddleware().SetIni(nullptr);
    // This method answers a plain string, so its own name stands before the text;
    // ReplicaDadosGuarda returns the bare text in Controle.
    EXPECT_EQ(api.EnviaReplicacao(TEnumTabelaReplicacao::trGuarda),
              "TNFeAPIImpl.EnviaReplicacao - Configurações ainda não foram carregadas.");
    r = api.ReplicaDadosGuarda(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Msg, "Configurações ainda não foram carregadas.");
}

TEST_F(Servicos, ImpressaoDeNotaOuEventoAusente) {
    auto r = api.ImprimeDANFE(CNPJ, "001", "001", "1", 77, "");
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido);
    EXPECT_EQ(r->Controle().Msg, "Nota não localizada na guarda.");
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.ImprimeDANFE - Nota não localizada na guarda."), std::string::npos);

    r = api.ImprimeEventoNFe(CNPJ, "001", "001", "1", 77, "135240000000001", "");
    EXPECT_TRUE(r->Controle().Err);
    // The text alone does not tell the cases apart: ImprimeDANFE gives the same message with
    // NaoDefinido, the event call with GuardaNaoLocalizada.
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada);
    EXPECT_EQ(r->Controle().Msg, "Nota não localizada na guarda.");

    Autoriza(41);
    // With the note in place, the search gets one step further and the code names the missing
    // event.
    r = api.ImprimeEventoNFe(CNPJ, "001", "001", "1", 41, "135240000000001", "");
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodEventoNaoLocalizado);
    EXPECT_EQ(r->Controle().Msg, "Evento não localizado na guarda.");
    // Neither event failure is logged, unlike the one of ImprimeDANFE.
    EXPECT_EQ(LogAplicacao().find("TNFeAPIImpl.ImprimeEventoNFe - "), std::string::npos);
}

TEST_F(Servicos, SituacaoEGuarda) {
    auto r = api.GetGuarda("1", "2", "3", 45);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_EQ(r->Controle().Cod, TEnumAPIResultCod::TEnumAPIResultCodGuardaNaoLocalizada);
    EXPECT_EQ(r->Controle().Msg, "Nota [1-2-3-45] não localizada na guarda!");
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.Guarda - Nota [1-2-3-45] não localizada na guarda!"), std::string::npos);

    r = api.SituacaoGuarda("001", "001", "1", 42);
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_TRUE(Comeca(r->Controle().Msg, "Registro não encontrado na guarda. ")) << r->Controle().Msg;

    Autoriza(42);
    // Written directly to the row, so that the 'C' answered below shows a fresh read of the table.
    Exec("UPDATE guarda SET gua_situacao = 'C' WHERE gua_numnot = 42");
    r = api.SituacaoGuarda("001", "001", "1", 42);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    EXPECT_EQ(r->Conteudo().Str, "C");

    r = api.GetGuarda("001", "001", "1", 42);
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    ASSERT_TRUE(r->Conteudo().Livre);
    // Livre carries the row as JSON. It is rebuilt into a TGuarda and compared with the one the
    // DAO loads over the test's own connection. Some fields are then compared directly, since
    // equal JSON says nothing about a field the conversion omits.
    std::unique_ptr<TGuarda> lida = TGuardaHelper::fromJSON(r->Conteudo().Livre.get());
    ASSERT_TRUE(lida);
    auto con = Conecta();
    auto dao = TFabricaMiddlewareDAO::GetGuardaDAO(con->TransacaoBancoDAO());
    std::unique_ptr<TGuarda> guardada = dao->LoadGuarda("001", "001", "1", 42);
    ASSERT_TRUE(guardada);
    EXPECT_EQ(TGuardaHelper::toJSON(*lida), TGuardaHelper::toJSON(*guardada));
    EXPECT_EQ(lida->Id, guardada->Id);
    EXPECT_EQ(lida->ChaveAcesso, guardada->ChaveAcesso);
    EXPECT_EQ(lida->Situacao, TEnumSituacaoGuarda::sgCancelada);
}

TEST_F(Servicos, PDFPeloXML) {
    // copy without options takes the files directly in Report and leaves out any subfolder, and it
    // throws if a file is already there.
    std::filesystem::copy(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/Report", pasta.Path() + "Report");
    empresa->ImpressaoNFe->PathPDF = pasta.Path() + "PDF";
    ASSERT_FALSE(Autentica(43, Nota(43, "55"))->Controle().Err);
    const std::string xml = Texto("SELECT gua_xml FROM guarda WHERE gua_numnot = 43");
    auto r = api.GeraPDFPeloXML(xml, "canhoto");
    ASSERT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "");
    const std::string arquivo = pasta.Path() + "danfe.pdf";
    // The answer is Base64. The temporary stream closes with this statement, so the file is
    // complete before pdftotext, which must be installed, reads it.
    std::ofstream(arquivo, std::ios::binary) << DecodeBase64(r->Conteudo().Str);
    const std::string texto = korvel::test::RunProgram({"pdftotext", "-layout", arquivo, "-"}).Output;
    EXPECT_NE(texto.find("DANFE"), std::string::npos) << texto;
    EXPECT_NE(texto.find("43"), std::string::npos);

    r = api.GeraPDFPeloXML("<nada/>", "");
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.GeraPDFPeloXML - "), std::string::npos);
}

TEST_F(Servicos, EmailsDaGuarda) {
    std::filesystem::copy(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/Report", pasta.Path() + "Report");
    empresa->ImpressaoNFe->PathPDF = pasta.Path() + "PDF";
    {
        // The enclosing block closes the stream, so the section is on disk before Recarrega.
        std::ofstream ini(pasta.Path() + "fiscora.ini", std::ios::app);
        ini << "[Email]\nCaixaTeste=teste@loja.com.br\nCAFile=" << korvel::test::TestCertificates::Get().CaCert << "\n";
    }
    TConfiguracaoFiscora::Recarrega();
    // Started before the mail settings are filled in, because Porta is taken from the running
    // server.
    korvel::test::TestSmtpServer servidor(korvel::test::TestSmtpServer::Mode::StartTls);
    servidor.AcceptLogin("loja", "Senha-Mail-48");
    TCfgEmail& email = *empresa->Email.Get();
    email.Host = "127.0.0.1";
    email.Porta = servidor.Port();
    email.Usuario = "loja";
    email.Senha = "Senha-Mail-48";
    email.Endereco = "nfe@loja.com.br";
    email.Criptografia = TEnumEmailCriptografia::ecTLS;
    GetMiddleware().Ini()->EnvioEmailAtivo = true;

    ASSERT_FALSE(Autentica(44, Nota(44, "55"))->Controle().Err);
    auto r = api.EnviaEmailGuarda(CNPJ, "001", "001", "1", 44, "cliente@x.com");
    EXPECT_FALSE(r->Controle().Err) << r->Controle().Msg;
    EXPECT_EQ(r->Controle().Msg, "OK");
    // More than zero and not exactly one: authorising the note may queue a mail as well.
    ASSERT_GT(Inteiro("SELECT count(*) FROM email"), 0);
    // EnviaEmailGuarda leaves the mail in the email table; the delivery happens here, and an empty
    // text means no error.
    EXPECT_EQ(api.ProcessaEnvioEmails(), "");
    const auto msgs = servidor.Messages();
    ASSERT_FALSE(msgs.empty());
    // No mail may be left in a situation other than 'E', the one expected after delivery. If one
    // is, the failure prints the situation and error text of the queued mails.
    EXPECT_EQ(Inteiro("SELECT count(*) FROM email WHERE ema_situacao <> 'E'"), 0)
        << Texto("SELECT string_agg(ema_situacao || coalesce(ema_msgerro, '-'), ';') FROM email");

    r = api.EnviaEmailGuarda(CNPJ, "001", "001", "1", 99, "cliente@x.com");
    EXPECT_TRUE(r->Controle().Err);
    EXPECT_NE(LogAplicacao().find("TNFeAPIImpl.EnviaEmailGuarda - "), std::string::npos);
}
