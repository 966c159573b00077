#include "platform/dfe/NFeDANFeESCPOS.h"

#include "platform/devices/NotAvailable.h"

void TACBrNFeDANFeESCPOS::ImprimirDANFE() {
    OperacaoNaoDisponivel("TACBrNFeDANFeESCPOS.ImprimirDANFE");
}

void TACBrNFeDANFeESCPOS::ImprimirDANFEPDF() {
    OperacaoNaoDisponivel("TACBrNFeDANFeESCPOS.ImprimirDANFEPDF");
}
