#pragma once

#include "platform/dfe/ReceiptKinds.h"

#include <string>

class TACBrPosPrinter;
class TReceiptLayout;

// The CF-e SAT receipt on a POS printer: its settings, bound to the printer, in the sections of the SAT
// receipt layout. Quantities and unit values are always written with the masks.
class TACBrSATExtratoESCPOS {
public:
    // The printer it prints on (not owned).
    TACBrPosPrinter* PosPrinter = nullptr;

    bool ImprimeQRCode = false;
    bool ImprimeEmUmaLinha = true;
    TCasasDecimais CasasDecimais;
    std::string Sistema;
    std::string Site;

    // A text that is not a CF-e raises EDFeError; nothing is printed then.
    void ImprimirExtrato(const std::string& pXmlCFe);
    void ImprimirExtratoCancelamento(const std::string& pXmlCFe, const std::string& pXmlCancelamento);
    // The receipts as printed.
    TReceiptLayout Layout(const std::string& pXmlCFe) const;
    TReceiptLayout LayoutCancelamento(const std::string& pXmlCFe, const std::string& pXmlCancelamento) const;
};
