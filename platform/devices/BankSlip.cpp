/*
 * Hands each bank-slip operation to OperacaoNaoDisponivel with its component and method name,
 * doing no printing or file work itself.
 */
#include "platform/devices/BankSlip.h"

#include "platform/devices/NotAvailable.h"

void TACBrBoleto::Imprimir() {
    OperacaoNaoDisponivel("TACBrBoleto.Imprimir");
}

void TACBrBoleto::GerarPDF() {
    OperacaoNaoDisponivel("TACBrBoleto.GerarPDF");
}

void TACBrBoleto::GerarRemessa(int /*pNumeroRemessa*/) {
    OperacaoNaoDisponivel("TACBrBoleto.GerarRemessa");
}

void TACBrBoleto::LerRetorno() {
    OperacaoNaoDisponivel("TACBrBoleto.LerRetorno");
}
