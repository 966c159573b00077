#pragma once

#include "platform/rtl/Exception.h"
#include "shared/base/KVUKorvelException.h"

#include <string>

namespace verificacoes_pedix {

// A check or save refused: the caller shows the message; an empty one stops without a message.
[[noreturn]] inline void Recusa(const std::string& pMensagem) {
    throw TKorvelException(pMensagem);
}

} // namespace verificacoes_pedix
