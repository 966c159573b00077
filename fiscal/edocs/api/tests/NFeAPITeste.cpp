#include "fiscal/edocs/api/tests/NFeAPITeste.h"

#include "fiscal/edocs/nfe/KVUFabricaMensageriaDFe.h"
#include "fiscal/edocs/nfe/KVUMensageriaDFe.h"

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/TestCertificates.h"

#include <cstdlib>
#include <fstream>

namespace nfeapiteste {

namespace {

// Changes the first match alone and does nothing when the text is absent, so a note that lacks the
// tag passes through unaltered.
void Troca(std::string& s, const std::string& de, const std::string& para) {
    const size_t p = s.find(de);
    if (p != std::string::npos)
        s.replace(p, de.size(), para);
}

} // namespace

std::string Assinada(const std::string& pXML) {
    auto m = TFabricaMensageriaDFe::ObterInstancia().GetMensageriaDfe(
        TEnumMensageriaDfe::TEnumMensageriaDfe_KorvelMiddleware, "");
    // A failed EXPECT does not stop the function: the caller still gets whatever XMLNota returns,
    // with the failure recorded.
    EXPECT_TRUE(m->addNFe(pXML));
    EXPECT_EQ(m->AssinarValidarNF(), "OK");
    return m->XMLNota();
}

void TNFeAPI::SetUp() {
    LojaMigrada::SetUp();
    FAntes = std::filesystem::current_path();
    std::filesystem::current_path(pasta.Path());
    std::filesystem::create_directories(pasta.Path() + "Schemas");
    std::filesystem::create_directory_symlink(std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30",
                                              pasta.Path() + "Schemas/ve400");
    const std::string arquivo = pasta.Path() + "fiscora.ini";
    std::ofstream(arquivo) << "[DFe]\nCAFile=" << korvel::test::TestCertificates::Get().CaCert
                           << "\nArquivoServicos=" << sefaz.ArquivoServicos() << "\n";
    // Set before Recarrega, since the path differs with each test's folder and a reload done
    // earlier could not see it.
    setenv(TConfiguracaoFiscora::EnvironmentVariable, arquivo.c_str(), 1);
    TConfiguracaoFiscora::Recarrega();

    const auto& certs = korvel::test::TestCertificates::Get();
    auto cfg = std::make_unique<TCfgMiddleware>();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = CNPJ;
    e->Certificado->Caminho = certs.CompanyPkcs12;
    e->Certificado->Senha = certs.CompanyPkcs12Password;
    e->WebService->UF = "SP";
    e->WebService->Ambiente = 1; // homologation
    e->WebService->TimeOutNFe = 10;
    e->WebService->TimeOutNFCe = 10;
    e->WebService->TimeOutInutilizacao = 10;
    // Taken before the move below. The configuration owns the company, so this pointer is good
    // only until TearDown replaces the configuration.
    empresa = e.get();
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));

    auto ini = std::make_unique<TIniMiddleware>();
    TIniGuardaLocal* g = ini->GuardaLocal();
    g->host = db.Host() + ":" + db.Port();
    g->database = db.Name();
    g->usuario = db.User();
    GetMiddleware().SetIni(std::move(ini));
}

void TNFeAPI::TearDown() {
    // Leaves the temporary folder before the pasta member is destroyed.
    std::filesystem::current_path(FAntes);
    GetMiddleware().SetConfig(nullptr);
    GetMiddleware().SetIni(nullptr);
    unsetenv(TConfiguracaoFiscora::EnvironmentVariable);
    TConfiguracaoFiscora::Recarrega();
}

// Only model, number and emission form change. The Id keeps the key of the data file, so notes of
// different numbers share one key.
std::string TNFeAPI::Nota(int pNumero, const char* pModelo, int pTpEmis) {
    std::string texto = ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/platform/dfe/tests/data/nfe_3itens.xml");
    std::string linha;
    for (char c : texto)
        if (c != '\n' && c != '\r')
            linha += c;
    Troca(linha, "<mod>55</mod>", std::string("<mod>") + pModelo + "</mod>");
    Troca(linha, "<nNF>1234</nNF>", "<nNF>" + std::to_string(pNumero) + "</nNF>");
    if (pTpEmis != 1)
        Troca(linha, "<tpEmis>1</tpEmis>", "<tpEmis>" + std::to_string(pTpEmis) + "</tpEmis>");
    return linha;
}

std::unique_ptr<TAPIResult> TNFeAPI::Autentica(int pNumero, const std::string& pXML, int pMensageria,
                                               bool pPermiteOffLine, const std::string& pCnpj) {
    return api.AutenticaSEFAZ("001", pCnpj, "001", "1", pNumero, pXML, "<Transacao/>", pMensageria,
                              pMensageria == 1 ? pasta.Path() : "", "canhoto", "", true, pPermiteOffLine, "");
}

void TNFeAPI::SefazNormal() {
    for (const char* s : {"NFeStatusServico", "NFeAutorizacao", "NFeRetAutorizacao", "NFeConsultaProtocolo",
                          "NFeInutilizacao", "NFeRecepcaoEvento"})
        sefaz.Cenario(s, {});
    sefaz.LimpaPedidos();
}

} // namespace nfeapiteste
