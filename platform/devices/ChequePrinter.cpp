/*
 * Passes a cheque print request straight to OperacaoNaoDisponivel, by name.
 */
#include "platform/devices/ChequePrinter.h"

#include "platform/devices/NotAvailable.h"

void TACBrCHQ::ImprimirCheque() {
    OperacaoNaoDisponivel("TACBrCHQ.ImprimirCheque");
}
