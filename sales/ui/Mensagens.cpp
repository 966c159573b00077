#include "sales/ui/Mensagens.h"

#include "platform/rtl/StrUtils.h"
#include "platform/ui/MessageBox.h"
#include "shared/log/KVULogErro.h"

namespace {

constexpr int kTamanhoMaximo = 4096;

struct TEstiloMensagem {
    TMsgIcon icone;
    TMsgButtons botoes;
};

// Index = kind; kinds outside the table show the style of kind 0 without logging.
constexpr TEstiloMensagem kEstilos[] = {
    {miError, mbOK},       {miWarning, mbOK},        {miInformation, mbOK},
    {miQuestion, mbYesNo}, {miQuestion, mbYesNoCancel}, {miQuestion, mbOKCancel},
};

} // namespace

int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, int pTipo, const std::string& pLocal) {
    const std::string texto = Copy(pMensagem, 1, kTamanhoMaximo);
    // the caption's buffer is as long as the text's: a longer caption is cut, not overrun
    const std::string caption = Copy(pCaption, 1, kTamanhoMaximo);
    const bool conhecido = pTipo >= 0 && pTipo < static_cast<int>(std::size(kEstilos));
    const TEstiloMensagem estilo = conhecido ? kEstilos[pTipo] : kEstilos[0];
    const int resultado = ShowMessageBox({texto, caption, estilo.icone, estilo.botoes});
    if (pTipo == 0)
        GravaLogErro(texto, caption, pLocal);
    return resultado;
}

void ExibeErroOriginal(const std::string& pMensagem, const std::string& pMensagemOriginal) {
    ExibeMensagem(pMensagem + "\r\r*** Mensagem original:\r" + pMensagemOriginal, "Erro", 0, "");
}
