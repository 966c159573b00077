#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/base/KVUMensagemValidacaoList.h"
#include "shared/domain/KVUMedida.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// A package: a unit with the number of product units it holds.
class TEmbalagem : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    double FatconEmb = 0;
    // The package's unit; shared with the product and the other records that hold it.
    std::shared_ptr<TMedida> Medida;

    // Always a list; one error when the factor is not above zero.
    std::unique_ptr<TMensagemValidacaoList> Validar() const;
};

class TEmbalagemHelper {
public:
    static std::unique_ptr<TEmbalagem> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TEmbalagem* pObject);
};
