#include "sales/foundation/KVUMensagem.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/MessageBox.h"
#include "shared/log/KVULogErro.h"

namespace {

constexpr int TamanhoMaximo = 4096;

} // namespace

int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo, const std::string& pLocal) {
    const std::string texto = Copy(pMensagem, 1, TamanhoMaximo);
    TMessageRequest pedido;
    pedido.Text = texto;
    pedido.Caption = Copy(pCaption, 1, TamanhoMaximo);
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
    const int resposta = ShowMessageBox(pedido);
    if (pTipo == 0)
        GravaLogErro(texto, pCaption, pLocal);
    return resposta;
}

void ExibeErroOriginal(const std::string& pMensagem, const std::string& pErroOriginal) {
    ExibeMensagem(pMensagem + "\r\r*** Mensagem original:\r" + pErroOriginal, "Erro", 0, "");
}
