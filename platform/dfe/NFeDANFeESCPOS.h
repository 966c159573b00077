#pragma once

#include "platform/dfe/NFeDANFE.h"
#include "platform/dfe/ReceiptKinds.h"

class TACBrPosPrinter;
class TNotaFiscal;
class TReceiptLayout;

// The NFC-e DANFE on a POS printer: its settings, bound to the NF-e component and the printer. It prints
// every note loaded in the component, in the sections of the published DANFE NFC-e layout.
class TACBrNFeDANFeESCPOS : public TACBrNFeDANFEClass {
public:
    // The printer it prints on (not owned).
    TACBrPosPrinter* PosPrinter = nullptr;

    TCasasDecimais CasasDecimais;
    TinfAdcProd ExibeInformacoesAdicionais = TinfAdcProd::infSeparadamente;
    bool ExibeResumoRodape = false;
    bool Cancelada = false;
    bool ViaConsumidor = true;
    TpcnTributos ImprimeTributos = TpcnTributos::trbNormal;
    bool ImprimeEmUmaLinha = true;
    bool ImprimeDescAcrescItem = false;

    // Each loaded note on the printer; no note loaded raises.
    void ImprimirDANFE();
    // Each loaded note as a PDF page of the paper's width in PathPDF (<key>-nfe.pdf); ArquivoPDF is the last.
    void ImprimirDANFEPDF();
    const std::string& ArquivoPDF() const noexcept { return FArquivoPDF; }
    // The receipt of a note as printed.
    TReceiptLayout Layout(const TNotaFiscal& pNota) const;

private:
    std::string FArquivoPDF;
};
