/*
 * Writes last-error records and debug traces as lines of one log, opening the file anew for each
 * line.
 */
#include "printer/CupomatLog.h"

#include "shared/base/KVUFuncoes.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/ExportText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

#include <fstream>

void GravaLogECF(const TRetornoImpressora& pRetorno) {
    // The guard covers the building of the line and the folder lookup as well as the write.
    try {
        std::string linha = DateTimeToStr(Now()) + " - ";
        const std::string local = Trim(pRetorno.Local);
        if (!local.empty())
            linha += local + " - ";
        // Trim reduces the 200-blank messages set by RegistraExecucao to nothing.
        linha += IntToStr(pRetorno.Codigo) + " - " + Trim(pRetorno.MensagemIF) + " - " + Trim(pRetorno.MensagemACBr);
        // Binary mode keeps the "\r\n" below as written, without a second carriage return on
        // Windows.
        std::ofstream out(DiretorioLog("") + "Cupomat.LOG", std::ios::binary | std::ios::app);
        out << ExportResultBytes(linha) << "\r\n";
    } catch (const std::exception&) {
        // a failing log write never changes an export's result
    }
}

// The kind goes into MensagemIF because that field is printed before the message.
void GravaLogDebug(const std::string& pMensagem, const std::string& pTipo, const std::string& pLocal) {
    TRetornoImpressora registro;
    registro.MensagemIF = pTipo;
    registro.MensagemACBr = pMensagem;
    registro.Local = pLocal;
    GravaLogECF(registro);
}
