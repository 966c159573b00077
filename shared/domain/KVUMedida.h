#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/base/KVUMensagemValidacaoList.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// A unit of measure; its symbol starts as the key.
class TMedida : public TKorvelObject {
public:
    explicit TMedida(const std::string& pChave = std::string()) : TKorvelObject(pChave), UniMed(pChave) {}

    bool Medati = false;
    std::string UniMed;
    std::string Desmed;

    // One error when the description equals the symbol, else nullptr.
    std::unique_ptr<TMensagemValidacaoList> Validar() const;
};

class TMedidaHelper {
public:
    static std::unique_ptr<TMedida> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TMedida* pObject);
};
