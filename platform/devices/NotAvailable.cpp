/*
 * Builds the message and throws, so control does not return to the caller.
 */
#include "platform/devices/NotAvailable.h"

void OperacaoNaoDisponivel(const std::string& pOperacao) {
    throw EOperacaoNaoDisponivel("Operação não disponível nesta plataforma: " + pOperacao);
}
