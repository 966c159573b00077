#pragma once

#include "platform/rtl/Exception.h"

#include <string>

// An operation of a component whose protocol or service this platform does not offer.
KORVEL_EXCEPTION_CLASS(EOperacaoNaoDisponivel, Exception);

// Raises EOperacaoNaoDisponivel naming the operation.
[[noreturn]] void OperacaoNaoDisponivel(const std::string& pOperacao);
