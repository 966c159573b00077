#pragma once

#include "platform/rtl/MessageAnswerer.h"

#include <string>

// The message routine's rules, apart from how a box is shown. Kinds: 1 warning, 2 information,
// 3 Yes/No, 4 Yes/No/Cancel, 5 OK/Cancel, any other an error box; text and caption cut to 4 096 characters.
TMessageRequest PedidoMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo);

// Shows the kind's box through pMostra and returns its answer; kind 0 then also writes the error log.
int ExibeMensagemPor(const std::string& pMensagem, const std::string& pCaption, int pTipo, const std::string& pLocal,
                     int (*pMostra)(const TMessageRequest&));
