/*
 * Surrounds the migrated database with everything an NFS-e test needs, in an order that matters.
 * SetUp prepares the database first, moves the process into a temporary folder, writes the files
 * there, names the settings file in an environment variable and last hands the middleware a
 * company and connection data. Current folder, variable and middleware state belong to the whole
 * process, so TearDown undoes them before the base class takes down its part.
 */
#pragma once

// A migrated store of one NFS-e issuer of Porto Alegre whose city service is the loopback stand-in: the working
// folder holds fiscora.ini (certificate folder and CA file), the city file pointing at the stand-in and the
// DANFSE template; the middleware state has the company and the store's connection data.

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUCfgMiddleware.h"
#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"
#include "fiscal/middleware/tests/LojaTeste.h"
#include "platform/crypto/Pkcs12Certificate.h"
#include "platform/dfe/tests/support/NFSeStandIn.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TempFile.h"
#include "platform/testsupport/TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class NFSeLojaTeste : public LojaMigrada {
protected:
    static constexpr const char* CNPJ = "11222333000181";

    void SetUp() override {
        LojaMigrada::SetUp();
        FAntes = std::filesystem::current_path();
        // The names below are joined straight onto this path, so it must end in a separator.
        const std::string pasta = FPasta.Path();
        std::filesystem::current_path(pasta);
        const auto& certs = korvel::test::TestCertificates::Get();
        std::filesystem::create_directories(pasta + "certs");
        std::filesystem::copy_file(certs.CompanyPkcs12, pasta + "certs/empresa.pfx");
        std::filesystem::create_directories(pasta + "NFSeConfig/ArqINI");
        std::filesystem::create_directories(pasta + "NFSeConfig/Report");
        // The city code here has to agree with the company's CodigoMunicipioIbge set further down.
        WriteFileBytes(pasta + "NFSeConfig/ArqINI/Cidades.ini", cidade.Cidades(4314902, "RS"));
        std::filesystem::copy_file(std::string(KORVEL_SOURCE_DIR) +
                                       "/platform/dfe/data/NFSeConfig/Report/DANFSEPadrao.fr3",
                                   pasta + "NFSeConfig/Report/DANFSEPadrao.fr3");
        WriteFileBytes(pasta + "fiscora.ini",
                       "[DFe]\nPastaCertificados=" + pasta + "certs/\nCAFile=" + certs.CaCert + "\n");
        ::setenv(VariavelConfiguracaoFiscora, (pasta + "fiscora.ini").c_str(), 1);

        auto cfg = std::make_unique<TCfgMiddleware>();
        auto e = std::make_unique<TCfgEmpresa>();
        e->CNPJ = CNPJ;
        e->Nome = "Serviços de Teste Ltda";
        e->PathSalvar = pasta + "salvar/";
        e->Certificado->Senha = certs.CompanyPkcs12Password;
        // Read from the same PKCS#12 file that was copied to certs/, so the serial number matches
        // whichever certificate the test set provides.
        e->DadosNFSe->NumeroSerieDoCertificado =
            ReadPkcs12CertificateInfo(certs.CompanyPkcs12, certs.CompanyPkcs12Password).SerialNumber;
        e->DadosNFSe->InscricaoMunicipal = "998877";
        e->WebServiceNFSe->CodigoMunicipioIbge = "4314902";
        e->WebServiceNFSe->Ambiente = TEnumAmbienteSEFAZ::amHomologacao;
        // Taken before the move below. The pointer does not own the company: tests may change it
        // in place, but it must not be used once TearDown has cleared the configuration.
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
    void TearDown() override {
        // The process leaves the temporary folder here, before FPasta is destroyed with the
        // fixture.
        std::filesystem::current_path(FAntes);
        ::unsetenv(VariavelConfiguracaoFiscora);
        GetMiddleware().SetConfig(nullptr);
        GetMiddleware().SetIni(nullptr);
        LojaMigrada::TearDown();
    }

    std::string Pasta() const { return FPasta.Path(); }
    // Turns the sample RPS into one with the number given: Rps(7) holds <Numero>7</Numero>. The
    // sample must contain <Numero>1</Numero> exactly; without it find gives npos and replace
    // throws std::out_of_range. Line ends after the last tag are dropped.
    static std::string Rps(int pNumero) {
        std::string x = ReadFileBytes(std::string(KORVEL_SOURCE_DIR) + "/fiscal/edocs/vault/tests/data/rps.xml");
        while (!x.empty() && (x.back() == '\n' || x.back() == '\r'))
            x.pop_back();
        const std::string n = "<Numero>1</Numero>";
        x.replace(x.find(n), n.size(), "<Numero>" + std::to_string(pNumero) + "</Numero>");
        return x;
    }
    // A column of the row of number pNumnot.
    std::string Coluna(const std::string& pColuna, int pNumnot) {
        // Selects by number alone, so a test should not store one number under two series and
        // expect to tell them apart.
        return Texto("SELECT " + pColuna + " FROM guarda WHERE gua_numnot = " + std::to_string(pNumnot));
    }

    korvel::test::TNFSeStandIn cidade;
    TCfgEmpresa* empresa = nullptr;

private:
    TTempDirectory FPasta{"nfse_loja"};
    std::filesystem::path FAntes;
};
