/*
 * Checks how the PAF-ECF helper picks default values, in which order it refuses blank ones and
 * what a company's settings become in the component. The helper depends on state of the whole
 * process: the environment variable that names the settings file, the middleware's configuration
 * and ini, and the current folder. Tests therefore set up what they need before the call and put
 * back the variable or folder they changed. Expected errors are compared as full messages, which
 * fixes both the wording and the order of the checks.
 */
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/components/KVUKorvelACBrUtilPAF.h"
#include "fiscal/paf/registers/ACBrPAF.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The folder of the sources is a macro set by the build, so the file is found whatever the current
// folder is.
const std::string Configuracao = std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/components/tests/data/fiscora.ini";

// Gives an empty text when nothing is thrown, which lets the table below use "" as the expected
// error of a successful case.
template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Filled by position in the table below, so the order of the fields matters: a swap of two texts
// would still compile.
struct TArgs {
    const char* Cnpj;
    const char* Nome;
    const char* Credenciamento;
    const char* NomeFiscora;
    const char* Versao;
    bool ValidaDesenvolvedor;
    bool ValidaFiscora;
};

// Reorders the fields into the helper's long argument list. IE and IM are fixed texts because the
// helper ignores them for this component.
std::unique_ptr<TACBrBlocoX> Cria(const TArgs& a, const TCfgEmpresa* pEmpresa = nullptr) {
    return TKorvelACBrHelperPAF::ACBrBlocoXNew(a.Cnpj, "IE", "IM", a.Nome, a.NomeFiscora, a.Versao, a.Credenciamento,
                                               a.ValidaDesenvolvedor, a.ValidaFiscora, pEmpresa);
}

} // namespace

TEST(KorvelACBrHelperBlocoX, DesenvolvedorPadraoEVerificacoesNaOrdem) {
    // The suffix gives a path where no file is expected, so the settings cannot be read and blank
    // values get no default.
    const std::string semConfiguracao = Configuracao + ".nao-existe";
    const char* const msgCnpj = "CNPJ da empresa desenvolvedora do PAF-ECF não informado.";
    const char* const msgNome = "Nome Empresarial (Razão Social) da empresa desenvolvedora do PAF-ECF não informado.";
    const char* const msgCred =
        "Número do credenciamento do PAF-ECF na unidade federativa que autorizou seu uso não informado.";
    // Each row after the successful ones moves the first blank value one check further. With both
    // developer values blank only the CNPJ is reported, with the CNPJ given it is the name, and
    // with all program values blank it is the accreditation. Rows with a flag off show that the
    // same blanks then pass. A single space and an empty text both count as blank.
    const struct {
        const std::string* Arquivo;
        TArgs Args;
        const char* Erro;
        const char* Cnpj;
        const char* Nome;
    } casos[] = {
        {&Configuracao,
         {" ", "", "CRED1", "Fiscora", "2.5", true, true},
         "",
         "11222333000181",
         "Casa de Software Exemplo Ltda"},
        {&semConfiguracao,
         {"99888777000166", "Dev Ltda", "CRED1", "Fiscora", "2.5", true, true},
         "",
         "99888777000166",
         "Dev Ltda"},
        {&semConfiguracao, {" ", "", "CRED1", "Fiscora", "2.5", true, true}, msgCnpj, "", ""},
        {&semConfiguracao, {"99888777000166", " ", "CRED1", "Fiscora", "2.5", true, true}, msgNome, "", ""},
        {&semConfiguracao, {"", "", "CRED1", "Fiscora", "2.5", false, true}, "", "", ""},
        {&Configuracao, {"", "", "", "", "", true, true}, msgCred, "", ""},
        {&Configuracao, {"", "", "CRED1", " ", "", true, true}, "Nome comercial do PAF-ECF não informado.", "", ""},
        {&Configuracao, {"", "", "CRED1", "Fiscora", "", true, true}, "Versão do PAF-ECF não informado.", "", ""},
        {&Configuracao, {"", "", "", "", "", true, false}, "", "11222333000181", "Casa de Software Exemplo Ltda"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.Args.Cnpj) + "|" + c.Args.Nome + "|" + c.Args.Credenciamento + "|" + c.Erro);
        ::setenv(VariavelConfiguracaoFiscora, c.Arquivo->c_str(), 1);
        // Declared outside the lambda so that the component outlives the call and can be examined
        // below.
        std::unique_ptr<TACBrBlocoX> b;
        EXPECT_EQ(Erro([&] { b = Cria(c.Args); }), c.Erro);
        // A row that expects an error has no component to look at, so the loop goes on to the next
        // one.
        if (*c.Erro)
            continue;
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Configuracoes().VersaoER, TVersaoER::erv0206);
        EXPECT_EQ(b->PafEcf().CnpjDesenvolvedor, c.Cnpj);
        EXPECT_EQ(b->PafEcf().NomeEmpresarialDesenvolvedor, c.Nome);
        EXPECT_EQ(b->PafEcf().NumeroCredenciamento, c.Args.Credenciamento);
        EXPECT_EQ(b->PafEcf().NomeComercial, c.Args.NomeFiscora);
        EXPECT_EQ(b->PafEcf().Versao, c.Args.Versao);
        // Without a company the platform defaults stay: no certificate, nothing saved.
        EXPECT_EQ(b->Configuracoes().Certificados.ArquivoPFX, "");
        EXPECT_FALSE(b->Configuracoes().Geral.Salvar);
    }
    ::unsetenv(VariavelConfiguracaoFiscora);
}

namespace {

// A complete company with fixed values, where only the save path varies between callers. The
// checks below repeat these literals, so a change here must be made there too.
std::unique_ptr<TCfgEmpresa> Empresa(const std::string& pPathSalvar) {
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = "12345678000195";
    e->PathSalvar = pPathSalvar;
    e->Certificado->Caminho = "/srv/loja/certificado.pfx";
    e->Certificado->Senha = "Senha-Pfx-Loja";
    e->WebService->UF = "SC";
    // Code 1 becomes the homologation environment in the component.
    e->WebService->Ambiente = 1;
    return e;
}

// Hands a configuration and an ini to the shared middleware, which takes ownership of them. With
// the ini already loaded, the SSL type comes from it and not from a file in the current folder.
void CarregaMiddleware() {
    auto cfg = std::make_unique<TCfgMiddleware>();
    cfg->Proxy->Host = "proxy.loja";
    cfg->Proxy->Porta = 3128;
    cfg->Proxy->Usuario = "proxyuser";
    cfg->Proxy->Senha = "proxypass";
    GetMiddleware().SetConfig(std::move(cfg));
    auto ini = std::make_unique<TIniMiddleware>();
    // Differs from LT_all, the type used when no ini exists, so the check can tell that this value
    // was really carried over.
    ini->SSLType = TSSLType::LT_TLSv1_1;
    GetMiddleware().SetIni(std::move(ini));
}

} // namespace

TEST(KorvelACBrHelperBlocoX, ConfiguracaoDaEmpresa) {
    CarregaMiddleware();
    ::setenv(VariavelConfiguracaoFiscora, Configuracao.c_str(), 1);
    // Both spellings must end in the same path with one delimiter: it is added to the first and
    // not doubled in the second.
    for (const char* path : {"/var/blocox", "/var/blocox/"}) {
        SCOPED_TRACE(path);
        const auto empresa = Empresa(path);
        // The blank developer values take their defaults from the settings file, so the validation
        // passes. The company is only lent to the call and stays owned by the test.
        const auto b = Cria({"", "", "CRED1", "Fiscora", "2.5", true, true}, empresa.get());
        const TConfiguracoesBlocoX& c = b->Configuracoes();
        EXPECT_EQ(c.Certificados.ArquivoPFX, "/srv/loja/certificado.pfx");
        EXPECT_EQ(c.Certificados.Senha, "Senha-Pfx-Loja");
        EXPECT_EQ(c.WebServices.UF, "SC");
        EXPECT_EQ(c.WebServices.Ambiente, TDFeEnvironment::Homologation);
        EXPECT_FALSE(c.WebServices.Visualizar);
        EXPECT_EQ(c.WebServices.TimeOut, 5000);
        EXPECT_EQ(c.WebServices.ProxyHost, "proxy.loja");
        // The middleware holds the port as a number and the component as text, so 3128 has to
        // arrive as "3128".
        EXPECT_EQ(c.WebServices.ProxyPort, "3128");
        EXPECT_EQ(c.WebServices.ProxyUser, "proxyuser");
        EXPECT_EQ(c.WebServices.ProxyPass, "proxypass");
        EXPECT_EQ(c.WebServices.SSLType, TSSLType::LT_TLSv1_1);
        EXPECT_TRUE(c.Geral.Salvar);
        EXPECT_TRUE(c.Arquivos.Salvar);
        EXPECT_FALSE(c.Arquivos.AdicionarLiteral);
        EXPECT_TRUE(c.Arquivos.SepararPorCNPJ && c.Arquivos.SepararPorModelo && c.Arquivos.SepararPorAno &&
                    c.Arquivos.SepararPorMes && c.Arquivos.SepararPorDia);
        EXPECT_EQ(c.Arquivos.PathSalvar, "/var/blocox/");
        EXPECT_EQ(c.VersaoER, TVersaoER::erv0206);
    }

    // An environment code outside the enumeration is refused.
    auto invalida = Empresa("/var/blocox");
    invalida->WebService->Ambiente = 2;
    TACBrBlocoX b;
    // The message comes from the conversion of the code and reaches the caller unchanged.
    EXPECT_EQ(Erro([&] { TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(&b, invalida.get()); }),
              "Opção inválida para TEnumAmbienteSEFAZ.");
    ::unsetenv(VariavelConfiguracaoFiscora);
    // Dropped so that the SSL type set here does not reach a later test.
    GetMiddleware().SetIni(nullptr);
}

TEST(KorvelACBrHelperBlocoX, ObjetosQueFaltam) {
    CarregaMiddleware();
    const auto empresa = Empresa("/var/blocox");
    TACBrBlocoX b;
    EXPECT_EQ(Erro([&] { TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(&b, nullptr); }),
              "Configurações da empresa não definidas!");
    // With both objects missing, the company is the one reported. The next call supplies it and so
    // reaches the check on the component.
    EXPECT_EQ(Erro([&] { TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(nullptr, nullptr); }),
              "Configurações da empresa não definidas!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(nullptr, empresa.get()); }),
              "ACBrBlocoX não informado!");
    // Removed only now: the three calls above stop at their null checks, while this one passes
    // them and fails when the web service settings need the configuration.
    GetMiddleware().SetConfig(nullptr);
    EXPECT_EQ(Erro([&] { TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(&b, empresa.get()); }),
              "Configurações ainda não foram carregadas.");
    GetMiddleware().SetIni(nullptr);
}

TEST(KorvelACBrHelperBlocoX, TipoSSLDoArquivoLocalSemConfiguracaoDoHost) {
    auto cfg = std::make_unique<TCfgMiddleware>();
    GetMiddleware().SetConfig(std::move(cfg));
    // With no ini in memory, the helper has to turn to the local file in the current folder.
    GetMiddleware().SetIni(nullptr);
    const auto empresa = Empresa("/var/blocox");
    TTempDirectory pasta("acbr_ssl");
    const std::filesystem::path antes = std::filesystem::current_path();
    // The file is looked up by a relative name, so the move to the temporary folder keeps it out
    // of the folder the tests run from.
    std::filesystem::current_path(pasta.Path());
    const std::string arquivo = pasta.Path() + "MiddlewareLocal.ini";

    TACBrBlocoX b;
    TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(&b, empresa.get());
    EXPECT_EQ(b.Configuracoes().WebServices.SSLType, TSSLType::LT_all);
    ASSERT_TRUE(FileExists(arquivo)); // the missing file was written with the default
    // The fallback of -1 tells a missing key from a stored 0, the number that stands for LT_all.
    EXPECT_EQ(TIniFile(arquivo).ReadInteger("Sefaz", "ssltype", -1), 0);

    WriteFileBytes(arquivo, "[Sefaz]\r\nssltype=5\r\n");
    // The second call gives TLS 1.2 for the stored 5, so the file is read again and the result of
    // the first call was not kept.
    TKorvelACBrHelperPAF::ConfiguracaoTACBrBlocoXCfgEmpresa(&b, empresa.get());
    EXPECT_EQ(b.Configuracoes().WebServices.SSLType, TSSLType::LT_TLSv1_2);
    EXPECT_EQ(ReadFileBytes(arquivo), "[Sefaz]\r\nssltype=5\r\n"); // an existing file is only read

    // Done before the end of the test, so that the temporary folder is no longer the current one
    // when it is removed.
    std::filesystem::current_path(antes);
    GetMiddleware().SetConfig(nullptr);
}

TEST(KorvelACBrHelperPAF, New2GivesAWriterWithoutSettings) {
    TTempDirectory pasta("acbr_paf");
    const std::filesystem::path antes = std::filesystem::current_path();
    std::filesystem::current_path(pasta.Path());
    const auto paf = TKorvelACBrHelperPAF::ACBrPAFNew2();
    // Restored before the checks, because a failed ASSERT leaves the test at once and would keep
    // the process in the temporary folder.
    std::filesystem::current_path(antes);
    ASSERT_TRUE(paf);
    // These blank values would raise in ACBrPAFNew. Here they are accepted, as nothing is filled
    // in or checked.
    EXPECT_EQ(paf->PAF_Z().RegistroZ2().CNPJ, "");
    EXPECT_EQ(paf->PAF_Z().RegistroZ3().LAUDO, "");
}
