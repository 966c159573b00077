/*
 * Gives the exports their common course: record the start, test the port, run the operation under
 * guard and record a failure. The last-error record is shared by all of them and rewritten at each
 * start, so the caller must read it before the next export runs.
 */
#include "printer/CupomatPassos.h"

#include "printer/CupomatLog.h"

#include "platform/rtl/Exception.h"

#include <algorithm>

// The blank texts have the width of the "mensagem" answer in the width table. Code 0 stands until
// a failure replaces it, so success needs no further write.
void RegistraExecucao(const std::string& pNomeExport) {
    auto& retorno = EstadoCupomat().Retorno;
    retorno.Codigo = 0;
    retorno.MensagemACBr = std::string(200, ' ');
    retorno.MensagemIF = std::string(200, ' ');
    retorno.Local = "Executando - " + pNomeExport;
    GravaLogECF(retorno);
}

void RegistraFalha(const std::string& pLocal, const std::string& pMensagem) {
    RegistraFalha(pLocal, pMensagem, TRespostaFalha::ComResposta);
}

void RegistraFalha(const std::string& pLocal, const std::string& pMensagem, TRespostaFalha pResposta) {
    auto& estado = EstadoCupomat();
    // The same code for every exception; the message tells them apart.
    estado.Retorno.Codigo = 1000;
    estado.Retorno.MensagemACBr = pMensagem;
    // The component may not exist yet when a failure is recorded, hence the test before asking for
    // its response.
    estado.Retorno.MensagemIF =
        estado.ECF && pResposta == TRespostaFalha::ComResposta ? estado.ECF->RespostaComando() : std::string();
    estado.Retorno.Local = pLocal;
    GravaLogECF(estado.Retorno);
}

bool PortaAberta() {
    return EstadoCupomat().PortaAberta;
}

TFiscalPrinter& ComponenteECF() {
    auto& estado = EstadoCupomat();
    if (!estado.ECF)
        throw Exception("Impressora fiscal não definida: execute Korvel_DefineModelo");
    return *estado.ECF;
}

int ExecutaProtegido(const std::string& pLocal, const std::function<int()>& pOperacao, int pFalha,
                     TRespostaFalha pResposta) {
    // Handlers are tried in order, so the special type stands before the general one; it drops the
    // printer's response whatever pResposta says. The last handler keeps exceptions of other types
    // from reaching the caller.
    try {
        return pOperacao();
    } catch (const EFalhaSemResposta& e) {
        RegistraFalha(pLocal, e.what(), TRespostaFalha::SemResposta);
    } catch (const std::exception& e) {
        RegistraFalha(pLocal, e.what(), pResposta);
    } catch (...) {
        RegistraFalha(pLocal, "Erro desconhecido", pResposta);
    }
    return pFalha;
}

int ExecutaPadrao(const std::string& pNome, const std::function<int()>& pOperacao) {
    RegistraExecucao(pNome);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(pNome, pOperacao);
}

// Raises when no printer is defined, so it belongs inside an operation run by ExecutaProtegido.
void ExecutaComandoLongo(int pPiso, const std::function<void()>& pComando) {
    auto& ecf = ComponenteECF();
    const int timeOut = ecf.TimeOut;
    const bool exibeMensagem = ecf.ExibeMensagem;
    // Restores both settings in its destructor, so they come back even when the command raises.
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
    // A floor, not a fixed value: with pPiso 30 a timeout of 5 becomes 30 and one of 60 stays.
    ecf.TimeOut = std::max(timeOut, pPiso);
    pComando();
}
