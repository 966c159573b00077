/*
 * Hands messages to ExibeMensagemPor, with Responde as the function that supplies the button.
 */
#include "fiscal/dataaccess/signatures/KVUMensagemFiscora.h"

#include "shared/log/KVUCaixaMensagem.h"

namespace fiscora {

namespace {

int Responde(const TMessageRequest& pPedido) {
    // Set beforehand, so the first button stands when no answerer replies.
    int botao = FirstButton(pPedido.Buttons);
    AskMessageAnswerer(pPedido, botao);
    return botao;
}

} // namespace

int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo, const std::string& pLocal) {
    return ExibeMensagemPor(pMensagem, pCaption, pTipo, pLocal, Responde);
}

} // namespace fiscora
