/*
 * Sets up the printer component, opens and closes its port, and reports the last recorded error
 * and the library's version. The exports share EstadoCupomat(), which holds the component, the
 * port flag, the chosen speed and the error record. A speed has to be set before
 * Korvel_DefineModelo, which copies it into the component; Korvel_FI_AbrePortaSerial then
 * activates that component. Closing an open port destroys the component, so the model must be
 * defined again before the next opening.
 */
#include "printer/CupomatPorta.h"

#include "printer/CupomatLarguras.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatModelos.h"
#include "printer/CupomatPassos.h"

#include "shared/base/KVUFuncoes.h"
#include "shared/system/KVUFuncoesVersao.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <dlfcn.h>

namespace {

// The file that holds this code: the library, or the program it is linked into.
std::string ArquivoDaBiblioteca() {
    Dl_info info{};
    // dladdr answers 0 when the address lies in no loaded object, and the file name can be null
    // even on success, hence both tests.
    if (dladdr(reinterpret_cast<void*>(&CopiaVersaoDll), &info) == 0 || info.dli_fname == nullptr)
        throw Exception("Não foi possível localizar o arquivo Cupomat.dll");
    return info.dli_fname;
}

} // namespace

void OnPAFCalcEADVazio(const std::string& /*pArquivo*/) {}

int Korvel_DefineModelo(const std::string& pModelo, const std::string& pPorta, int pTimeOut) {
    return ExecutaProtegido("Korvel_DefineModelo", [&] {
        auto& estado = EstadoCupomat();
        // Looked up before any state changes: an exception here leaves the port flag and the
        // component as they were.
        const TFiscalPrinterModel modelo = ModeloPorNome(pModelo);
        estado.PortaAberta = false;
        // A second call reuses the existing component and deactivates it before the new settings
        // go in.
        if (!estado.ECF)
            estado.ECF = std::make_unique<TFiscalPrinter>(ConfiguracaoAtual().Drivers);
        auto& ecf = *estado.ECF;
        ecf.SetAtivo(false);
        ecf.SetModelo(modelo);
        ecf.Porta = pPorta;
        ecf.TimeOut = pTimeOut;
        ecf.ArqLOG = DiretorioLog("") + "ACBrECF.log";
        ecf.ReTentar = false;
        ecf.BloqueiaMouseTeclado = false;
        ecf.ExibeMensagem = false;
        ecf.OnPAFCalcEAD = OnPAFCalcEADVazio;
        // 0 or a negative speed leaves the component's own value in place.
        if (estado.Velocidade > 0)
            ecf.Velocidade = estado.Velocidade;
        estado.DescarregamentoInstalado = true;
        return 1;
    });
}

// The flag drops before the attempt, so a failed activation leaves the port marked closed. Failure
// answers -5, the same code other exports give for a closed port.
int Korvel_FI_AbrePortaSerial() {
    RegistraExecucao("Korvel_FI_AbrePortaSerial");
    auto& estado = EstadoCupomat();
    estado.PortaAberta = false;
    return ExecutaProtegido(
        "Korvel_FI_AbrePortaSerial",
        [&] {
            auto& ecf = ComponenteECF();
            if (!ecf.Ativo())
                ecf.Ativar();
            estado.PortaAberta = true;
            return 1;
        },
        -5);
}

// Closing a port that is not open counts as success and keeps the component.
int Korvel_FI_FechaPortaSerial() {
    auto& estado = EstadoCupomat();
    if (!estado.PortaAberta)
        return 1;
    return ExecutaProtegido(
        "Korvel_FI_FechaPortaSerial",
        [&] {
            // If this raises, the flag and the component both survive and the answer is -9, so the
            // caller can try again.
            ComponenteECF().Desativar();
            estado.PortaAberta = false;
            GravaLogDebug("Porta liberada com sucesso!", KindDebug, "Korvel_FI_FechaPortaSerial");
            estado.ECF.reset();
            return 1;
        },
        -9);
}

int Korvel_FI_DefineVelocidade(int pVelocidade) {
    RegistraExecucao("Korvel_FI_DefineVelocidade");
    return ExecutaProtegido("Korvel_FI_DefineVelocidade", [&] {
        GravaLogDebug("Velocidade: " + IntToStr(pVelocidade), KindDebug, "Korvel_FI_DefineVelocidade");
        EstadoCupomat().Velocidade = pVelocidade;
        return 1;
    });
}

int Korvel_FI_PathDll(const std::string& pPasta) {
    auto& estado = EstadoCupomat();
    try {
        ComponenteECF().SetPathDLL(CaminhoLocal(ConfiguracaoAtual(), pPasta));
    } catch (const std::exception& e) {
        // Recorded with code 0 and the answer left as it was: the export answers 0 in any case.
        estado.Retorno.Codigo = 0;
        estado.Retorno.MensagemACBr = e.what();
        estado.Retorno.Local = "PathDll";
        GravaLogECF(estado.Retorno);
    }
    return 0;
}

int Korvel_RetornoImpressora(int* pCodigo, char* pMensagem) {
    // RegistraExecucao is not called here, because it would wipe the very record this export hands
    // out.
    const auto& retorno = EstadoCupomat().Retorno;
    // an empty record (the first call of a process) still leaves the caller a terminated text
    CopiaResposta(pMensagem, retorno.MensagemACBr, "Korvel_RetornoImpressora", "mensagem");
    if (pCodigo != nullptr)
        *pCodigo = retorno.Codigo;
    return 1;
}

int CopiaVersaoDll(char* pBuffer, const std::string& pNomeExport) {
    RegistraExecucao(pNomeExport);
    return ExecutaProtegido(pNomeExport, [&] {
        const std::string versao = TFuncoesVersao::GetFileVersion(ArquivoDaBiblioteca(), fvDLLKorvel);
        GravaLogDebug("Cupomat.dll - " + pNomeExport + ": " + versao, KindDebug, pNomeExport);
        CopiaResposta(pBuffer, versao, pNomeExport, "versao");
        return 1;
    });
}

int Korvel_FI_VersaoDll(char* pVersao) {
    return CopiaVersaoDll(pVersao, "Korvel_FI_VersaoDll");
}

int Korvel_Versao(char* pVersao) {
    return CopiaVersaoDll(pVersao, "Korvel_Versao");
}

// Reasons other than detach are ignored. A component whose port was never opened passes the test
// below, but the close then returns without touching it.
void MyDLLProc(int pReason) {
    if (pReason != DLL_PROCESS_DETACH)
        return;
    GravaLogDebug("Descarregando DLL", KindDebug, "MyDLLProc");
    if (EstadoCupomat().ECF)
        Korvel_FI_FechaPortaSerial();
}
