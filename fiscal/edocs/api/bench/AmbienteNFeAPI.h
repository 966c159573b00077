#pragma once

// What the service-interface benchmarks run in: the SEFAZ stand-in named by a fiscora.ini of the working folder,
// the installed schemas under Schemas/ve400, one company of SP and a migrated store in pBanco.

#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUFabricaMiddlewareDAO.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "platform/dfe/tests/support/PostagemCrua.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/testsupport/PgTestDatabase.h"
#include "platform/testsupport/TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace korvel::test {

// pPasta is the working folder (ending in "/"); the stand-in is made here and handed back.
inline std::unique_ptr<TSefazStandIn> PreparaAmbienteNFeAPI(const std::string& pPasta, const std::string& pCNPJ,
                                                            const PgTestDatabase& pBanco) {
    std::filesystem::current_path(pPasta);
    std::filesystem::create_directories(pPasta + "Schemas");
    std::filesystem::create_directory_symlink(KORVEL_SOURCE_DIR "/var/schemas/PL_010b_V1.30", pPasta + "Schemas/ve400");
    auto standIn = std::make_unique<TSefazStandIn>();
    standIn->Verificar = false;
    const auto& certs = TestCertificates::Get();
    const std::string ini = pPasta + "fiscora.ini";
    std::ofstream(ini) << "[DFe]\nCAFile=" << certs.CaCert << "\nArquivoServicos=" << standIn->ArquivoServicos()
                       << "\n";
    setenv(TConfiguracaoFiscora::EnvironmentVariable, ini.c_str(), 1);
    TConfiguracaoFiscora::Recarrega();

    auto cfg = std::make_unique<TCfgMiddleware>();
    auto e = std::make_unique<TCfgEmpresa>();
    e->CNPJ = pCNPJ;
    e->Certificado->Caminho = certs.CompanyPkcs12;
    e->Certificado->Senha = certs.CompanyPkcs12Password;
    e->WebService->UF = "SP";
    e->WebService->Ambiente = 1;
    e->WebService->TimeOutNFCe = 10;
    cfg->ListaCfgEmpresa.push_back(std::move(e));
    GetMiddleware().SetConfig(std::move(cfg));
    auto iniMiddleware = std::make_unique<TIniMiddleware>();
    TIniGuardaLocal* g = iniMiddleware->GuardaLocal();
    g->host = pBanco.Host() + ":" + pBanco.Port();
    g->database = pBanco.Name();
    g->usuario = pBanco.User();
    GetMiddleware().SetIni(std::move(iniMiddleware));
    auto loja = TFabricaMiddlewareDAO::NewConexao(bdPostGreSQL, g->host, g->database, g->usuario, "");
    TFabricaMiddlewareDAO::GetBaseDAO(loja->TransacaoBancoDAO())->MigraBase();
    return standIn;
}

} // namespace korvel::test
