/*
 * Converts the message format between its enum and the one-letter text that is written to the mail
 * row.
 */
#include "fiscal/documents/KVUEmail.h"

std::string TEmail::GetTipoMensagemStr() const {
    return TipoMensagem == TEnumEmailTipoMensagem::etmTxt ? "T" : "R";
}

void TEmail::SetTipoMensagemStr(const std::string& Value) {
    if (Value == "R")
        TipoMensagem = TEnumEmailTipoMensagem::etmRtf;
    else if (Value == "T")
        TipoMensagem = TEnumEmailTipoMensagem::etmTxt;
}
