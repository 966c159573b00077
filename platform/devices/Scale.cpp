/*
 * Answers a request for the weight by raising; the timeout is ignored.
 */
#include "platform/devices/Scale.h"

#include "platform/devices/NotAvailable.h"

double TACBrBAL::LePeso(int /*pMillisecTimeOut*/) {
    OperacaoNaoDisponivel("TACBrBAL.LePeso");
}
