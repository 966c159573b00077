#pragma once

#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class TCfgEmpresa;

namespace mensageriateste {

inline constexpr const char* CNPJ = "11222333000181"; // the issuer of the test note and of the test certificate

template <class F> std::string Erro(F pChamada) {
    try {
        pChamada();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Each test runs in a fresh current folder (its logs and the component's folders), with the schemas under
// Schemas/ve400, a fiscora.ini of its own and a loaded middleware configuration holding the test company.
class TAmbiente : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes fiscora.ini: [DFe] CAFile, ArquivoServicos and CNPJEmpresaTeste (each left out when empty).
    void Configura(const std::string& pCAFile, const std::string& pArquivoServicos,
                   const std::string& pCNPJEmpresaTeste = "");
    // The company of the test certificate, registered under pCNPJ.
    TCfgEmpresa& Empresa(const std::string& pCNPJ = CNPJ);
    // The test note (one line, unsigned), with its text edited by the caller when needed.
    static std::string Nota();
    // The plain log of the day, as UTF-8.
    static std::string Log();
    std::string Pasta() const { return FPasta.Path(); }

private:
    TTempDirectory FPasta{"mensageria"};
    std::filesystem::path FAntes;
};

} // namespace mensageriateste
