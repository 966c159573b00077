/*
 * Shows the program's messages by passing ShowMessageBox to ExibeMensagemPor and returning its
 * result; the error form appends the causing text and ignores the button.
 */
#include "sales/foundation/KVUMensagem.h"

#include "platform/ui/MessageBox.h"
#include "shared/log/KVUCaixaMensagem.h"

int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo, const std::string& pLocal) {
    return ExibeMensagemPor(pMensagem, pCaption, pTipo, pLocal, ShowMessageBox);
}

void ExibeErroOriginal(const std::string& pMensagem, const std::string& pErroOriginal) {
    ExibeMensagem(pMensagem + "\r\r*** Mensagem original:\r" + pErroOriginal, "Erro", 0, "");
}
