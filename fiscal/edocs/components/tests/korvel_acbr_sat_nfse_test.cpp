/*
 * Exercises the part of TKorvelACBrHelper that configures SAT and NFS-e components from a
 * company's settings, including the search for a certificate by serial number in a folder. The
 * fixture supplies a temporary current directory, a default middleware configuration and a
 * complete company, which tests then spoil or extend. For NFS-e, fiscora.ini is written and
 * announced through an environment variable before the helper is called, and test certificates are
 * placed in the folder it names. Directory, variable and middleware are shared by the whole
 * process, so the teardown resets them.
 */
#include "fiscal/edocs/components/KVUKorvelACBrUtil.h"
#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUCfgSAT.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/CFeComponent.h"
#include "platform/dfe/NFSeComponent.h"
#include "platform/dfe/report/NFSeDANFSeReport.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/TestPkcs12.h"
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// An empty result means that the call returned without throwing, so an expected message never
// matches by accident.
template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class SATeNFSe : public ::testing::Test {
protected:
    void SetUp() override {
        FAntes = std::filesystem::current_path();
        std::filesystem::current_path(FPasta.Path());
        GetMiddleware().SetConfig(std::make_unique<TCfgMiddleware>());
        GetMiddleware().SetIni(nullptr);
    }
    // The variable is dropped even when a test never set it, which does no harm. Left in place, it
    // would point later tests to a fiscora.ini in this test's folder.
    void TearDown() override {
        std::filesystem::current_path(FAntes);
        ::unsetenv(VariavelConfiguracaoFiscora);
        GetMiddleware().SetConfig(nullptr);
        GetMiddleware().SetIni(nullptr);
    }
    std::string Pasta() const { return FPasta.Path(); }

    // Complete enough to pass the checks made before an NFS-e component is created, so removing a
    // single value leads to the message for that value.
    static std::unique_ptr<TCfgEmpresa> EmpresaNFSe() {
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = "12345678000195";
        e->Nome = "Loja Exemplo Ltda";
        e->PathSalvar = "/var/nfse";
        e->Certificado->Senha = "Senha-NFSe";
        e->DadosNFSe->NumeroSerieDoCertificado = "5A5A01";
        e->DadosNFSe->InscricaoMunicipal = "998877";
        e->WebServiceNFSe->CodigoMunicipioIbge = "4314902";
        e->WebServiceNFSe->Ambiente = TEnumAmbienteSEFAZ::amHomologacao;
        e->WebServiceNFSe->Usuario = "usuario";
        e->WebServiceNFSe->Senha = "senha-web";
        e->ImpressaoNFe->LogoMarca = "logo.png";
        e->ImpressaoNFSe->LogoMarcaPrestador = "prestador.png";
        e->ImpressaoNFSe->LogoMarcaPrefeitura = "prefeitura.png";
        return e;
    }
    // fiscora.ini naming a certificate folder with the given certificates in it.
    std::string PastaCertificados() {
        // The folder starts without certificates; the caller writes them afterwards. The returned
        // path ends with a separator, so a file name can be appended directly, and error messages
        // are expected to quote it in this form.
        const std::string pasta = Pasta() + "certs/";
        ForceDirectories(pasta);
        WriteFileBytes(Pasta() + "fiscora.ini", "[DFe]\r\nPastaCertificados=" + pasta + "\r\n");
        ::setenv(VariavelConfiguracaoFiscora, (Pasta() + "fiscora.ini").c_str(), 1);
        return pasta;
    }

private:
    TTempDirectory FPasta{"acbr_sat"};
    std::filesystem::path FAntes;
};

} // namespace

TEST_F(SATeNFSe, SAT) {
    TCfgSAT sat;
    sat.AcessoDLL = TEnumAcessoDLL::adCdecl;
    sat.LocalDLL = "/opt/sat/libsat.so";
    sat.PaginaCodigoUTF8 = 1252;
    sat.UsaUTF8 = false;
    // Raw Currency values count ten-thousandths. A layout of 0 stands for "not set" and is
    // expected to become 700, which is 0.07.
    sat.VersaoLayout = Currency::FromRaw(0);
    auto empresa = EmpresaNFSe();

    // The new object combines both sources: model, library, code page and layout come from the SAT
    // settings, CNPJ and folders from the company.
    auto s = TKorvelACBrHelper::ACBrSATNew(&sat, empresa.get());
    EXPECT_EQ(s->Modelo, TACBrSATModelo::satDinamico_cdecl);
    EXPECT_EQ(s->NomeDLL, "/opt/sat/libsat.so");
    EXPECT_EQ(s->Config().Ambiente, TDFeEnvironment::Production);
    EXPECT_EQ(s->Config().PaginaDeCodigo, 1252);
    EXPECT_FALSE(s->Config().EhUTF8);
    EXPECT_EQ(s->Config().VersaoDadosEnt, Currency::FromRaw(700));
    EXPECT_EQ(s->Config().EmitenteCNPJ, "12345678000195");
    EXPECT_TRUE(s->ConfigArquivos().SalvarCFe && s->ConfigArquivos().SalvarCFeCanc && s->ConfigArquivos().SalvarEnvio);
    EXPECT_EQ(s->ConfigArquivos().PastaCFeVenda, "/var/nfse/");
    EXPECT_EQ(s->ArqLOG, DiretorioLog("") + "ACBrSAT.log");
    // rfind with position 0 tests for a prefix, so the log may lie in Logs or in a folder below
    // it.
    EXPECT_EQ(ExtractFilePath(s->ArqLOG).rfind(Pasta() + "Logs/", 0), 0u);

    // 0,08 stays; the emulator, or beta mode of the host, works in homologation
    sat.VersaoLayout = Currency::FromRaw(800);
    sat.TipoSAT = TEnumTipoSAT::tsEmuladorOffline;
    // Configures the existing object a second time, so values from the first pass have to be
    // replaced.
    TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSAT(s.get(), &sat);
    EXPECT_EQ(s->Config().VersaoDadosEnt, Currency::FromRaw(800));
    EXPECT_EQ(s->Config().Ambiente, TDFeEnvironment::Homologation);
    // Back to a real device, so that homologation below can be explained by the host's beta mode
    // alone.
    sat.TipoSAT = TEnumTipoSAT::tsAparelhoSAT;
    auto local = std::make_unique<TIniMiddleware>();
    local->VersaoBeta = true;
    GetMiddleware().SetIni(std::move(local));
    TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSAT(s.get(), &sat);
    EXPECT_EQ(s->Config().Ambiente, TDFeEnvironment::Homologation);

    // without a company: nothing saved, the files folder
    auto semEmpresa = TKorvelACBrHelper::ACBrSATNew(&sat, nullptr);
    EXPECT_FALSE(semEmpresa->ConfigArquivos().SalvarCFe);
    EXPECT_EQ(semEmpresa->ConfigArquivos().PastaEnvio, Pasta() + "Arquivos/");

    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSAT(s.get(), nullptr); }),
              "Configurações do SAT não definidas!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrSATCfgEmpresa(s.get(), nullptr); }),
              "Configurações da empresa não definidas!");
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSATCfgEmpresa(s.get(), &sat, nullptr); }),
              "Configurações da empresa não definidas!");
    // Both arguments are missing and the SAT message appears, so the SAT settings are checked
    // before the company.
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::ConfiguracaoTACBrSATCfgSATCfgEmpresa(s.get(), nullptr, nullptr); }),
              "Configurações do SAT não definidas!");
}

// Shows that creation stops at the first missing value, before any folder is made, and then goes
// on to the certificate search, which has failures of its own.
TEST_F(SATeNFSe, NFSeVerificacoesAntesDeCriar) {
    using E = std::unique_ptr<TCfgEmpresa>;
    const struct {
        // Removes one value from a complete company. The lambdas capture nothing, so they convert
        // to this plain function pointer.
        void (*Tira)(TCfgEmpresa&);
        // When true, the proxy is missing as well. The cases that also lack a company value still
        // expect that value's message, which fixes the order: company first, proxy last.
        bool SemProxy;
        const char* Mensagem;
    } casos[] = {
        {[](TCfgEmpresa& e) { e.DadosNFSe->NumeroSerieDoCertificado = " "; }, false,
         "Número de Série do certificado não informado no Servanta para o CNPJ 12345678000195."},
        {[](TCfgEmpresa& e) { e.DadosNFSe->InscricaoMunicipal = ""; }, true,
         "Inscrição Municipal não informada no Servanta para o CNPJ 12345678000195."},
        {[](TCfgEmpresa& e) { e.WebServiceNFSe->CodigoMunicipioIbge = ""; }, false,
         "Município não informado nas configurações de WebService da NFS-e no Servanta para o CNPJ 12345678000195."},
        {[](TCfgEmpresa& e) { e.Nome = ""; }, true,
         "Razão Social (Nome) não informado no Servanta para o CNPJ 12345678000195."},
        {[](TCfgEmpresa&) {}, true, "Objeto pCfgProxy não instanciado."},
    };
    TCfgProxy proxy;
    for (const auto& c : casos) {
        // A new company for each case, otherwise values removed earlier would still be missing and
        // hide the message under test.
        E empresa = EmpresaNFSe();
        c.Tira(*empresa);
        EXPECT_EQ(Erro([&] { TKorvelACBrHelper::GetNewACBrNFSe(empresa.get(), c.SemProxy ? nullptr : &proxy, true); }),
                  c.Mensagem);
    }
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::GetNewACBrNFSe(nullptr, &proxy, true); }),
              "Objeto pCfgEmpresa não instanciado.");
    EXPECT_FALSE(DirectoryExists(Pasta() + "Arquivos")); // nothing was created

    // The certificate folder: none with the serial, or only an expired one.
    const std::string certs = PastaCertificados();
    const auto empresa = EmpresaNFSe();
    // The last two arguments bound the validity in days from now: -1 and 30 give a certificate
    // valid today, -30 and -1 one that has expired. This one is valid but carries another serial,
    // so the search finds nothing.
    korvel::test::WriteTestPkcs12(certs + "outra.pfx", "Senha-NFSe", "77", "OUTRA", -1, 30);
    EXPECT_EQ(Erro([&] { TKorvelACBrHelper::GetNewACBrNFSe(empresa.get(), &proxy, true); }),
              "Certificado de número de série 5A5A01 não encontrado em " + certs + ".");
    korvel::test::WriteTestPkcs12(certs + "vencido.pfx", "Senha-NFSe", "5A5A01", "LOJA", -30, -1);
    // The serial now matches but the certificate has expired, which is reported differently from
    // not being found. Only part of the message is compared, as more text may follow it.
    EXPECT_NE(Erro([&] {
                  TKorvelACBrHelper::GetNewACBrNFSe(empresa.get(), &proxy, true);
              }).find("Certificado de número de série 5A5A01 fora da validade"),
              std::string::npos);
    EXPECT_FALSE(DirectoryExists(Pasta() + "Arquivos"));
}

TEST_F(SATeNFSe, NFSeConfigurada) {
    const std::string certs = PastaCertificados();
    // Same serial as the wanted certificate but a different password, so the search has to pass
    // over a file that the company's password does not open and go on to loja.pfx.
    korvel::test::WriteTestPkcs12(certs + "outra.pfx", "outra-senha", "5A5A01", "OUTRA SENHA", -1, 30);
    // The serial is in lower case here and in upper case in the company's settings, and the two
    // must still match.
    korvel::test::WriteTestPkcs12(certs + "loja.pfx", "Senha-NFSe", "5a5a01", "LOJA", -1, 30);
    const auto empresa = EmpresaNFSe();
    TCfgProxy proxy;
    proxy.Host = "proxy";
    proxy.Porta = 8080;

    const auto nfse = TKorvelACBrHelper::GetNewACBrNFSe(empresa.get(), &proxy, true);
    const TConfiguracoesNFSe& c = nfse->Configuracoes();
    EXPECT_EQ(c.Geral.SSLLib, TSSLLib::libCapicom);
    EXPECT_EQ(c.Certificados.NumeroSerie, "5A5A01");
    EXPECT_TRUE(c.Certificados.VerificarValidade);
    EXPECT_EQ(c.Certificados.ArquivoPFX, certs + "loja.pfx");
    EXPECT_EQ(c.Geral.PathIniCidades, Pasta() + "NFSeConfig/ArqINI/");
    // The municipality code is text in the company's settings and a number here. The provider
    // expected for it also names the schema folder checked below.
    EXPECT_EQ(c.Geral.CodigoMunicipio, 4314902);
    EXPECT_EQ(c.Geral.xProvedor, "ProvedorTesteRS");
    EXPECT_EQ(c.Geral.Emitente.InscMun, "998877");
    EXPECT_EQ(c.Geral.Emitente.RazSocial, "Loja Exemplo Ltda");
    EXPECT_EQ(c.Geral.Emitente.WSUser, "usuario");
    EXPECT_FALSE(c.Geral.ConsultaLoteAposEnvio);
    // Kept exactly as given, without the final separator that the SAT folders receive for the same
    // value.
    EXPECT_EQ(c.Arquivos.PathSalvar, "/var/nfse");
    EXPECT_EQ(c.Arquivos.PathSchemas, Pasta() + "NFSeConfig/Schemas/ProvedorTesteRS/");
    EXPECT_TRUE(c.Arquivos.NomeLongoNFSe && c.Arquivos.SalvarApenasNFSeProcessadas && c.Arquivos.AdicionarLiteral);
    EXPECT_EQ(c.WebServices.Ambiente, TDFeEnvironment::Homologation);
    EXPECT_EQ(c.WebServices.ProxyHost, "proxy");
    EXPECT_EQ(c.WebServices.ProxyPort, "8080");
    EXPECT_EQ(c.WebServices.UF, "RS");

    const auto* danfse = dynamic_cast<const TACBrNFSeDANFSeFR*>(nfse->DANFSE());
    // The cast gives null for a missing report or one of another class; stopping here keeps the
    // lines below from using a null pointer.
    ASSERT_NE(danfse, nullptr);
    EXPECT_EQ(danfse->Logo, "logo.png");
    EXPECT_EQ(danfse->PrestLogo, "prestador.png");
    EXPECT_EQ(danfse->Prefeitura, "prefeitura.png");
    EXPECT_EQ(danfse->PathPDF, Pasta() + "Arquivos/PDF_NFSE");
    EXPECT_EQ(danfse->FastFile, Pasta() + "NFSeConfig/Report/DANFSEPadrao.fr3");
    EXPECT_TRUE(danfse->ModoSilencioso);

    // With the last argument false no report is attached. The temporary component lives until the
    // end of the full expression, long enough for the comparison.
    EXPECT_EQ(TKorvelACBrHelper::GetNewACBrNFSe(empresa.get(), &proxy, false)->DANFSE(), nullptr);
}
