/*
 * Runs the Bloco X service against a real store database and a local HTTPS server that plays the
 * state's service, following documents from inclusion through sending to the processing query. The
 * fixture TransmissaoBlocoX sets the global middleware settings, the company's certificate and the
 * service, and its tests queue server answers before each call that should reach the network. The
 * service reads its time from the fixture's agora, so a test moves the clock by assigning to it.
 * Results are then checked in four places: the returned receipts, the server's requests, the
 * table's columns and the application log.
 */
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUFiscoGuardaHelper.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/LojaTeste.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/KVUServicoBlocoX.h"
#include "platform/crypto/Base64Bytes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/testsupport/TestHttpServer.h"
#include "platform/testsupport/TestPlaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korvel::test::RunProgram;
using korvel::test::TestCertificates;
using korvel::test::TestHttpServer;

const char* const kCNPJ = "11222333000181";
// TearDown searches the log, the saved messages and the stored errors for these two passwords, so
// each must be a text that could not turn up there by chance.
const char* const kSenhaPfx = "Pfx#Loja-Transmissao-8830";
const char* const kSenhaProxy = "Proxy#Segredo-5521";

// Catches std::exception, so failures of the standard library are turned into text as well as the
// service's own. A call that raises nothing gives a fixed text, which lets success be compared in
// the same way as a message.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem erro)";
}

// Runs a preparation step that must succeed: a non-zero exit code becomes an exception carrying
// the program's output. The message reads argv[1], so the command needs at least one argument.
void Roda(const std::vector<std::string>& argv) {
    auto r = RunProgram(argv);
    if (r.ExitCode != 0)
        throw std::runtime_error(argv[0] + " " + argv[1] + ": " + r.Output);
}

// The store's certificate: an RSA key (the documents' signatures are RSA) under the test CA, so that the
// stand-in of the state's service takes it as the TLS client certificate; in a PKCS #12 under kSenhaPfx. Made
// once for the program, in the process's folder: a test's own temporary folder goes when the test ends.
struct TCertificadoLoja {
    // Pasta has to be declared before Pfx, because members are initialised in the order of
    // declaration and Pfx is built from Pasta.
    std::string Pasta = korvel::test::ProcessFolder() + "blocox_loja/";
    std::string Pfx = Pasta + "loja.pfx";
    TCertificadoLoja() {
        std::filesystem::create_directories(Pasta);
        const TestCertificates& c = TestCertificates::Get();
        const std::string chave = Pasta + "loja.key", pedido = Pasta + "loja.csr", cert = Pasta + "loja.pem";
        // The key is written without a passphrase (-nodes), so the two steps after this one can
        // read it unattended.
        Roda({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", pedido, "-subj",
              "/CN=Loja Bloco X"});
        // The test CA signs the request here. The certificate lasts two days, which is enough
        // because it is made anew in each run of the program.
        Roda({"openssl", "x509", "-req", "-in", pedido, "-CA", c.CaCert, "-CAkey", c.Folder + "/ca.key",
              "-CAcreateserial", "-out", cert, "-days", "2"});
        // Key and certificate are joined into the one file that the company settings name, and the
        // password given here must be the one set there.
        Roda({"openssl", "pkcs12", "-export", "-inkey", chave, "-in", cert, "-out", Pfx, "-passout",
              std::string("pass:") + kSenhaPfx});
    }
    static const TCertificadoLoja& Get() {
        // Built on the first call and kept until the program ends. If a step of the constructor
        // throws, the object does not count as built and the next call tries again.
        static const TCertificadoLoja c;
        return c;
    }
};

// A SOAP answer carrying pResultado, escaped as the state's service sends it.
std::string Envelope(const std::string& pOperacao, const std::string& pResultado) {
    // Angle brackets are replaced by entities so that the result element holds plain text, not
    // child elements. An ampersand is passed through unchanged, so pResultado must not contain a
    // bare one.
    std::string escapado;
    for (char ch : pResultado)
        escapado += ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : std::string(1, ch);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           pOperacao + "Response xmlns=\"http://x/\"><" + pOperacao + "Result>" + escapado + "</" + pOperacao +
           "Result></" + pOperacao + "Response></soap:Body></soap:Envelope>";
}

// The answer to a first sending: a receipt with processing code 0, still waiting. A record
// answered in this way keeps its receipt and stays pending until a later query reports it as
// processed.
TestHttpServer::Answer Recebido(const std::string& pRecibo) {
    return {200,
            {},
            Envelope("TransmitirArquivo", "<Resposta><Recibo>" + pRecibo +
                                              "</Recibo><SituacaoProcessamentoCodigo>0</SituacaoProcessamentoCodigo>"
                                              "<SituacaoProcessamentoDescricao>Aguardando</"
                                              "SituacaoProcessamentoDescricao></Resposta>")};
}

// The answer to a processing query that ends a record's road: processing code 1 is stored in
// fisred_codprc, and the record stops counting as pending.
TestHttpServer::Answer Processado(const std::string& pRecibo) {
    return {200,
            {},
            Envelope("ConsultarProcessamentoArquivo",
                     "<RespostaManutencao><SituacaoOperacaoCodigo>0</SituacaoOperacaoCodigo>"
                     "<SituacaoOperacaoDescricao>OK</SituacaoOperacaoDescricao><Recibo>" +
                         pRecibo +
                         "</Recibo><SituacaoProcessamentoCodigo>1</SituacaoProcessamentoCodigo>"
                         "<SituacaoProcessamentoDescricao>Processado</SituacaoProcessamentoDescricao>"
                         "</RespostaManutencao>")};
}

// The text between pAbre and pFecha in pTexto, or "".
std::string Entre(const std::string& pTexto, const std::string& pAbre, const std::string& pFecha) {
    // The closing text is searched only after the opening one, so an earlier occurrence does no
    // harm. With the text a[b]c and the two square brackets, i is 1 and j is 3, so one character
    // from position 2 is returned, which is b.
    const size_t i = pTexto.find(pAbre);
    if (i == std::string::npos)
        return std::string();
    const size_t j = pTexto.find(pFecha, i + pAbre.size());
    return j == std::string::npos ? std::string() : pTexto.substr(i + pAbre.size(), j - i - pAbre.size());
}

// A reduction Z document of CRZ and CRO; signed for real when a component is given, else only marked.
std::string DocumentoRZ(const std::string& pCRZ, const std::string& pCRO, TACBrBlocoX* pAssinante = nullptr) {
    // Both counters go in exactly as given, because inclusion compares them with their leading
    // zeros. The accented letter in the product name makes the document depend on its UTF-8 bytes
    // being kept.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ReducaoZ Versao=\"1.0\"><Mensagem><Ecf>"
                            "<DadosReducaoZ><CRZ>" +
                            pCRZ + "</CRZ><CRO>" + pCRO +
                            "</CRO><Produto>Feijão</Produto></DadosReducaoZ></Ecf></Mensagem>" +
                            (pAssinante ? "" : "<Signature/>") + "</ReducaoZ>";
    // With a signer the placeholder signature is left out above, since signing adds the real one.
    // The placeholder is enough for inclusion, which accepts these documents in the other tests.
    return pAssinante ? pAssinante->AssinarXML(xml, "ReducaoZ", true) : xml;
}

// The smallest stock document that inclusion accepts. It carries no date of its own; the stock
// date comes from the argument of the inclusion call.
std::string DocumentoEstoque() {
    return "<Estoque Versao=\"1.0\"><Mensagem/><Signature/></Estoque>";
}

// The store of the middleware, the company of kCNPJ with its certificate and save folder, the local
// settings with traces on, and the library's settings file pointing at the stand-in of the state's service.
class TransmissaoBlocoX : public LojaMigrada {
protected:
    // The base class comes first because NovoServico needs its database. The settings and the
    // environment variable are in place before the service is created at the end.
    void SetUp() override {
        LojaMigrada::SetUp();
        auto ini = std::make_unique<TIniMiddleware>();
        // The start date lies well before the dates used in the tests, which are all in 2024.
        ini->BlocoX_DataInicio = EncodeDate(2020, 1, 1);
        ini->GerarTrace = true;
        iniAnterior = GetMiddleware().SetIni(std::move(ini));

        auto cfg = std::make_unique<TCfgMiddleware>();
        auto empresa = std::make_unique<TCfgEmpresa>();
        empresa->CNPJ = kCNPJ;
        // Messages are saved below a temporary folder of this fixture, where TearDown can read
        // them back.
        empresa->PathSalvar = salvos.Path() + "mensagens";
        empresa->Certificado->Caminho = TCertificadoLoja::Get().Pfx;
        empresa->Certificado->Senha = kSenhaPfx;
        empresa->WebService->UF = "SP";
        // This choice makes the service use HostHomologacao, the address that Configura sets to
        // the local server.
        empresa->WebService->Ambiente = 1; // homologation
        cfg->ListaCfgEmpresa.push_back(std::move(empresa));
        cfg->Proxy->Senha = kSenhaProxy; // no proxy host: not used, but never to be written anywhere
        GetMiddleware().SetConfig(std::move(cfg));

        Configura(servidor.Url(""), TestCertificates::Get().CaCert);
        const char* anterior = std::getenv(VariavelConfiguracaoFiscora);
        // The value is copied because the pointer from getenv may not survive the setenv below. A
        // variable that was unset and one that was empty both become an empty string, and TearDown
        // unsets the variable in either case.
        configuracaoAnterior = anterior ? anterior : "";
        setenv(VariavelConfiguracaoFiscora, fiscora.Path().c_str(), 1);

        servico = NovoServico();
    }
    // The middleware and the environment are global to the process, so they are put back before
    // the checks. The configuration is replaced by an empty one, which drops the company and its
    // passwords.
    void TearDown() override {
        GetMiddleware().SetIni(std::move(iniAnterior));
        GetMiddleware().SetConfig(std::make_unique<TCfgMiddleware>());
        if (configuracaoAnterior.empty())
            unsetenv(VariavelConfiguracaoFiscora);
        else
            setenv(VariavelConfiguracaoFiscora, configuracaoAnterior.c_str(), 1);
        // Neither the plain log with its trace lines, nor the saved messages, nor a stored error hold a secret.
        std::vector<std::string> textos{LogAplicacao(),
                                        Texto("SELECT string_agg(fisred_erro, '|') FROM fiscoreducaoz")};
        // The folder exists only if a message was saved, and iterating over a missing folder would
        // throw.
        if (std::filesystem::exists(salvos.Path() + "mensagens"))
            for (const auto& f : std::filesystem::recursive_directory_iterator(salvos.Path() + "mensagens"))
                if (f.is_regular_file())
                    textos.push_back(ReadFileBytes(f.path().string()));
        for (const std::string& t : textos) {
            EXPECT_EQ(t.find(kSenhaPfx), std::string::npos);
            EXPECT_EQ(t.find(kSenhaProxy), std::string::npos);
        }
    }

    // Rewrites the whole settings file. A test may call it again after the service exists: the
    // next transmission works with the new address and CA file.
    void Configura(const std::string& pHost, const std::string& pCAFile) {
        std::ofstream(fiscora.Path(), std::ios::trunc)
            << "[BlocoX]\nHostHomologacao=" << pHost << "\nHostProducao=https://producao.exemplo\nCAFile=" << pCAFile
            << "\n";
    }

    // A service with a store connection of its own, which it commits record by record.
    std::unique_ptr<TServicoBlocoX> NovoServico() {
        // The service receives a pointer to guardaLocal, so these fields are filled before it is
        // built.
        guardaLocal.host = db.Host() + ":" + db.Port();
        guardaLocal.database = db.Name();
        guardaLocal.usuario = db.User();
        auto s = std::make_unique<TServicoBlocoX>(nullptr, &guardaLocal, nullptr, nullptr);
        // The lambda reads agora at each call and does not copy it, so changing the field moves
        // the service's clock at once.
        s->SetRelogio([this] { return agora; });
        return s;
    }

    // The CRZ also serves as the day of March 2024, so it must lie between 1 and 31. Adding 10000
    // and cutting the first character pads it to four digits: 7 gives 10007 and then 0007.
    void IncluiRZ(int crz) {
        servico->InclusaoFiscoReducaoZ("001", "001", crz, 1, EncodeDate(2024, 3, crz),
                                       DocumentoRZ(std::to_string(10000 + crz).substr(1), "001"));
    }
    // pColuna is placed in the SELECT as it stands, so callers can pass a whole SQL expression as
    // well as a column name. The row is found by CRZ alone, which works while a test uses a single
    // branch and ECF. A NULL comes back as empty text.
    std::string Coluna(const std::string& pColuna, int crz) {
        return Texto("SELECT " + pColuna + " FROM fiscoreducaoz WHERE fisred_crz = " + std::to_string(crz));
    }

    TTempDirectory salvos{"blocox_salvos"};
    TTempFile fiscora{"fiscora", ".ini"};
    TestHttpServer servidor{TestHttpServer::Tls::Server, true};
    // Declared before servico, and so destroyed after it, because the service holds a pointer to
    // it.
    TIniGuardaLocal guardaLocal;
    TDateTime agora = EncodeDateTime(2024, 3, 16, 10, 0, 0, 0);
    std::unique_ptr<TIniMiddleware> iniAnterior;
    std::string configuracaoAnterior;
    std::unique_ptr<TServicoBlocoX> servico;
};

TEST_F(TransmissaoBlocoX, SignedReductionIsSentAndQueriedTenMinutesLater) {
    // A separate component signs the document with the store's certificate, because inclusion
    // takes a document that is already signed.
    TACBrBlocoX assinante;
    assinante.Configuracoes().Certificados.ArquivoPFX = TCertificadoLoja::Get().Pfx;
    assinante.Configuracoes().Certificados.Senha = kSenhaPfx;
    const std::string documento = DocumentoRZ("0012", "001", &assinante);
    servico->InclusaoFiscoReducaoZ("001", "001", 12, 1, EncodeDate(2024, 3, 15), documento);

    servidor.Then(Recebido("R-12"));
    // Starts at a value that no step here can produce, so the 1 below must have been written by
    // the call.
    int pendencias = 99;
    auto recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    // The record was sent but not yet processed, so it still counts as pending.
    EXPECT_EQ(pendencias, 1);
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->Numero, "R-12");
    ASSERT_NE(recibos->Items(0)->FiscoReducaoZ, nullptr);
    EXPECT_EQ(recibos->Items(0)->FiscoReducaoZ->ContadorReducaoZ, 12);
    EXPECT_EQ(recibos->Items(0)->ContadorReducaoZ, 12);

    auto pedidos = servidor.Requests();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Target, "/wsDfeSiv/BlocoX.asmx?op=TransmitirArquivo");
    // The document travels as a ZIP in Base64. It is unpacked with the external unzip program, so
    // the archive is tested by a reader other than the code that wrote it.
    const auto zip = DecodeBase64Bytes(Entre(pedidos[0].Body, "<pXmlCompactado>", "</pXmlCompactado>"));
    ASSERT_TRUE(zip);
    TTempDirectory pasta;
    WriteFileBytes(pasta.Path() + "enviado.zip", *zip);
    const auto lista = RunProgram({"unzip", "-l", pasta.Path() + "enviado.zip"});
    ASSERT_EQ(lista.ExitCode, 0) << lista.Output;
    EXPECT_NE(lista.Output.find("TransmitirArquivo.xml"), std::string::npos) << lista.Output;
    EXPECT_NE(lista.Output.find("1 file"), std::string::npos) << lista.Output;
    // The unpacked file must equal the included document, since a change to the signed content
    // would break its signature.
    Roda({"unzip", "-q", pasta.Path() + "enviado.zip", "-d", pasta.Path() + "x"});
    EXPECT_EQ(ReadFileBytes(pasta.Path() + "x/TransmitirArquivo.xml"), documento); // byte for byte, UTF-8 kept

    EXPECT_EQ(Coluna("fisred_recibo", 12), "R-12");
    EXPECT_EQ(Coluna("to_char(fisred_datenv, 'DD/MM/YYYY HH24:MI:SS')", 12), "16/03/2024 10:00:00");
    EXPECT_EQ(Coluna("fisred_codprc", 12), "0");

    // Inside the 600 seconds nothing is asked; after them the processing is.
    agora = EncodeDateTime(2024, 3, 16, 10, 5, 0, 0);
    recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    EXPECT_EQ(recibos->Count(), 0);
    EXPECT_EQ(pendencias, 1);
    EXPECT_EQ(servidor.Requests().size(), 1u);

    // 10:11 is 660 seconds after the sending, so the same call now queries the receipt and does
    // not send the document again.
    agora = EncodeDateTime(2024, 3, 16, 10, 11, 0, 0);
    servidor.Then(Processado("R-12"));
    recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    EXPECT_EQ(pendencias, 0);
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->CodigoProcessamento,
              TEnumCodigoProcessamentoBlocoX::TEnumCodigoProcessamentoBlocoX_Sucesso);
    pedidos = servidor.Requests();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].Target, "/wsDfeSiv/BlocoX.asmx?op=ConsultarProcessamentoArquivo");
    const std::string consulta = Entre(pedidos[1].Body, "<pXml><![CDATA[", "]]></pXml>");
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // query begins with the given text.
    EXPECT_EQ(consulta.rfind("<Manutencao Versao=\"1.0\"><Mensagem><Recibo>R-12</Recibo></Mensagem>", 0), 0u)
        << pedidos[1].Body;
    TTempFile assinado("consulta", ".xml");
    WriteFileBytes(assinado.Path(), consulta);
    // The query is signed too. xmlsec1 checks that signature and follows the signer's certificate
    // to the test CA, independently of the code that signed it.
    const auto verifica =
        RunProgram({"xmlsec1", "--verify", "--trusted-pem", TestCertificates::Get().CaCert, assinado.Path()});
    EXPECT_EQ(verifica.ExitCode, 0) << verifica.Output;

    // Processed: no longer pending, and no request on the next call.
    EXPECT_EQ(Coluna("fisred_codprc", 12), "1");
    EXPECT_EQ(servico->MensagemPendenciasFiscoReducaoZ("001", "001", pendencias), "");
    EXPECT_EQ(pendencias, 0);
    // No answer is queued for this call; the request count staying at 2 shows that a processed
    // record is left alone.
    servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    EXPECT_EQ(servidor.Requests().size(), 2u);
    auto ultima = servico->UltimaTransmissaoFiscoReducaoZ("001", "001");
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->Recibo()->Numero, "R-12");

    const std::string log = LogAplicacao();
    EXPECT_NE(log.find("TServicoBlocoX.WS_TransmitirArquivo - RetornoWS:"), std::string::npos);
    EXPECT_NE(log.find("TServicoBlocoX.WS_ConsultarProcessamentoArquivo - RetornoWS:"), std::string::npos);
    EXPECT_NE(log.find("oReciboBlocoX.CodigoProcessamento - Sucesso"), std::string::npos);
}

// The answers are used in the order queued: the first record gets a receipt, the second an HTTP
// 500, and the third is never sent.
TEST_F(TransmissaoBlocoX, FailedRecordEndsTheLoopAndKeepsItsError) {
    IncluiRZ(1);
    IncluiRZ(2);
    IncluiRZ(3);
    servidor.Then(Recebido("R-1"));
    servidor.Then({500, {}, "falha interna", false, 50});
    int pendencias = 0;
    auto recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->Numero, "R-1");
    // Three are pending: the first waits for processing, the second failed and the third was not
    // tried.
    EXPECT_EQ(pendencias, 3);
    EXPECT_EQ(servidor.Requests().size(), 2u);
    EXPECT_EQ(Coluna("fisred_recibo", 1), "R-1");
    EXPECT_EQ(Coluna("fisred_recibo", 2), "");
    EXPECT_NE(Coluna("fisred_erro", 2), "");
    // Without a sending date or receipt the record counts as unsent, so the next call sends it
    // again and does not query it.
    EXPECT_EQ(Coluna("fisred_datenv", 2), "");
    // Both columns must be NULL, each shown as a dash: the loop ended before touching the third
    // record.
    EXPECT_EQ(Coluna("COALESCE(fisred_erro, '-') || COALESCE(fisred_recibo, '-')", 3), "--");
    EXPECT_NE(LogAplicacao().find("TServicoBlocoX.TransmissaoFiscoReducaoZ - TransmitirArquivo - " +
                                  Coluna("fisred_erro", 2)),
              std::string::npos);

    // An update that the store refuses ends the loop with the store's message; the state's receipt still
    // comes back, and the record stays as it was.
    Exec("CREATE FUNCTION recusa_atualizacao() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.fisred_crz = 2 THEN RAISE EXCEPTION 'gatilho de teste: atualização recusada'; END IF; "
         "RETURN NEW; END $$");
    // The trigger acts on updates alone and refuses only CRZ 2, so the other records can still be
    // written.
    Exec("CREATE TRIGGER recusa BEFORE UPDATE ON fiscoreducaoz FOR EACH ROW EXECUTE FUNCTION recusa_atualizacao()");
    agora = EncodeDateTime(2024, 3, 16, 10, 1, 0, 0); // record 1 still inside its wait
    servidor.Then(Recebido("R-2"));
    recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    // The receipt is returned although it could not be stored, so the caller has the number that
    // the table lacks.
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->Numero, "R-2");
    EXPECT_EQ(servidor.Requests().size(), 3u) << "the third record waits";
    EXPECT_EQ(Coluna("fisred_recibo", 2), "");
    EXPECT_NE(LogAplicacao().find("gatilho de teste: atualização recusada"), std::string::npos);
}

// A refusal by the state is not a failure of the call: the loop goes on to the next record, the
// refused one stays pending with the state's text, and only accepted receipts are returned.
TEST_F(TransmissaoBlocoX, RefusedAnswersStayPendingWithTheStatesMessage) {
    IncluiRZ(1);
    IncluiRZ(2);
    servidor.Then(Recebido("R-1"));
    // Refused at once, yet with a receipt: kept, with its sending date, and not returned.
    servidor.Then({200,
                   {},
                   Envelope("TransmitirArquivo", "<Resposta><Recibo>R-2</Recibo><SituacaoProcessamentoCodigo>2"
                                                 "</SituacaoProcessamentoCodigo><SituacaoProcessamentoDescricao>"
                                                 "Assinatura inválida</SituacaoProcessamentoDescricao>"
                                                 "<Mensagem>Recusado</Mensagem></Resposta>")});
    int pendencias = 0;
    auto recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->Numero, "R-1");
    // The stored error is the message, a line break and then the description of the processing
    // code.
    EXPECT_EQ(Coluna("fisred_recibo || '/' || fisred_codprc || '/' || fisred_erro", 2),
              "R-2/2/Recusado\r\nAssinatura inválida");
    EXPECT_NE(Coluna("fisred_datenv", 2), "");

    // The processing query of the first answers an error: it stays pending with the state's text.
    agora = EncodeDateTime(2024, 3, 16, 10, 20, 0, 0);
    servidor.Then({200,
                   {},
                   Envelope("ConsultarProcessamentoArquivo",
                            "<RespostaManutencao><SituacaoOperacaoCodigo>0</SituacaoOperacaoCodigo><Recibo>R-1"
                            "</Recibo><SituacaoProcessamentoCodigo>2</SituacaoProcessamentoCodigo>"
                            "<SituacaoProcessamentoDescricao>Rejeitado</SituacaoProcessamentoDescricao>"
                            "</RespostaManutencao>")});
    servidor.Then(Processado("R-2"));
    recibos = servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->Numero, "R-2");
    EXPECT_EQ(pendencias, 1);
    // This answer has no message element, so the stored error begins with the line break that
    // would have followed it.
    EXPECT_EQ(Coluna("fisred_codprc || '/' || fisred_erro", 1), "2/\r\nRejeitado");
    EXPECT_EQ(Coluna("fisred_codprc", 2), "1");
    // The warning call counts the pending records for itself and must agree with the transmission.
    servico->MensagemPendenciasFiscoReducaoZ("001", "001", pendencias);
    EXPECT_EQ(pendencias, 1);
}

// Three attempts on the same record, each failing for another reason. The error column holds the
// latest reason each time, and the record gets no receipt.
TEST_F(TransmissaoBlocoX, UnsafeOrUnknownAddressesAreRefused) {
    IncluiRZ(1);
    int pendencias = 0;
    // The same host and port as the running server, but with plain http, so it is the scheme alone
    // that causes the refusal.
    Configura("http://127.0.0.1:" + std::to_string(servidor.Port()), TestCertificates::Get().CaCert);
    EXPECT_EQ(servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias)->Count(), 0);
    EXPECT_NE(Coluna("fisred_erro", 1).find("só https é aceito"), std::string::npos) << Coluna("fisred_erro", 1);

    Configura(servidor.Url(""), ""); // the system's store does not know the test CA
    servico->TransmissaoFiscoReducaoZ("001", "001", kCNPJ, pendencias);
    EXPECT_NE(Coluna("fisred_erro", 1), "");
    // The address is https this time, so the error must be a different one from the scheme's.
    EXPECT_EQ(Coluna("fisred_erro", 1).find("só https"), std::string::npos);
    // Checked after both attempts: neither the http address nor the untrusted certificate let a
    // request through.
    EXPECT_TRUE(servidor.Requests().empty());

    // Without a CNPJ the branch's comes from the back office, which this service has not.
    servico->TransmissaoFiscoReducaoZ("001", "001", "", pendencias);
    EXPECT_EQ(Coluna("fisred_erro", 1), "CNPJ não encontrado!");
    EXPECT_EQ(Coluna("fisred_recibo", 1), "");
}

// A store that answers every write with tfNaoExiste.
class TFiscoReducaoZDAONaoExiste : public TFiscoReducaoZDAO {
public:
    using TFiscoReducaoZDAO::TFiscoReducaoZDAO;
    // Gives a status that is neither success nor error, and writes nothing. Only this method is
    // replaced, so reads still go to the real table.
    TRetorno GravaFiscoReducaoZ(TFiscoReducaoZGuarda*, TEnumTipoOperacaoDAO) override {
        return {tfNaoExiste, "Registro não encontrado para gravação."};
    }
};

class TServicoBlocoXNaoExiste : public TServicoBlocoX {
public:
    using TServicoBlocoX::TServicoBlocoX;

protected:
    // The service obtains its store through this method, so overriding it swaps the writing while
    // the checks of the inclusion stay the same.
    std::unique_ptr<TFiscoReducaoZDAO> FiscoReducaoZDAO() override {
        return std::make_unique<TFiscoReducaoZDAONaoExiste>(DBMiddleware()->TransacaoBancoDAO());
    }
};

TEST_F(TransmissaoBlocoX, InclusionChecksComeInOrder) {
    const auto rz = [&](int crz, const std::string& xml) {
        return Erro([&] { servico->InclusaoFiscoReducaoZ("001", "001", crz, 1, EncodeDate(2024, 3, 1), xml); });
    };
    const std::string semAssinatura =
        "<ReducaoZ><Mensagem><CRZ>0099</CRZ><CRO>009</CRO></Mensagem></ReducaoZ>"; // wrong counters too
    // The document lacks a signature and has wrong counters as well, so this message shows that
    // the signature is checked first.
    EXPECT_EQ(rz(12, semAssinatura), "XML sem assinatura.");
    EXPECT_EQ(rz(12, "<Estoque><Signature/></Estoque>"), "XML não reconhecido");
    // The XML must carry the CRZ with four digits and the CRO with three: 12 is refused where 0012
    // is accepted, and 1 where 001 is.
    EXPECT_EQ(rz(12, DocumentoRZ("12", "001")), "Contador de Redução Z do XML diferente do informado.");
    EXPECT_EQ(rz(12, DocumentoRZ("0012", "1")), "Contador de Reinicio de Operação do XML diferente do informado.");
    // With an empty table the first reduction may have any number, here 12. From then on the next
    // one must follow the last.
    EXPECT_EQ(rz(12, DocumentoRZ("0012", "001")), "(sem erro)");
    EXPECT_EQ(rz(13, DocumentoRZ("0013", "001")), "(sem erro)");
    EXPECT_EQ(rz(13, DocumentoRZ("0013", "001")), "Arquivo Fisco Redução Z já existe na base de dados.");
    // The last stored CRZ is 13, so only 14 would follow it and 15 leaves a gap.
    EXPECT_EQ(rz(15, DocumentoRZ("0015", "001")),
              "Arquivo Fisco Redução Z fora de sequência.\r\nÚltima Redução Z: Filial: 001 ECF: 001 CRZ: 13 CRO: 1");
    // A counter above four digits is written in full: the answer is about the sequence, not about
    // a difference between the XML and the argument.
    EXPECT_EQ(rz(12345, DocumentoRZ("12345", "001")), "Arquivo Fisco Redução Z fora de sequência.\r\nÚltima "
                                                      "Redução Z: Filial: 001 ECF: 001 CRZ: 13 CRO: 1");
    EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM fiscoreducaoz"), 2);
    EXPECT_NE(LogAplicacao().find("TServicoBlocoX.InclusaoFiscoReducaoZ - XML sem assinatura."), std::string::npos);

    const auto estoque = [&](TDateTime data) {
        return Erro([&] { servico->InclusaoFiscoEstoque("001", data, DocumentoEstoque()); });
    };
    EXPECT_EQ(estoque(EncodeDate(2024, 3, 31)), "(sem erro)");
    EXPECT_EQ(estoque(EncodeDate(2024, 3, 31)), "Arquivo Fisco Estoque já existe na base de dados.");
    // February comes before the last stored stock of 31 March, so it is refused even though it is
    // not stored yet.
    EXPECT_EQ(estoque(EncodeDate(2024, 2, 29)),
              "Arquivo Fisco Estoque fora de sequência.\r\nÚltimo Estoque: Filial: 001 Data Estoque: 31/03/2024");
    EXPECT_EQ(estoque(EncodeDate(2024, 4, 30)), "(sem erro)");
    EXPECT_EQ(Erro([&] { servico->InclusaoFiscoEstoque("001", EncodeDate(2024, 5, 31), "<Estoque/>"); }),
              "XML sem assinatura.");
    EXPECT_EQ(servico->UltimoRegistroFiscoEstoque("001")->DataEstoque.Val, EncodeDate(2024, 4, 30).Val);
    // Two stocks are stored but none was sent, so there is a last record and no last transmission.
    EXPECT_FALSE(servico->UltimaTransmissaoFiscoEstoque("001"));
    EXPECT_EQ(servico->UltimoRegistroFiscoReducaoZ("001", "001")->ContadorReducaoZ, 13);

    // A store that answers neither ok nor error: the document is not stored, so inclusion raises.
    TServicoBlocoXNaoExiste naoExiste(nullptr, &guardaLocal, nullptr, nullptr);
    EXPECT_EQ(Erro([&] {
                  naoExiste.InclusaoFiscoReducaoZ("001", "001", 14, 1, EncodeDate(2024, 3, 14),
                                                  DocumentoRZ("0014", "001"));
              }),
              "Registro não encontrado para gravação.");
    EXPECT_EQ(Inteiro("SELECT COUNT(*) FROM fiscoreducaoz"), 2);
}

TEST_F(TransmissaoBlocoX, PendingWarningsGrowWithTheirCount) {
    const std::string cabecaRZ = "HÁ {} ARQUIVOS COM INFORMAÇÕES DA REDUÇÃO Z DO PAF-ECF PENDENTES DE TRANSMISSÃO AO "
                                 "FISCO.\r\nO CONTRIBUINTE PODE TRANSMITIR OS ARQUIVOS PELO MENU FISCAL POR MEIO DO "
                                 "COMANDO \"TRANSMITIR ARQUIVO REDUÇÃO Z DDMMAAAA\".";
    // Replaces the two characters of the placeholder by the number. The text must contain them, or
    // replace throws for a position out of range.
    const auto comNumero = [](std::string s, int n) { return s.replace(s.find("{}"), 2, std::to_string(n)); };
    int pendencias = 99;
    EXPECT_EQ(servico->MensagemPendenciasFiscoReducaoZ("001", "001", pendencias), "");
    EXPECT_EQ(pendencias, 0);
    for (int crz = 1; crz <= 4; ++crz)
        IncluiRZ(crz);
    // Four pending reductions bring the plain warning, the fifth adds the advice to contact the
    // supplier, and with nine the text announces the block that comes at ten.
    EXPECT_EQ(servico->MensagemPendenciasFiscoReducaoZ("001", "001", pendencias), comNumero(cabecaRZ, 4));
    EXPECT_EQ(pendencias, 4);
    IncluiRZ(5);
    EXPECT_EQ(servico->MensagemPendenciasFiscoReducaoZ("001", "001", pendencias),
              comNumero(cabecaRZ, 5) + "\r\nVERIFIQUE COM O FORNECEDOR DO PROGRAMA A SOLUÇÃO DA PENDÊNCIA.");
    for (int crz = 6; crz <= 9; ++crz)
        IncluiRZ(crz);
    EXPECT_EQ(servico->MensagemPendenciasFiscoReducaoZ("001", "001", pendencias),
              comNumero(cabecaRZ, 9) +
                  "\r\nA PARTIR DA 10ª TRANSMISSÃO PENDENTE, O SEU PROGRAMA SERÁ BLOQUEADO E SOMENTE SERÁ LIBERADO "
                  "APÓS TODAS AS TRANSMISSÕES SEREM REALIZADAS. VERIFIQUE URGENTEMENTE COM O FORNECEDOR DO PROGRAMA A "
                  "SOLUÇÃO DA PENDÊNCIA.");
    EXPECT_EQ(pendencias, 9);

    // Stock has lower limits than the reductions: the advice starts at two pending months and the
    // announcement of the block at four, one before the fifth.
    const struct {
        int Meses;
        const char* Extra;
    } estoques[] = {
        {1, ""},
        {2, "\r\nVERIFIQUE COM O FORNECEDOR DO PROGRAMA A SOLUÇÃO DA PENDÊNCIA."},
        {3, "\r\nVERIFIQUE COM O FORNECEDOR DO PROGRAMA A SOLUÇÃO DA PENDÊNCIA."},
        {4, "\r\nA PARTIR DA 5ª TRANSMISSÃO PENDENTE, O SEU PROGRAMA SERÁ BLOQUEADO E SOMENTE SERÁ LIBERADO APÓS "
            "TODAS AS TRANSMISSÕES SEREM REALIZADAS. VERIFIQUE URGENTEMENTE COM O FORNECEDOR DO PROGRAMA A SOLUÇÃO DA "
            "PENDÊNCIA."},
    };
    for (const auto& e : estoques) {
        // Each turn adds the next month end (31 January, 29 February, 31 March, 30 April), so the
        // pending count equals the month. The rows must stay in this order, because inclusion
        // refuses a stock older than the last.
        servico->InclusaoFiscoEstoque("001", EndOfTheMonth(EncodeDate(2024, e.Meses, 1)), DocumentoEstoque());
        EXPECT_EQ(servico->MensagemPendenciasFiscoEstoque("001", pendencias),
                  "HÁ " + std::to_string(e.Meses) +
                      " ARQUIVOS COM INFORMAÇÕES DO ESTOQUE MENSAL DO ESTABELECIMENTO PENDENTES DE TRANSMISSÃO AO "
                      "FISCO.\r\nO CONTRIBUINTE PODE TRANSMITIR OS ARQUIVOS PELO MENU FISCAL POR MEIO DO COMANDO "
                      "\"TRANSMITIR ARQUIVO ESTOQUE MENSAL MMAAAA\"." +
                      e.Extra);
        EXPECT_EQ(pendencias, e.Meses);
    }

    // Stock goes the same road as the reductions.
    servidor.Then(Recebido("E-1"));
    // One answer is queued for four waiting stocks. Four requests and a single receipt show that
    // the loop goes on past answers that bring none. The count stays at 4 because the stock with
    // the receipt still awaits processing.
    auto recibos = servico->TransmissaoFiscoEstoque("001", kCNPJ, pendencias);
    ASSERT_EQ(recibos->Count(), 1);
    EXPECT_EQ(recibos->Items(0)->DataEstoque.Val, EncodeDate(2024, 1, 31).Val);
    EXPECT_EQ(pendencias, 4);
    EXPECT_EQ(servidor.Requests().size(), 4u) << "each waiting stock sent once";
    EXPECT_EQ(servico->UltimaTransmissaoFiscoEstoque("001")->DataEstoque.Val, EncodeDate(2024, 1, 31).Val);

    // A failing pending load is raised with its cause and logged.
    Exec("ALTER TABLE fiscoestoque ALTER COLUMN fisest_datinc TYPE text");
    const std::string erro = Erro([&] { servico->TransmissaoFiscoEstoque("001", kCNPJ, pendencias); });
    // Only the start is compared, because the database's own message follows it.
    EXPECT_EQ(erro.rfind("Não conseguiu verificar pendências de envio no Middleware.\r\n", 0), 0u) << erro;
    // The count is -1 when it could not be read, which a caller can tell apart from 0 for nothing
    // pending.
    EXPECT_EQ(pendencias, -1);
    EXPECT_NE(LogAplicacao().find("TServicoBlocoX.TransmissaoFiscoEstoque - Não conseguiu verificar"),
              std::string::npos);
}

} // namespace
