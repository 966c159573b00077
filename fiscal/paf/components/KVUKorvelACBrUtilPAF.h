#pragma once

#include <memory>
#include <string>

class TACBrBlocoX;
class TACBrPAF;
class TCfgEmpresa;

// Creates and configures the PAF-ECF's own components (file writers, Bloco X); the caller owns what it gets.
class TKorvelACBrHelperPAF {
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

    // A PAF-ECF file writer with no settings.
    static std::unique_ptr<TACBrPAF> ACBrPAFNew2();
};
