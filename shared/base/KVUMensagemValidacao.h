#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

enum TEnumTipMsg { tpErro = 0, tpAviso = 1, tpInfo = 2, tpDebug = 3 };

// One validation message gathered before a record is saved.
class TMensagemValidacao : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TEnumTipMsg Tipo = tpErro;
    std::string Mensagem;
    std::string Identificacao;
    TDateTime DataHora;

    // "Erro", "Aviso", "Informativo", "Debug"; empty for any other value.
    std::string TipoToString() const;
};
