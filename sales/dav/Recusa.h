#pragma once

#include "platform/rtl/Exception.h"
#include "shared/base/KVUKorvelException.h"

#include <string>

namespace verificacoes_pedix {

// A check or save refused: the caller shows the message; an empty one stops without a message.
[[noreturn]] inline void Recusa(const std::string& pMensagem) {
    throw TKorvelException(pMensagem);
}

// A rule whose body is still the screen's, reached on a document without one.
[[noreturn]] inline void NaTela(const char* pNome) {
    throw Exception(std::string("Operação não disponível sem a tela do DAV: TDocumentoPedix.") + pNome);
}

} // namespace verificacoes_pedix
