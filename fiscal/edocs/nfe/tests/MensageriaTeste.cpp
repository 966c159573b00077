/*
 * Gives each test an isolated environment: a temporary current folder, linked schemas, its own
 * fiscora.ini and a fresh middleware configuration. SetUp starts with no registered company, so a
 * test that needs one calls Empresa, and Configura may be called again to change the settings.
 * TearDown undoes the process-wide changes, because the current folder, the environment variable
 * and the middleware are shared by all tests in the program.
 */
#include "fiscal/edocs/nfe/tests/MensageriaTeste.h"

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Streams.h"
#include "platform/testsupport/TestCertificates.h"
#include "shared/base/KVUFuncoes.h"

#include <cstdlib>
#include <fstream>

namespace mensageriateste {

void TAmbiente::SetUp() {
    FAntes = std::filesystem::current_path();
    std::filesystem::current_path(FPasta.Path());
    std::filesystem::create_directories(Pasta() + "Schemas");
    std::filesystem::create_directory_symlink(KORVEL_SOURCE_DIR "/var/schemas/PL_010b_V1.30",
                                              Pasta() + "Schemas/ve400");
    Configura("", "");
    GetMiddleware().SetConfig(std::make_unique<TCfgMiddleware>());
    // Tests that need an ini object set it after this SetUp, as the generator's fixture does.
    GetMiddleware().SetIni(nullptr);
}

void TAmbiente::TearDown() {
    // The process must leave the folder before the FPasta member is destroyed.
    std::filesystem::current_path(FAntes);
    GetMiddleware().SetConfig(nullptr);
    GetMiddleware().SetIni(nullptr);
    unsetenv(VariavelConfiguracaoFiscora);
    // Reloading after the variable is cleared keeps the next test from seeing these settings.
    TConfiguracaoFiscora::Recarrega();
}

// The file is rewritten whole, so a setting left empty in a later call disappears.
void TAmbiente::Configura(const std::string& pCAFile, const std::string& pArquivoServicos,
                          const std::string& pCNPJEmpresaTeste) {
    const std::string arquivo = Pasta() + "fiscora.ini";
    std::ofstream out(arquivo, std::ios::trunc);
    out << "[DFe]\n";
    if (!pCAFile.empty())
        out << "CAFile=" << pCAFile << "\n";
    if (!pArquivoServicos.empty())
        out << "ArquivoServicos=" << pArquivoServicos << "\n";
    if (!pCNPJEmpresaTeste.empty())
        out << "CNPJEmpresaTeste=" << pCNPJEmpresaTeste << "\n";
    // Closed before the reload, which would otherwise find text still in the buffer.
    out.close();
    setenv(VariavelConfiguracaoFiscora, arquivo.c_str(), 1);
    TConfiguracaoFiscora::Recarrega();
}

TCfgEmpresa& TAmbiente::Empresa(const std::string& pCNPJ) {
    const auto& certs = korvel::test::TestCertificates::Get();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = pCNPJ;
    e->Certificado->Caminho = certs.CompanyPkcs12;
    e->Certificado->Senha = certs.CompanyPkcs12Password;
    e->WebService->UF = "SP";
    e->WebService->Ambiente = 1; // homologation
    e->WebService->TimeOutNFe = 10;
    e->WebService->TimeOutNFCe = 10;
    e->WebService->TimeOutInutilizacao = 10;
    TCfgEmpresa& r = *e;
    // Each call appends an entry, even for a CNPJ already registered.
    GetMiddleware().Config()->ListaCfgEmpresa.push_back(std::move(e));
    return r;
}

std::string TAmbiente::Nota() {
    std::string texto = ReadFileBytes(KORVEL_SOURCE_DIR "/platform/dfe/tests/data/nfe_3itens.xml");
    std::string linha;
    for (char c : texto)
        if (c != '\n' && c != '\r')
            linha += c;
    return linha;
}

// Gives an empty text when nothing was logged; the file itself is in Windows-1252.
std::string TAmbiente::Log() {
    const std::string arquivo = DiretorioLog("") + NomeArquivoLog();
    return std::filesystem::exists(arquivo) ? Win1252ToUtf8(ReadFileBytes(arquivo)) : std::string();
}

} // namespace mensageriateste
