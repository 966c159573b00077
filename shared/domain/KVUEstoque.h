#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>
#include <string>

// A stock location goods leave from or return to.
class TEstoque : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
    std::string Descricao;
};

class TEstoqueHelper {
public:
    static std::unique_ptr<TEstoque> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TEstoque* pObject);
};
