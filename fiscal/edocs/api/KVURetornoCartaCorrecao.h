#pragma once

#include "platform/rtl/TDateTime.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// The answer of an accepted correction letter, handed to the caller in the envelope's free content.
class TRetornoCartaCorrecao {
public:
    std::string XMLCartaCorrecao;
    std::string XMLNota;
    int Status = 0;
    std::string NumeroProtocolo;
    TDateTime DataRegistro;
};

class TRetornoCartaCorrecaoHelper {
public:
    static TJSONValue toJSON(const TRetornoCartaCorrecao& pObject);
    // Absent keys read as empty; a value that is no object raises.
    static std::unique_ptr<TRetornoCartaCorrecao> fromJSON(const TJSONValue* pJsonObj);
};
