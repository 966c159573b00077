#pragma once

#include <memory>
#include <string>

class TACBrNFe;
class TACBrNFeDANFEFR;
class TCfgEmpresa;

// Prints one event of an NF-e (cancellation, correction letter) or writes its PDF, through its own NF-e
// component and event report.
class TGeradorEventoNfeReport {
public:
    TGeradorEventoNfeReport();
    ~TGeradorEventoNfeReport();
    TGeradorEventoNfeReport(const TGeradorEventoNfeReport&) = delete;
    TGeradorEventoNfeReport& operator=(const TGeradorEventoNfeReport&) = delete;

    const TCfgEmpresa* CfgEmpresa = nullptr; // borrowed
    std::string XMLNota;
    std::string XMLEvento;
    std::string Impressora;

    void GerarPDF();
    void Imprimir();
    std::string Erros() const;
    std::string ArquivoPDF() const;

private:
    void PreparaEvento(bool pSetImpressora);

    std::unique_ptr<TACBrNFe> FACBrNFe;
    std::unique_ptr<TACBrNFeDANFEFR> FDANFE;
};
