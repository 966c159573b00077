/*
 * Turns a message kind into a box request and shows it through a function the caller supplies,
 * which keeps these rules apart from any real screen. ExibeMensagemPor builds the request, waits
 * for the answer and then, for kind 0, logs the text and caption as already shortened.
 */
#include "shared/log/KVUCaixaMensagem.h"

#include "platform/rtl/StrUtils.h"
#include "shared/log/KVULogErro.h"

namespace {

constexpr int TamanhoMaximo = 4096;

} // namespace

TMessageRequest PedidoMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo) {
    TMessageRequest pedido;
    pedido.Text = Copy(pMensagem, 1, TamanhoMaximo);
    pedido.Caption = Copy(pCaption, 1, TamanhoMaximo);
    // Kinds that set no buttons here keep the default of TMessageRequest.
    switch (pTipo) {
    case 1:
        pedido.Icon = miWarning;
        break;
    case 2:
        pedido.Icon = miInformation;
        break;
    case 3:
        pedido.Icon = miQuestion;
        pedido.Buttons = mbYesNo;
        break;
    case 4:
        pedido.Icon = miQuestion;
        pedido.Buttons = mbYesNoCancel;
        break;
    case 5:
        pedido.Icon = miQuestion;
        pedido.Buttons = mbOKCancel;
        break;
    default:
        pedido.Icon = miError;
        break;
    }
    return pedido;
}

int ExibeMensagemPor(const std::string& pMensagem, const std::string& pCaption, int pTipo, const std::string& pLocal,
                     int (*pMostra)(const TMessageRequest&)) {
    const TMessageRequest pedido = PedidoMensagem(pMensagem, pCaption, pTipo);
    const int resposta = pMostra(pedido);
    // Another kind with the error icon, such as 9, shows its box without being logged.
    if (pTipo == 0)
        GravaLogErro(pedido.Text, pedido.Caption, pLocal);
    return resposta;
}
