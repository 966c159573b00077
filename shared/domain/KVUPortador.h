#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// A holder of receivables: bank, card network, fiscal printer and the like. Neither
// constructor sets a key.
class TPortador : public TKorvelObject {
public:
    TPortador() = default;
    explicit TPortador(int pCodigo) : Codigo(pCodigo) {}

    int Codigo = 0;
    TEnumTipoPortador TipoPortador = TEnumTipoPortador::tpBancos;
    std::string Descricao;
};

class TPortadorHelper {
public:
    static std::unique_ptr<TPortador> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TPortador* pObject);
};
