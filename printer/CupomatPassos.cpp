#include "printer/CupomatPassos.h"

#include "printer/CupomatLog.h"

#include "platform/rtl/Exception.h"

#include <algorithm>

void RegistraExecucao(const std::string& pNomeExport) {
    auto& retorno = EstadoCupomat().Retorno;
    retorno.Codigo = 0;
    retorno.MensagemACBr = std::string(200, ' ');
    retorno.MensagemIF = std::string(200, ' ');
    retorno.Local = "Executando - " + pNomeExport;
    GravaLogECF(retorno);
}

void RegistraFalha(const std::string& pLocal, const std::string& pMensagem) {
    auto& estado = EstadoCupomat();
    estado.Retorno.Codigo = 1000;
    estado.Retorno.MensagemACBr = pMensagem;
    estado.Retorno.MensagemIF = estado.ECF ? estado.ECF->RespostaComando() : std::string();
    estado.Retorno.Local = pLocal;
    GravaLogECF(estado.Retorno);
}

TFiscalPrinter& ComponenteECF() {
    auto& estado = EstadoCupomat();
    if (!estado.ECF)
        throw Exception("Impressora fiscal não definida: execute Korvel_DefineModelo");
    return *estado.ECF;
}

int ExecutaProtegido(const std::string& pLocal, const std::function<int()>& pOperacao, int pFalha) {
    try {
        return pOperacao();
    } catch (const std::exception& e) {
        RegistraFalha(pLocal, e.what());
    } catch (...) {
        RegistraFalha(pLocal, "Erro desconhecido");
    }
    return pFalha;
}

void ExecutaComandoLongo(int pPiso, const std::function<void()>& pComando) {
    auto& ecf = ComponenteECF();
    const int timeOut = ecf.TimeOut;
    const bool exibeMensagem = ecf.ExibeMensagem;
    struct Restaura {
        TFiscalPrinter& Ecf;
        int TimeOut;
        bool ExibeMensagem;
        ~Restaura() {
            Ecf.TimeOut = TimeOut;
            Ecf.ExibeMensagem = ExibeMensagem;
        }
    } restaura{ecf, timeOut, exibeMensagem};
    ecf.ExibeMensagem = true;
    ecf.TimeOut = std::max(timeOut, pPiso);
    pComando();
}
