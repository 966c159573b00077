#pragma once

#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/middleware/tests/LojaTeste.h"
#include "platform/dfe/tests/support/SefazStandIn.h"
#include "platform/rtl/TempFile.h"

#include <filesystem>
#include <memory>
#include <string>

class TCfgEmpresa;

namespace nfeapiteste {

inline constexpr const char* CNPJ = "11222333000181"; // the issuer of the test note and of the test certificate

// The note signed, as the external emitter or an off-line host takes it.
std::string Assinada(const std::string& pXML);

// A migrated store reached through the middleware's vault settings, the state services' stand-in, the test
// company in the middleware configuration, and a fresh current folder with the schemas.
class TNFeAPI : public LojaMigrada {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    using LojaTeste::Conecta;
    using LojaTeste::Exec;
    using LojaTeste::Inteiro;
    using LojaTeste::Texto;

    // The test note with its model and number; tpEmis 9 for an NFC-e issued off line.
    static std::string Nota(int pNumero, const char* pModelo = "65", int pTpEmis = 1);
    std::unique_ptr<TAPIResult> Autentica(int pNumero, const std::string& pXML, int pMensageria = 0,
                                          bool pPermiteOffLine = false, const std::string& pCnpj = CNPJ);
    std::string Situacao(int pNumero) {
        return Texto("SELECT gua_situacao FROM guarda WHERE gua_numnot = " + N(pNumero));
    }
    int Lock(int pNumero) { return Inteiro("SELECT gua_lock FROM guarda WHERE gua_numnot = " + N(pNumero)); }
    int Linhas(int pNumero) { return Inteiro("SELECT count(*) FROM guarda WHERE gua_numnot = " + N(pNumero)); }
    int Retornos(int pNumero) {
        return Inteiro("SELECT count(*) FROM guardaretorno r JOIN guarda g ON g.gua_id = r.guaret_gua_id "
                       "WHERE g.gua_numnot = " +
                       N(pNumero));
    }
    // Every service back to its usual answer, and no request kept.
    void SefazNormal();
    static std::string N(int n) { return std::to_string(n); }

    TNFeAPIImpl api;
    TCfgEmpresa* empresa = nullptr;
    korvel::test::TSefazStandIn sefaz;
    TTempDirectory pasta{"nfeapi"};

private:
    std::filesystem::path FAntes;
};

} // namespace nfeapiteste
