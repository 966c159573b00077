/*
 * Checks how TKorvelACBrHelper builds NFe components and signing objects from the loaded
 * configuration, a company's settings and the host's local settings, and how it validates state
 * registrations. The fixture moves the process into a temporary directory and fills the global
 * middleware, so the expected paths lie under that directory. A test then either writes
 * MiddlewareLocal.ini or hands a TIniMiddleware to the middleware, calls the helper and compares
 * the resulting configuration. The current directory and the middleware belong to the whole
 * process, so tests sharing a process must run one after another and the teardown has to put both
 * back.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/DFeSSL.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs the call and returns the message of the exception it throws, or an empty text when it
// returns normally. Comparing the result with an expected message therefore also fails when
// nothing was thrown. Exceptions not derived from std::exception pass through to the test
// framework.
template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each test runs in a fresh current directory with a loaded configuration; the host's local settings are
// absent unless the test gives them.
class NFeFabrica : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change below; once the process has moved, the former directory could no
        // longer be asked for.
        FAntes = std::filesystem::current_path();
        std::filesystem::current_path(FPasta.Path());
        auto cfg = std::make_unique<TCfgMiddleware>();
        cfg->Proxy->Host = "proxy.loja";
        cfg->Proxy->Porta = 3128;
        cfg->Proxy->Usuario = "proxyuser";
        cfg->Proxy->Senha = "proxypass";
        GetMiddleware().SetConfig(std::move(cfg));
        // Without host settings in the middleware the helper turns to MiddlewareLocal.ini in the
        // current directory, which is what lets a test control them by writing that file.
        GetMiddleware().SetIni(nullptr);
    }
    void TearDown() override {
        // FPasta is a member and so is destroyed after TearDown. Leaving first means the process
        // is no longer standing in the temporary folder at that point.
        std::filesystem::current_path(FAntes);
        GetMiddleware().SetConfig(nullptr);
        GetMiddleware().SetIni(nullptr);
    }
    // Callers append names directly, as in Pasta() + "Arquivos/", so the path has to end with a
    // separator.
    std::string Pasta() const { return FPasta.Path(); }
    std::string Local() const { return Pasta() + "MiddlewareLocal.ini"; }

    // Builds a new company on each call and gives it to the caller, so a test may alter its copy
    // freely. The two timeouts differ, which makes a mix-up between the document models visible.
    static std::unique_ptr<TCfgEmpresa> Empresa() {
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = "12345678000195";
        e->PathSalvar = " /var/nfe ";
        e->Certificado->Caminho = "/srv/loja/certificado.pfx";
        e->Certificado->Senha = "Senha-Pfx";
        e->Token = "CSC-123";
        e->IdToken = "000001";
        e->WebService->UF = "SC";
        e->WebService->Ambiente = 1;
        // These are seconds, while the component's TimeOut is expected in milliseconds: 40 becomes
        // 40000 and 7 becomes 7000.
        e->WebService->TimeOutNFe = 40;
        e->WebService->TimeOutNFCe = 7;
        return e;
    }

private:
    TTempDirectory FPasta{"acbr_nfe"};
    std::filesystem::path FAntes;
};

} // namespace

TEST_F(NFeFabrica, PadraoNFCe) {
    // No company is passed, so the state, environment and timeout below come from the helper's
    // defaults, and the certificate and CSC fields stay empty.
    const auto nfe = TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFCe);
    const TConfiguracoesNFe& c = nfe->Configuracoes();
    EXPECT_EQ(c.Geral.ModeloDF, TpcnModeloDF::moNFCe);
    EXPECT_EQ(c.WebServices.UF, "RS");
    EXPECT_EQ(c.WebServices.Ambiente, TDFeEnvironment::Production);
    EXPECT_EQ(c.WebServices.TimeOut, 3000);
    EXPECT_EQ(c.Certificados.ArquivoPFX, "");
    EXPECT_EQ(c.Certificados.Senha, "");
    EXPECT_EQ(c.Geral.CSC, "");
    EXPECT_EQ(c.Geral.IdCSC, "");
    EXPECT_EQ(c.RespTec.IdCSRT, 0);
    EXPECT_TRUE(c.Arquivos.Salvar && c.Arquivos.SalvarEvento);
    EXPECT_TRUE(c.Arquivos.SepararPorCNPJ && c.Arquivos.SepararPorModelo && c.Arquivos.SepararPorAno &&
                c.Arquivos.SepararPorMes && c.Arquivos.SepararPorDia && c.Arquivos.EmissaoPathNFe);
    // The save, NFe, event, Inu and download paths share one root, and the separation flags
    // checked above apply beneath it.
    EXPECT_EQ(c.Arquivos.PathSalvar, Pasta() + "Arquivos/");
    EXPECT_EQ(c.Arquivos.PathNFe, Pasta() + "Arquivos/");
    EXPECT_EQ(c.Arquivos.PathEvento, Pasta() + "Arquivos/");
    EXPECT_EQ(c.Arquivos.PathInu, Pasta() + "Arquivos/");
    EXPECT_EQ(c.Arquivos.DownloadDFe.PathDownload, Pasta() + "Arquivos/");
    EXPECT_EQ(c.Arquivos.PathSchemas, Pasta() + "Schemas/ve400/");
    EXPECT_TRUE(c.Arquivos.SalvarApenasNFeProcessadas);
    // the defaults of every component
    EXPECT_TRUE(c.Geral.ExibirErroSchema);
    EXPECT_EQ(c.Geral.FormatoAlerta, "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    EXPECT_TRUE(c.Geral.RetirarAcentos);
    EXPECT_FALSE(c.Geral.ValidarDigest);
    EXPECT_FALSE(c.Geral.RetirarEspacos);
    EXPECT_EQ(c.Geral.VersaoDF, TpcnVersaoDF::ve400);
    EXPECT_EQ(c.Geral.VersaoQRCode, TpcnVersaoQrCode::veqr200);
    EXPECT_EQ(c.Geral.ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtNunca);
    EXPECT_EQ(c.WebServices.AguardarConsultaRet, 2000);
    EXPECT_EQ(c.WebServices.IntervaloTentativas, 100);
    EXPECT_EQ(c.WebServices.Tentativas, 5);
    EXPECT_TRUE(c.WebServices.AjustaAguardaConsultaRet);
    EXPECT_EQ(c.WebServices.ProxyHost, "proxy.loja");
    // The configuration holds the port as a number and the component as text, so 3128 must arrive
    // as "3128".
    EXPECT_EQ(c.WebServices.ProxyPort, "3128");
    EXPECT_EQ(c.WebServices.SSLType, TSSLType::LT_all);
    // the file's defaults of the kinds it names, kept as read
    EXPECT_EQ(c.Geral.SSLLib, TSSLLib::libWinCrypt);
    EXPECT_EQ(c.Geral.SSLCryptLib, TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(c.Geral.SSLHttpLib, TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(c.Geral.SSLXmlSignLib, TSSLXmlSignLib::xsMsXml);
    // the folder tree
    for (const char* sub : {"Arquivos", "Boleto/Remessa", "Boleto/Retorno", "Logs", "images/LogoBoleto/Colorido",
                            "images/LogoBoleto/PretoBranco", "Report/DAV"})
        EXPECT_TRUE(DirectoryExists(Pasta() + sub)) << sub;
    EXPECT_TRUE(DirectoryExists(TKorvelACBrHelper::GetDirBoletoPDF()));
}

// Covers the life of the local file: the first creation writes it, a second leaves it untouched,
// and one edited by hand is honoured.
TEST_F(NFeFabrica, ArquivoLocalCriadoPeloPrimeiroLeitorSo) {
    TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFe);
    // Stops the test here if the file is missing, since the steps below read its contents.
    ASSERT_TRUE(FileExists(Local()));
    const std::string primeiro = ReadFileBytes(Local());
    // Just ssltype is stored in a new file. The other keys stay out of it, so their defaults keep
    // coming from the code. The comparison is byte for byte and includes the CRLF line ends.
    EXPECT_EQ(primeiro, "[Sefaz]\r\nssltype=0\r\n");
    TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFe);
    EXPECT_EQ(ReadFileBytes(Local()), primeiro);

    // An existing file is read, its missing keys giving their defaults.
    WriteFileBytes(Local(), "[Sefaz]\r\nssltype=5\r\nversao_qrcode=1\r\ncampos_fat_obrigatorios=0\r\nssllib=1\r\n"
                            "sslxmlsignlib=9\r\n");
    // Numbers in the file select enumeration values: ssltype=5 gives LT_TLSv1_2 and ssllib=1 gives
    // libOpenSSL. The key sslcryptlib is absent, so cryWinCrypt remains, the same value a newly
    // written file leads to.
    const auto nfe = TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFe);
    const TConfiguracoesNFe& c = nfe->Configuracoes();
    EXPECT_EQ(c.WebServices.SSLType, TSSLType::LT_TLSv1_2);
    EXPECT_EQ(c.Geral.VersaoQRCode, TpcnVersaoQrCode::veqr100);
    EXPECT_FALSE(c.Geral.CamposFatObrigatorios);
    EXPECT_EQ(c.Geral.SSLLib, TSSLLib::libOpenSSL);
    EXPECT_EQ(c.Geral.SSLXmlSignLib, TSSLXmlSignLib::xsMsXml); // out of range: the default
    EXPECT_EQ(c.Geral.SSLCryptLib, TSSLCryptLib::cryWinCrypt);
}

// Two dates are tested with different effects. A reached vicmssubstituto date forces the tag and
// also selects the NT schema folder, provided that folder exists. A reached csrt date selects the
// folder but leaves the tag at fgtNunca. Today counts as reached, tomorrow does not, and a text
// that is no date behaves as if no date had been given.
TEST_F(NFeFabrica, DatasDaNT2018_005) {
    // Dates are taken relative to the day of the run, so the cases do not expire. DateToStr writes
    // them in the form the helper has to parse.
    const std::string ontem = DateToStr(Date() - 1);
    const std::string amanha = DateToStr(Date() + 1);
    const struct {
        // One "key=value" line, placed under [Sefaz] for the case.
        std::string Chaves;
        bool CriaPastaNT;
        TForcarGeracaoTag Tag;
        const char* Schemas;
    } casos[] = {
        {"nt_2018_005_vicmssubstituto=" + ontem, false, TForcarGeracaoTag::fgtSempre, "Schemas/ve400/"},
        {"nt_2018_005_vicmssubstituto=" + ontem, true, TForcarGeracaoTag::fgtSempre, "Schemas/ve400_nt_2018_005/"},
        {"nt_2018_005_vicmssubstituto=" + DateToStr(Date()), true, TForcarGeracaoTag::fgtSempre,
         "Schemas/ve400_nt_2018_005/"},
        {"nt_2018_005_vicmssubstituto=" + amanha, true, TForcarGeracaoTag::fgtNunca, "Schemas/ve400/"},
        {"nt_2018_005_csrt=" + ontem, true, TForcarGeracaoTag::fgtNunca, "Schemas/ve400_nt_2018_005/"},
        {"nt_2018_005_csrt=data", true, TForcarGeracaoTag::fgtNunca, "Schemas/ve400/"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Chaves + (c.CriaPastaNT ? " com pasta" : ""));
        // Removes a folder left by an earlier case, so that CriaPastaNT alone decides whether the
        // NT folder exists. Otherwise a case expecting ve400 for lack of the folder could find
        // one.
        std::filesystem::remove_all(Pasta() + "Schemas");
        if (c.CriaPastaNT)
            ForceDirectories(Pasta() + "Schemas/ve400_nt_2018_005");
        // Rewriting the file between cases works because a creation reads it again while the
        // middleware holds no host settings.
        WriteFileBytes(Local(), "[Sefaz]\r\n" + c.Chaves + "\r\n");
        const auto nfe = TKorvelACBrHelper::CreateTACBrNFePadrao(TEnumModeloDocumento::mdNFe);
        EXPECT_EQ(nfe->Configuracoes().Geral.ForcarGerarTagRejeicao938, c.Tag);
        // Example: yesterday's vicmssubstituto date with no NT folder still gives fgtSempre but
        // stays on Schemas/ve400/; with the folder present, the same date gives
        // Schemas/ve400_nt_2018_005/.
        EXPECT_EQ(nfe->Configuracoes().Arquivos.PathSchemas, Pasta() + c.Schemas);
    }
}

// Adds the folders one at a time to show which must exist. The second argument asks for the NT
// variant. The plain ve400 and ve310 folders are never created here, so the fallback path is
// returned without requiring that it exist.
TEST_F(NFeFabrica, PastaDosSchemas) {
    using H = TKorvelACBrHelper;
    const auto homologacao = TDFeEnvironment::Homologation;
    EXPECT_EQ(H::PathSchemasTACBrNFeVersaoDF(homologacao, true, TpcnVersaoDF::ve400), Pasta() + "Schemas/ve400/");
    // With just the _homologacao folder present the answer is still ve400: that folder counts when
    // the plain NT folder exists too.
    ForceDirectories(Pasta() + "Schemas/ve400_nt_2018_005_homologacao");
    EXPECT_EQ(H::PathSchemasTACBrNFeVersaoDF(homologacao, true, TpcnVersaoDF::ve400), Pasta() + "Schemas/ve400/");
    ForceDirectories(Pasta() + "Schemas/ve400_nt_2018_005");
    EXPECT_EQ(H::PathSchemasTACBrNFeVersaoDF(homologacao, true, TpcnVersaoDF::ve400),
              Pasta() + "Schemas/ve400_nt_2018_005_homologacao/");
    // Both NT folders exist by now, yet production takes the one without the suffix.
    EXPECT_EQ(H::PathSchemasTACBrNFeVersaoDF(TDFeEnvironment::Production, true, TpcnVersaoDF::ve400),
              Pasta() + "Schemas/ve400_nt_2018_005/");
    EXPECT_EQ(H::PathSchemasTACBrNFeVersaoDF(homologacao, false, TpcnVersaoDF::ve310), Pasta() + "Schemas/ve310/");
}

// The host supplies its settings through the middleware here, and they take the place of
// MiddlewareLocal.ini. The same company is then configured for four document models.
TEST_F(NFeFabrica, ConfiguracaoDaEmpresa) {
    auto local = std::make_unique<TIniMiddleware>();
    local->SalvarArquivosEnvioResposta = true;
    local->SalvarApenasNFeProcessadas = false;
    local->TimeOutPorThread = false;
    local->SSLType = TSSLType::LT_TLSv1_2;
    // Ownership passes to the middleware, so local must not be used after this line.
    GetMiddleware().SetIni(std::move(local));
    const auto empresa = Empresa();
    const struct {
        TEnumModeloDocumento Modelo;
        // Milliseconds. NFe and NFCe take the company's own timeouts; the other two models get
        // 5000, which is neither of them, and are configured as moNFCe.
        int TimeOut;
        TpcnModeloDF ModeloDF;
    } casos[] = {
        {TEnumModeloDocumento::mdNFe, 40000, TpcnModeloDF::moNFe},
        {TEnumModeloDocumento::mdNFCe, 7000, TpcnModeloDF::moNFCe},
        {TEnumModeloDocumento::mdCFeSAT, 5000, TpcnModeloDF::moNFCe},
        {TEnumModeloDocumento::mdCupomFiscal, 5000, TpcnModeloDF::moNFCe},
    };
    for (const auto& caso : casos) {
        const auto nfe = TKorvelACBrHelper::CreateTACBrNFeCfgEmpresa(caso.Modelo, empresa.get(), 7, "CSRT-X");
        const TConfiguracoesNFe& c = nfe->Configuracoes();
        EXPECT_EQ(c.WebServices.TimeOut, caso.TimeOut);
        EXPECT_EQ(c.Geral.ModeloDF, caso.ModeloDF);
        EXPECT_EQ(c.WebServices.UF, "SC");
        EXPECT_EQ(c.WebServices.Ambiente, TDFeEnvironment::Homologation);
        EXPECT_EQ(c.Certificados.ArquivoPFX, "/srv/loja/certificado.pfx");
        EXPECT_EQ(c.Certificados.Senha, "Senha-Pfx");
        EXPECT_EQ(c.Geral.CSC, "CSC-123");
        EXPECT_EQ(c.Geral.IdCSC, "000001");
        EXPECT_EQ(c.RespTec.IdCSRT, 7);
        EXPECT_EQ(c.RespTec.CSRT, "CSRT-X");
        // One host setting, SalvarArquivosEnvioResposta, switches on both this flag and the one of
        // the web services.
        EXPECT_TRUE(c.Geral.Salvar);
        EXPECT_TRUE(c.WebServices.Salvar);
        EXPECT_FALSE(c.WebServices.TimeOutPorThread);
        EXPECT_FALSE(c.Arquivos.SalvarApenasNFeProcessadas);
        EXPECT_EQ(c.WebServices.SSLType, TSSLType::LT_TLSv1_2);
        // The company's value is " /var/nfe ": the blanks are trimmed and a final separator is
        // added.
        EXPECT_EQ(c.Arquivos.PathSalvar, "/var/nfe/");
        EXPECT_EQ(c.Arquivos.PathNFe, "/var/nfe/");
    }
    EXPECT_FALSE(FileExists(Local())); // the host's settings: no file read or written
}

// Checks the messages and also the order of the checks, by making one input wrong at a time and
// then looking for folders that a refused creation must not leave behind.
TEST_F(NFeFabrica, Erros) {
    auto empresa = Empresa();
    TACBrNFe nfe;
    using H = TKorvelACBrHelper;
    EXPECT_EQ(Erro([&] { H::CreateTACBrNFeCfgEmpresa(TEnumModeloDocumento::mdNFe, nullptr, 0, ""); }),
              "Configurações da empresa não definidas!");
    EXPECT_EQ(Erro([&] { H::ConfiguracaoTACBrNFeCfgEmpresa(&nfe, TEnumModeloDocumento::mdNFe, nullptr, 0, ""); }),
              "Configurações da empresa não definidas!");
    EXPECT_EQ(
        Erro([&] { H::ConfiguracaoTACBrNFeCfgEmpresa(nullptr, TEnumModeloDocumento::mdNFe, empresa.get(), 0, ""); }),
        "ACBrNFe não informado!");

    // The environment is a plain number in the company's settings, so a value outside the known
    // ones can reach the helper. 1 is taken as homologation and 2 is refused.
    empresa->WebService->Ambiente = 2;
    EXPECT_EQ(Erro([&] { H::ConfiguracaoTACBrNFeCfgEmpresa(&nfe, TEnumModeloDocumento::mdNFe, empresa.get(), 0, ""); }),
              "Opção inválida para TEnumAmbienteSEFAZ.");
    // the creation refuses it before any folder exists
    EXPECT_EQ(Erro([&] { H::CreateTACBrNFeCfgEmpresa(TEnumModeloDocumento::mdNFe, empresa.get(), 0, ""); }),
              "Opção inválida para TEnumAmbienteSEFAZ.");
    EXPECT_FALSE(DirectoryExists(Pasta() + "Arquivos"));

    // Returns to an accepted environment, so that the message seen next comes from the missing
    // configuration and not from the check above.
    empresa->WebService->Ambiente = 0;
    GetMiddleware().SetConfig(nullptr);
    EXPECT_EQ(Erro([&] { H::CreateTACBrNFeCfgEmpresa(TEnumModeloDocumento::mdNFe, empresa.get(), 0, ""); }),
              "Configurações ainda não foram carregadas.");
    EXPECT_FALSE(DirectoryExists(Pasta() + "Arquivos"));
    EXPECT_EQ(Erro([&] { H::ConfiguracaoTACBrNFeCfgEmpresa(&nfe, TEnumModeloDocumento::mdNFe, empresa.get(), 0, ""); }),
              "Configurações ainda não foram carregadas.");
    EXPECT_EQ(Erro([&] { H::DFeSSLNew(empresa.get()); }), "Configurações ainda não foram carregadas.");
    // The configuration is still unloaded at this point, so this message also shows that a null
    // object is reported before the configuration is asked for.
    EXPECT_EQ(Erro([&] { H::ConfiguracaoDFeSSL(nullptr, empresa.get()); }), "DFeSSL não informado!");
}

// Certificate path and password are UTF-8 in the settings and pass through Windows-1252. A
// character with a code there survives the round trip; one without becomes a single question mark,
// not one for each of its UTF-8 bytes.
TEST_F(NFeFabrica, CertificadoPassaPelaPaginaDeCodigo) {
    auto empresa = Empresa();
    empresa->Certificado->Caminho = "/certs/ação€.pfx";
    empresa->Certificado->Senha = "sẽnha";
    TACBrNFe nfe;
    TKorvelACBrHelper::ConfiguracaoTACBrNFeCfgEmpresa(&nfe, TEnumModeloDocumento::mdNFe, empresa.get(), 0, "");
    EXPECT_EQ(nfe.Configuracoes().Certificados.ArquivoPFX, "/certs/ação€.pfx"); // all of it in 1252
    EXPECT_EQ(nfe.Configuracoes().Certificados.Senha, "s?nha");                 // ẽ has no 1252 code
}

// The signing object takes its library choices from the local file, the certificate from the
// company and the proxy from the loaded configuration.
TEST_F(NFeFabrica, ObjetoDeAssinatura) {
    WriteFileBytes(Local(), "[Sefaz]\r\nssltype=0\r\nsslcryptlib=1\r\nsslhttplib=3\r\nsslxmlsignlib=4\r\n");
    const auto empresa = Empresa();
    const auto ssl = TKorvelACBrHelper::DFeSSLNew(empresa.get());
    EXPECT_EQ(ssl->SSLType, TSSLType::LT_all);
    EXPECT_EQ(ssl->SSLCryptLib, TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(ssl->SSLHttpLib, TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(ssl->SSLXmlSignLib, TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(ssl->ArquivoPFX, "/srv/loja/certificado.pfx");
    EXPECT_EQ(ssl->Senha, "Senha-Pfx");
    EXPECT_EQ(ssl->ProxyHost, "proxy.loja");
    EXPECT_EQ(ssl->ProxyPort, "3128");
    EXPECT_EQ(ssl->ProxyUser, "proxyuser");
    EXPECT_EQ(ssl->ProxyPass, "proxypass");
    // whatever ssltype says, the connections ask for TLS 1.2 at least
    EXPECT_EQ(ssl->HttpOptions().MinTlsVersion, TTlsVersion::Tls1_2);

    // A null company is no error here, unlike for the NFe component. It clears the certificate
    // fields, so an object used again does not keep the previous company's certificate.
    TKorvelACBrHelper::ConfiguracaoDFeSSL(ssl.get(), nullptr);
    EXPECT_EQ(ssl->ArquivoPFX, "");
    EXPECT_EQ(ssl->Senha, "");
}

// Punctuation is dropped before the check digits are tested. Worked case for RJ: the digits
// 9999999 with weights 2, 7, 6, 5, 4, 3, 2 sum to 261; 261 mod 11 is 8 and 11 - 8 is 3, so
// 99.999.99-3 is valid and an ending of 4 is not.
TEST_F(NFeFabrica, InscricaoEstadual) {
    const struct {
        const char* IE;
        const char* UF;
        TEnumRetorno Tipo;
        // On success this is the cleaned number, with "isento" raised to upper case and blanks
        // reduced to an empty text. On failure it is the reason: a number of the wrong length
        // gives a different message from a wrong check digit.
        const char* Mensagem;
    } casos[] = {
        {"224/3658792", "RS", tfOk, "2243658792"},
        {"2243658793", "RS", tfErro, "Inscrição inválida."},
        {"99.999.99-3", "RJ", tfOk, "99999993"},
        {"99.999.99-4", "RJ", tfErro, "Inscrição inválida."},
        {"110.042.490.114", "SP", tfOk, "110042490114"},
        {"251.040.852", "SC", tfOk, "251040852"},
        {"9999999", "RJ", tfErro, "Parâmetros inválidos."},
        {"isento", "MG", tfOk, "ISENTO"},
        {"", "SP", tfOk, ""},
        {"  ", "RS", tfOk, ""},
    };
    for (const auto& c : casos) {
        const TRetorno r = TKorvelACBrHelper::ValidarInscEst(c.IE, c.UF);
        EXPECT_EQ(r.Tipo, c.Tipo) << c.IE;
        EXPECT_EQ(r.Mensagem, c.Mensagem) << c.IE;
    }
}
