/*
 * Implements the label printing operations by raising EOperacaoNaoDisponivel with the operation's
 * qualified name, so the message tells which call was attempted.
 */
#include "platform/devices/LabelPrinter.h"

#include "platform/devices/NotAvailable.h"

// Parameters are unnamed because none is used.
void TACBrETQ::ImprimirTexto(TACBrETQOrientacao, const std::string&, int, int, int, int, const std::string&) {
    OperacaoNaoDisponivel("TACBrETQ.ImprimirTexto");
}

void TACBrETQ::ImprimirBarras(TACBrETQOrientacao, TACBrTipoCodBarra, int, int, int, int, const std::string&, int,
                              TACBrETQBarraExibeCodigo) {
    OperacaoNaoDisponivel("TACBrETQ.ImprimirBarras");
}

void TACBrETQ::Imprimir(int, int) {
    OperacaoNaoDisponivel("TACBrETQ.Imprimir");
}
