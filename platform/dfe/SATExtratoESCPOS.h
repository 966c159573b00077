#pragma once

#include "platform/dfe/ReceiptKinds.h"

#include <string>

class TACBrPosPrinter;

// The CF-e SAT receipt on a POS printer: its settings, bound to the printer. The ESC/POS layout is not
// offered here: the printing operations raise.
class TACBrSATExtratoESCPOS {
public:
    // The printer it prints on (not owned).
    TACBrPosPrinter* PosPrinter = nullptr;

    bool ImprimeQRCode = false;
    bool ImprimeEmUmaLinha = true;
    TCasasDecimais CasasDecimais;
    std::string Sistema;
    std::string Site;

    void ImprimirExtrato(const std::string& pXmlCFe);
    void ImprimirExtratoCancelamento(const std::string& pXmlCFe, const std::string& pXmlCancelamento);
};
