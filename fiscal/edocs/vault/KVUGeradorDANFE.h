#pragma once

#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>

class TACBrNFe;
class TACBrNFeDANFEFR;
class TCfgEmpresa;

// Prints one authorised NF-e as DANFE or writes its PDF, through the NF-e component and its DANFE report,
// both created on first use and owned.
class TGeradorDANFE {
public:
    TGeradorDANFE();
    ~TGeradorDANFE();
    TGeradorDANFE(const TGeradorDANFE&) = delete;
    TGeradorDANFE& operator=(const TGeradorDANFE&) = delete;

    const TCfgEmpresa* CfgEmpresa = nullptr; // borrowed
    std::string XML;
    std::string ProtocoloNFe;
    TDateTime DataEnvioNFe;
    std::string CanhotoNFe; // the stub's summary
    std::string Impressora;

    // Nothing when the company has no PDF folder.
    void GerarPDF();
    // Nothing when no valid printer is found.
    void Imprimir();
    // The report's error lines of the last run, one text; empty without errors.
    std::string Erros() const;
    // The PDF the report last wrote, when the file exists.
    std::string ArquivoPDF() const;

private:
    void PreparaDANFE(bool pSetImpressora);

    std::unique_ptr<TACBrNFe> FACBrNFe;
    std::unique_ptr<TACBrNFeDANFEFR> FDANFE;
};
