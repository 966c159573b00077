#pragma once

#include "platform/rtl/MessageAnswerer.h"
#include "sales/foundation/KVUMensagem.h"

#include <string>

// The kinds of the program's message box; the buttons it returns are the answerer's (idOK, idCancel, idYes,
// idNo).
enum class TTipoMensagem {
    Erro = 0,          // error, also written to the error log
    Aviso = 1,         // warning
    Informacao = 2,    // information
    SimNao = 3,        // Yes/No question
    SimNaoCancela = 4, // Yes/No/Cancel question
    OkCancela = 5,     // OK/Cancel question
    ErroSemLog = 6,    // error, not written to the error log
};

inline int ExibeMensagem(const std::string& pMensagem, const std::string& pCaption, TTipoMensagem pTipo,
                         const std::string& pLocal = std::string()) {
    return ExibeMensagem(pMensagem, pCaption, static_cast<int>(pTipo), pLocal);
}
