#pragma once

#include "platform/dfe/NFeDANFE.h"
#include "platform/dfe/ReceiptKinds.h"

class TACBrPosPrinter;

// The NFC-e DANFE on a POS printer: its settings, bound to the NF-e component and the printer. The ESC/POS
// layout is not offered here: the printing operations raise.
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

    void ImprimirDANFE();
    void ImprimirDANFEPDF();
};
