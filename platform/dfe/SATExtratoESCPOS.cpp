#include "platform/dfe/SATExtratoESCPOS.h"

#include "platform/devices/NotAvailable.h"

void TACBrSATExtratoESCPOS::ImprimirExtrato(const std::string& /*pXmlCFe*/) {
    OperacaoNaoDisponivel("TACBrSATExtratoESCPOS.ImprimirExtrato");
}

void TACBrSATExtratoESCPOS::ImprimirExtratoCancelamento(const std::string& /*pXmlCFe*/,
                                                        const std::string& /*pXmlCancelamento*/) {
    OperacaoNaoDisponivel("TACBrSATExtratoESCPOS.ImprimirExtratoCancelamento");
}
