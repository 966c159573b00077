#pragma once

#include "platform/dfe/SslKinds.h"

#include <memory>
#include <string>

class TACBrBlocoX;
class TACBrPAF;
class TACBrSAT;
class TCfgEmpresa;
class TCfgSAT;

// Creates and configures the fiscal components; every operation belongs to the class, the caller owns
// what it gets.
class TKorvelACBrHelper {
public:
    // A PAF-ECF file writer with its own EAD signing off: the developer register Z2 from the arguments, each
    // blank one taking the software house's setting, and the program register Z3. Values that end up blank
    // raise: CNPJ, company name, then laudo, name and version.
    static std::unique_ptr<TACBrPAF> ACBrPAFNew(const std::string& pDesenvCnpj, const std::string& pDesenvIE,
                                                const std::string& pDesenvIM, const std::string& pDesenvNome,
                                                const std::string& pDesenvUF, const std::string& pFiscoraNome,
                                                const std::string& pFiscoraVersao, const std::string& pFiscoraLaudo);

    // A Bloco X component with layout 02.06 and its PAF-ECF part filled: a blank developer CNPJ or name
    // takes the software house's setting; with pValidaDesenvolvedor and pValidaFiscora the values that end
    // up blank raise, in that order. With a company the component gets its settings. The state and
    // municipal registrations are not used.
    static std::unique_ptr<TACBrBlocoX>
    ACBrBlocoXNew(const std::string& pDesenvCnpj, const std::string& pDesenvIE, const std::string& pDesenvIM,
                  const std::string& pDesenvNome, const std::string& pFiscoraNome, const std::string& pFiscoraVersao,
                  const std::string& pFiscoraCredenciamento, bool pValidaDesenvolvedor, bool pValidaFiscora,
                  const TCfgEmpresa* pCfgEmpresa);

    // The company's certificate, its web services (5000 ms, the middleware's proxy, the configured SSL
    // kind), saved messages and the file folders under its save path.
    static void ConfiguracaoTACBrBlocoXCfgEmpresa(TACBrBlocoX* ACBrBlocoX, const TCfgEmpresa* pCfgEmpresa);

    // A SAT component for the device and the company; either may be null, and its part is then left out.
    // Files are not kept until a company gives its folder; the log goes to ACBrSAT.log in the log folder.
    static std::unique_ptr<TACBrSAT> ACBrSATNew(const TCfgSAT* pCfgSAT, const TCfgEmpresa* pCfgEmpresa);
    // The device part: access model, library, environment, code page, UTF-8 and input layout version (0.07 at
    // least). Without settings raises "Configurações do SAT não definidas!".
    static void ConfiguracaoTACBrSATCfgSAT(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT);
    // The company part: the emitter's CNPJ and the folders under its save path, files kept. Without settings
    // raises "Configurações da empresa não definidas!".
    static void ConfiguracaoTACBrSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgEmpresa* pCfgEmpresa);
    // Both parts, both settings checked first.
    static void ConfiguracaoTACBrSATCfgSATCfgEmpresa(TACBrSAT* ACBrSAT, const TCfgSAT* pCfgSAT,
                                                     const TCfgEmpresa* pCfgEmpresa);

private:
    // The middleware host's setting, else key "ssltype" of [Sefaz] in MiddlewareLocal.ini of the current
    // folder (0 when missing; written there when the file does not exist).
    static TSSLType GetSSLType();
};
