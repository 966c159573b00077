/*
 * Runs the Bloco X web service classes against a local TLS server and checks what they send, what
 * they make of the answer and what they leave on disk. A fixture points the test environment at
 * that server and gives the component a client certificate, so a test queues an answer with Then,
 * calls Executar and looks at the recorded request. The addresses and the certificate are read
 * from the component's settings when a call is made, which is why tests change them between calls.
 * Other tests need no answer from the server: they cover address building, extracting a download,
 * signing query documents and reading the addresses from a settings file.
 */
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Consultas.h"
#include "fiscal/paf/blocox/ACBrBlocoX_WebServices.h"
#include "fiscal/paf/blocox/tests/CertificadoBlocoX.h"
#include "platform/crypto/Base64Bytes.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/rtl/Zip.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using korvel::test::TestCertificates;
using korvel::test::TestHttpServer;

// Turns a thrown message into a value that can be searched. When nothing is thrown it returns a
// text that holds none of the expected fragments, so a missing exception fails the check.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

// A SOAP answer carrying pResultado (already escaped as the service sends it) in the element pElemento.
std::string Envelope(const std::string& pElemento, const std::string& pResultado) {
    // The element names are built from pElemento: "Outro" gives OutroResponse and OutroResult.
    // pResultado goes in as it is, so a caller that wants markup inside the result must escape it
    // first.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           pElemento + "Response xmlns=\"http://x/\"><" + pElemento + "Result>" + pResultado + "</" + pElemento +
           "Result></" + pElemento + "Response></soap:Body></soap:Envelope>";
}

// The test framework builds a new fixture for each test, so changed settings, queued answers and
// recorded requests do not pass from one test to the next.
class WebServicesBlocoX : public ::testing::Test {
protected:
    void SetUp() override {
        const TestCertificates& c = TestCertificates::Get();
        TEnderecosBlocoX& e = blocoX.Enderecos();
        // Requests go to the local server because the environment set below is homologation. The
        // production host serves only to build addresses and namespaces, and CAFile is what lets
        // the client accept the server's certificate.
        e.HostHomologacao = servidor.Url("");
        e.HostProducao = "https://producao.exemplo";
        e.CAFile = c.CaCert;
        TDFeConfiguration& cfg = blocoX.Configuracoes();
        cfg.Certificados.ArquivoPFX = c.ClientPkcs12;
        cfg.Certificados.Senha = c.ClientPkcs12Password;
        cfg.WebServices.Ambiente = TDFeEnvironment::Homologation;
    }

    // Declared before the component so that it is destroyed after it, since members go in reverse
    // order.
    TestHttpServer servidor{TestHttpServer::Tls::Server, true};
    TACBrBlocoX blocoX;
};

TEST_F(WebServicesBlocoX, AddressesOperationsAndNamespaces) {
    // The reference is taken once and kept while the settings change below, so these checks also
    // show that URL() works from the current settings.
    TACBrBlocoX_WebServices& ws = blocoX.WebServices();
    const std::string host = servidor.Url("");
    EXPECT_EQ(ws.EnviarBlocoX.URL(), host + "/wsDfeSiv/Recepcao.asmx");
    // The sending service is the one without an op query. The consulting service shares its path
    // and differs only by that query.
    EXPECT_EQ(ws.ConsultarBlocoX.URL(), host + "/wsDfeSiv/Recepcao.asmx?op=Consultar");
    EXPECT_EQ(ws.TransmitirArquivoBlocoX.URL(), host + "/wsDfeSiv/BlocoX.asmx?op=TransmitirArquivo");
    EXPECT_EQ(ws.ConsultarProcessamentoArquivoBlocoX.URL(),
              host + "/wsDfeSiv/BlocoX.asmx?op=ConsultarProcessamentoArquivo");
    // The reception requests use the generic namespace, the others the state's, named after the production host.
    EXPECT_EQ(ws.ValidarBlocoX.SoapAction(), "http://tempuri.org/Validar");
    // The namespace comes from the production host even while the environment is homologation, and
    // it is written with http although the host was set with https.
    EXPECT_EQ(ws.ListarArquivosBlocoX.SoapAction(), "http://producao.exemplo/wsDfeSiv/ListarArquivos");

    blocoX.Configuracoes().WebServices.Ambiente = TDFeEnvironment::Production;
    EXPECT_EQ(ws.CancelarArquivoBlocoX.URL(), "https://producao.exemplo/wsDfeSiv/BlocoX.asmx?op=CancelarArquivo");
    // Each wrong host is seen when the address is built: a plain http host is refused for its
    // scheme, and an empty one raises an error that names the setting to fill in.
    blocoX.Enderecos().HostProducao = "http://producao.exemplo";
    EXPECT_NE(Erro([&] { ws.CancelarArquivoBlocoX.URL(); }).find("só https é aceito"), std::string::npos);
    blocoX.Enderecos().HostProducao.clear();
    EXPECT_NE(Erro([&] { ws.CancelarArquivoBlocoX.URL(); }).find("HostProducao"), std::string::npos);
}

TEST_F(WebServicesBlocoX, TransmissionZipsTheDocumentOnceAndReadsTheReceipt) {
    TTransmitirArquivoBlocoX& t = blocoX.WebServices().TransmitirArquivoBlocoX;
    const std::string xml = "<ReducaoZ Versao=\"1.0\"><Mensagem>ção</Mensagem></ReducaoZ>";
    t.SetXML(xml);
    const std::string zipado = t.XMLCompactado();
    // The second call must give the same text, which holds only if the compressed form is kept
    // between calls.
    EXPECT_EQ(t.XMLCompactado(), zipado);
    EXPECT_EQ(zipado.size() % 4, 0u) << "Base64 padrão, com o preenchimento";
    TTempDirectory dir;
    // Undoes the packing step by step, Base64 first and then the archive, to show that the XML
    // comes back byte for byte under the entry name expected.
    WriteFileBytes(dir.Path() + "t.zip", *DecodeBase64Bytes(zipado));
    TZipFile zip(dir.Path() + "t.zip", TZipFile::Mode::Read);
    EXPECT_EQ(zip.EntryNames(), std::vector<std::string>{"TransmitirArquivo.xml"});
    EXPECT_EQ(zip.ReadEntry("TransmitirArquivo.xml"), xml);
    // One added space is a different document, so SetXML has to drop the archive kept for the
    // former one.
    t.SetXML(xml + " ");
    EXPECT_NE(t.XMLCompactado(), zipado);
    t.SetXML(xml);

    // The answer is queued before the call. Its inner document is escaped, so it travels as the
    // text of the result element and has to be decoded before Recibo and the status code can be
    // read from it.
    servidor.Then({200,
                   {},
                   Envelope("TransmitirArquivo",
                            "&lt;Resposta&gt;&lt;Recibo&gt;R-1&lt;/Recibo&gt;&lt;SituacaoProcessamentoCodigo&gt;0"
                            "&lt;/SituacaoProcessamentoCodigo&gt;&lt;SituacaoProcessamentoDescricao&gt;Recebido"
                            "&lt;/SituacaoProcessamentoDescricao&gt;"
                            "&lt;/Resposta&gt;")});
    ASSERT_TRUE(t.Executar());
    EXPECT_EQ(t.Recibo, "R-1");
    EXPECT_EQ(t.SituacaoProcCod, 0);
    const auto pedidos = servidor.Requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Target, "/wsDfeSiv/BlocoX.asmx?op=TransmitirArquivo");
    // The archive carries its entry's time, so the payload sent is the one cached for the XML set last.
    EXPECT_NE(pedidos[0].Body.find("<pXmlCompactado>" + t.XMLCompactado() + "</pXmlCompactado>"), std::string::npos);
    // The subject seen by the server shows that the certificate set in SetUp was presented in the
    // handshake.
    EXPECT_EQ(pedidos[0].ClientSubject.find("Cliente de Teste") != std::string::npos, true);

    // Clear has to empty both places that hold the receipt, the service object and its parsed
    // answer, or an old receipt could pass for a new one.
    t.Clear();
    EXPECT_TRUE(t.Recibo.empty());
    EXPECT_TRUE(t.RetTransmitirBlocoX().Recibo.empty());
}

TEST_F(WebServicesBlocoX, AnswerEntitiesAreDecodedAndAMissingElementFails) {
    TConsultarProcessamentoArquivoBlocoX& c = blocoX.WebServices().ConsultarProcessamentoArquivoBlocoX;
    c.XML = "<Manutencao/>";
    c.UsarCData = true;
    // The blanks around the text are there to be trimmed, and aacute is not one of the entities
    // XML itself defines, so both must be handled for the comparison below to hold.
    servidor.Then({200, {}, Envelope("ConsultarProcessamentoArquivo", "  s&aacute;bado &amp; domingo  ")});
    EXPECT_TRUE(c.Executar());
    // The literal is split because a hex escape takes in the hex digits that follow it: unsplit,
    // the b, a and d of "bado" would join \xE1.
    EXPECT_EQ(c.RetWS(), "s\xE1"
                         "bado & domingo"); // single-byte, as the answer readers take it
    EXPECT_NE(servidor.Requests()[0].Body.find("<pXml><![CDATA[<Manutencao/>]]></pXml>"), std::string::npos);

    // A well-formed answer with another element name makes Executar return false instead of
    // throwing, and the text of the previous call must not remain in RetWS.
    servidor.Then({200, {}, Envelope("Outro", "x")});
    EXPECT_FALSE(c.Executar());
    EXPECT_TRUE(c.RetWS().empty());

    // With saving on, the body sent and the answer go to the save folder; no secret goes with them.
    TTempDirectory pasta;
    // Saving starts only here, so the two calls above leave no files and the count below belongs
    // to the next call alone.
    blocoX.Configuracoes().Geral.Salvar = true;
    blocoX.Configuracoes().Arquivos.PathSalvar = pasta.Path() + "msgs";
    blocoX.Configuracoes().WebServices.ProxyPass = "segredo-do-proxy";
    c.Executar();
    std::vector<std::string> salvos;
    for (const auto& f : std::filesystem::directory_iterator(pasta.Path() + "msgs"))
        salvos.push_back(f.path().filename().string());
    // A directory is listed in no set order. Sorted, "-env" comes before "-ret" when the parts
    // before them are equal.
    std::sort(salvos.begin(), salvos.end());
    ASSERT_EQ(salvos.size(), 2u);
    EXPECT_NE(salvos[0].find("-ConsultarProcessamentoArquivo-env.xml"), std::string::npos);
    EXPECT_NE(salvos[1].find("-ConsultarProcessamentoArquivo-ret.xml"), std::string::npos);
    for (const auto& nome : salvos) {
        const std::string texto = ReadFileBytes(pasta.Path() + "msgs/" + nome);
        EXPECT_EQ(texto.find(TestCertificates::Get().ClientPkcs12Password), std::string::npos);
        EXPECT_EQ(texto.find("segredo-do-proxy"), std::string::npos);
    }
}

TEST_F(WebServicesBlocoX, ServerOfAnUnknownCaIsRefused) {
    blocoX.Enderecos().CAFile.clear(); // the system's store does not know the test CA
    TConsultarBlocoX& c = blocoX.WebServices().ConsultarBlocoX;
    c.Recibo = "R";
    // A failed connection throws, unlike the missing element above, which only gives false. The
    // handshake ends before a request is sent, so the server records none.
    EXPECT_THROW(c.Executar(), ENetError);
    EXPECT_TRUE(servidor.Requests().empty());
}

TEST_F(WebServicesBlocoX, DownloadedFileIsExtractedWithinItsLimit) {
    TDownloadArquivoBlocoX& d = blocoX.WebServices().DownloadArquivoBlocoX;
    TTempDirectory dir;
    const std::string destino = dir.Path() + "baixado.xml";
    // With no content in Arquivo the result is empty too, as on success, so an empty result alone
    // does not prove that a file was written.
    EXPECT_EQ(d.ExtrairArquivo(destino), "");
    EXPECT_FALSE(FileExists(destino));

    d.Arquivo = EncodeBase64Bytes(ZipBytesOneEntry("a.xml", std::string(2000, 'x')));
    EXPECT_EQ(d.ExtrairArquivo(destino), "");
    EXPECT_EQ(ReadFileBytes(destino), std::string(2000, 'x'));
    // The limit counts extracted bytes: the entry has 2000, one more than allowed, though it is
    // far smaller when compressed. The refusal must leave no partial file behind.
    blocoX.Enderecos().LimiteArquivoExtraido = 1999;
    EXPECT_EQ(d.ExtrairArquivo(dir.Path() + "grande.xml").rfind("Não foi possível extrair os dados retornados.\r\n", 0),
              0u);
    EXPECT_FALSE(FileExists(dir.Path() + "grande.xml"));
}

TEST_F(WebServicesBlocoX, QueryDocumentsAreSignedWithoutDeclaration) {
    // Replaces the certificate from SetUp before anything is signed, because the verification
    // below needs the matching PEM file.
    TCertificado certificado;
    blocoX.Configuracoes().Certificados.ArquivoPFX = certificado.Pfx;
    blocoX.Configuracoes().Certificados.Senha = SenhaPfx;
    TACBrBlocoX_ConsultarProcessamentoArquivo consulta(&blocoX);
    consulta.Recibo = "R-9";
    // Without signing, the result is in XMLOriginal and starts with the declaration. With signing,
    // XMLAssinado starts at the root element, and only its beginning is compared because the rest
    // depends on the certificate.
    consulta.GerarXML(false);
    EXPECT_EQ(consulta.XMLOriginal(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Manutencao Versao=\"1.0\">"
                                      "<Mensagem><Recibo>R-9</Recibo></Mensagem></Manutencao>");
    consulta.GerarXML(true);
    EXPECT_EQ(consulta.XMLAssinado().rfind("<Manutencao Versao=\"1.0\"><Mensagem><Recibo>R-9</Recibo></Mensagem>", 0),
              0u);
    TTempFile assinado("consulta", ".xml");
    WriteFileBytes(assinado.Path(), consulta.XMLAssinado());
    // An independent tool verifies the signature, and exit code 0 means it holds. The file is
    // written as raw bytes because a changed byte within the signed content would break the
    // digest.
    EXPECT_EQ(
        korvel::test::RunProgram({"xmlsec1", "--verify", "--trusted-pem", certificado.Cert, assinado.Path()}).ExitCode,
        0);

    TACBrBlocoX_CancelarArquivo cancelar(&blocoX);
    cancelar.Recibo = "R";
    cancelar.Motivo = "Erro";
    cancelar.GerarXML();
    EXPECT_NE(cancelar.XMLOriginal().find("<Manutencao Versao=\"1.0\"><Mensagem><Recibo>R</Recibo><Motivo>Erro"),
              std::string::npos);
    TACBrBlocoX_ListarArquivos listar(&blocoX);
    listar.InscricaoEstadual = "123";
    listar.GerarXML();
    EXPECT_NE(listar.XMLOriginal().find("<ListarArquivos Versao=\"1.0\"><Mensagem><IE>123</IE>"), std::string::npos);
}

TEST(EnderecosBlocoX, ReadFromTheSettingsFile) {
    TTempDirectory dir;
    const std::string ini = dir.Path() + "fiscora.ini";
    // Only two keys are given, so the checks also cover the absent ones: the homologation host
    // stays empty and the generic namespace keeps its default.
    WriteFileBytes(ini, "[BlocoX]\r\nHostProducao=https://p.exemplo\r\nLimiteArquivoExtraido=1000\r\n");
    ::setenv(VariavelConfiguracaoFiscora, ini.c_str(), 1);
    // The variable must be set before this read and is removed right after it, so that later tests
    // do not pick up this file.
    const TEnderecosBlocoX e = TEnderecosBlocoX::DoArquivoConfiguracao();
    ::unsetenv(VariavelConfiguracaoFiscora);
    EXPECT_EQ(e.HostProducao, "https://p.exemplo");
    EXPECT_EQ(e.HostHomologacao, "");
    EXPECT_EQ(e.NamespaceGenerico, "http://tempuri.org/");
    EXPECT_EQ(e.LimiteArquivoExtraido, 1000u);
}

} // namespace
