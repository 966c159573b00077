/*
 * Sends programming, drawer, cheque and authentication commands to the printer and switches the
 * component's messages and low-paper notice. An export resets the error record, checks that the
 * printer is ready where it needs to, and runs the command inside the guard, which turns an
 * exception into a recorded failure and a fixed answer. Exports with nothing to do between these
 * steps use ExecutaPadrao; the others spell the steps out to log or convert arguments, to skip the
 * port test or to answer differently on failure.
 */
#include "printer/CupomatProgramacao.h"

#include "printer/CupomatFormatos.h"
#include "printer/CupomatLarguras.h"
#include "printer/CupomatLog.h"
#include "printer/CupomatPassos.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

void OnMsgPoucoPapelVazio() {}

int Korvel_FI_ProgramaAliquota(const std::string& pAliquota, int pTipo) {
    return ExecutaPadrao("Korvel_FI_ProgramaAliquota", [&] {
        // hundredths of a percent; 0 when unreadable
        int centesimos = 0;
        // "1800" becomes 1800 hundredths, so 18.00 percent. The assignment below makes the 0 hold
        // whatever a failed conversion leaves in the variable.
        if (!TryStrToInt(Trim(pAliquota), centesimos))
            centesimos = 0;
        ComponenteECF().ProgramaAliquota(Currency(centesimos) / Currency(100), pTipo == 0 ? 'T' : 'S', "");
        return 1;
    });
}

int Korvel_FI_ProgramaFormaPagamentoMFD(const std::string& pDescricao, const std::string& pVinculado) {
    const std::string nome = "Korvel_FI_ProgramaFormaPagamentoMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    int vinculado = 0;
    try {
        // Converted outside the guard, so this handler records the failure itself and gives the
        // guard's usual answer, 0.
        vinculado = LeNumeroInteiro(pVinculado);
    } catch (const std::exception& e) {
        RegistraFalha(nome, e.what());
        return 0;
    }
    return ExecutaProtegido(nome, [&] {
        // Just the value 1 marks the method as linked; other numbers count as not linked.
        ComponenteECF().ProgramaFormaPagamento(pDescricao, vinculado == 1, "");
        return 1;
    });
}

int Korvel_FI_ProgramaArredondamento() {
    return ExecutaPadrao("Korvel_FI_ProgramaArredondamento", [] {
        ComponenteECF().MudaArredondamento(true);
        return 1;
    });
}

// There is no port test: without a component, ComponenteECF raises inside the guard and the answer
// is 0.
int Korvel_FI_ProgramaHorarioVerao() {
    RegistraExecucao("Korvel_FI_ProgramaHorarioVerao");
    return ExecutaProtegido("Korvel_FI_ProgramaHorarioVerao:", [] {
        ComponenteECF().MudaHorarioVerao();
        return 1;
    });
}

int Korvel_FI_AcionaGaveta() {
    return ExecutaPadrao("Korvel_FI_AcionaGaveta", [] {
        ComponenteECF().AbreGaveta();
        return 1;
    });
}

int Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms(int pIndice, const std::string& pNome) {
    const std::string nome = "Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    GravaLogDebug("Indice: " + IntToStr(pIndice), KindDebug, nome);
    GravaLogDebug("Totalizador: " + pNome, KindDebug, nome);
    return ExecutaProtegido(nome, [&] {
        auto& ecf = ComponenteECF();
        const std::string indice = CompletaEsquerda(IntToStr(pIndice), 2);
        // An index already in use is not overwritten. The answer is -2, and no failure goes into
        // the error record.
        if (ecf.AchaCNFIndice(indice) != nullptr) {
            GravaLogDebug(IntToStr(pIndice) + " " + pNome + " - Não Inserido", KindDebug, nome);
            return -2;
        }
        ecf.ProgramaComprovanteNaoFiscal(pNome, "", indice);
        return 1;
    });
}

int Korvel_FI_NomeiaRelatorioGerencialMFD(const std::string& pIndice, const std::string& pNome) {
    return ExecutaPadrao("Korvel_FI_NomeiaRelatorioGerencialMFD", [&] {
        auto& ecf = ComponenteECF();
        if (!ecf.TestaSeE_MFD())
            return -10;
        // A report that already has this index keeps its name, and the export still answers 1,
        // unlike the -2 of Korvel_FI_NomeiaTotalizadorNaoSujeitoIcms.
        if (ecf.AchaRGIndice(CompletaEsquerda(pIndice, 2)) == nullptr)
            ecf.ProgramaRelatoriosGerenciais(pNome, pIndice);
        return 1;
    });
}

int Korvel_FI_ProgramaIdAplicativoMFD(const std::string& pNome) {
    const std::string nome = "Korvel_FI_ProgramaIdAplicativoMFD";
    RegistraExecucao(nome);
    return ExecutaProtegido(nome, [&] {
        auto& ecf = ComponenteECF();
        // Other models get nothing sent, yet the caller sees success.
        if (ecf.GetModelo() != ecfBematech)
            return 1;
        GravaLogDebug("Aplicativo: " + pNome, KindDebug, nome);
        ecf.ProgramaIdAplicativoMFD(pNome);
        return 1;
    });
}

int Korvel_ExibeMensagem(const std::string& pFlag) {
    const std::string nome = "Korvel_ExibeMensagem";
    RegistraExecucao(nome);
    GravaLogDebug("ExibeMensagem: " + pFlag, KindDebug, nome);
    auto& estado = EstadoCupomat();
    // Asks the component itself whether it is active instead of reading the port flag.
    if (!estado.ECF || !estado.ECF->Ativo())
        return -5;
    return ExecutaProtegido(
        nome,
        [&] {
            // The comparison is exact: "T" turns messages on, and anything else, "t" included,
            // turns them off. Korvel_DefineModelo sets them off again.
            estado.ECF->ExibeMensagem = pFlag == "T";
            return 1;
        },
        0, TRespostaFalha::SemResposta);
}

const char* Korvel_FI_MensagemPoucoPapel(const std::string& pFlag) {
    const std::string nome = "Korvel_FI_MensagemPoucoPapel";
    RegistraExecucao(nome);
    auto& estado = EstadoCupomat();
    if (!estado.ECF || !estado.ECF->Ativo())
        return "-5";
    // An unknown flag gives an empty text and leaves the handler alone; an inactive printer has
    // already answered "-5".
    if (pFlag != "1" && pFlag != "2")
        return "";
    const int resultado = ExecutaProtegido(nome, [&] {
        GravaLogDebug("Flag: " + pFlag, KindDebug, nome);
        if (pFlag == "1") {
            estado.ECF->OnMsgPoucoPapel = OnMsgPoucoPapelVazio;
            return 1;
        }
        estado.ECF->OnMsgPoucoPapel = nullptr;
        return 2;
    });
    // String literals live as long as the library is loaded, so the caller can keep the pointer
    // and must not free it. A guarded failure gives 0 and so ends up as "0".
    return resultado == 1 ? "1" : resultado == 2 ? "2" : "0";
}

int Korvel_FI_LeituraChequeMFD(char* pCMC7) {
    const std::string local = "Korvel_LeituraChequeMFD";
    RegistraExecucao(local);
    if (!PortaAberta())
        return -5;
    return ExecutaProtegido(
        local,
        [&] {
            const std::string cmc7 = ComponenteECF().LeituraCMC7();
            GravaLogDebug("LeituraCMC7: " + cmc7, KindDebug, local);
            CopiaResposta(pCMC7, cmc7, "Korvel_FI_LeituraChequeMFD", "cmc7");
            // A failed reading answers -1 here instead of the usual 0, so it differs from the -5
            // of a closed port.
            return 1;
        },
        -1);
}

int Korvel_FI_ImprimeChequeMFDEx(const std::string& pBanco, const std::string& pValor, const std::string& pFavorecido,
                                 const std::string& pCidade, const std::string& pData) {
    const std::string nome = "Korvel_FI_ImprimeChequeMFDEx";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    // The arguments are logged as received, before conversion, so the log still shows a date or
    // value that could not be read.
    GravaLogDebug("ImprimeCheque Banco: " + pBanco, KindDebug, nome);
    GravaLogDebug("ImprimeCheque Valor: " + pValor, KindDebug, nome);
    GravaLogDebug("ImprimeCheque Favorecido: " + pFavorecido, KindDebug, nome);
    GravaLogDebug("ImprimeCheque Cidade: " + pCidade, KindDebug, nome);
    GravaLogDebug("ImprimeCheque Data: " + pData, KindDebug, nome);
    return ExecutaProtegido(nome, [&] {
        // Both conversions come before the print command, so an exception in either one answers 0
        // with no cheque sent.
        const TDateTime data = StrToDate(Trim(pData));
        const Currency valor = LeNumeroEscalado(pValor, 100);
        ComponenteECF().ImprimeCheque(pBanco, valor, pFavorecido, pCidade, data, "");
        return 1;
    });
}

int Korvel_FI_AutenticacaoMFD(const std::string& pLinhas, const std::string& pTexto) {
    const std::string nome = "Korvel_FI_AutenticacaoMFD";
    RegistraExecucao(nome);
    if (!PortaAberta())
        return -5;
    GravaLogDebug("Linnhas: " + pLinhas, KindDebug, nome);
    GravaLogDebug("Texto: " + pTexto, KindDebug, nome);
    return ExecutaProtegido(nome, [&] {
        // The line count goes to the component as text, with no conversion here.
        ComponenteECF().AutenticacaoMFD(pLinhas, pTexto);
        return 1;
    });
}
