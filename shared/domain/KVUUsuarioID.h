#pragma once

#include "shared/base/KVUKorvelObject.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>

// The access-register row (CODUID) of the writer of a record.
class TUsuarioID : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};

class TUsuarioIDHelper {
public:
    static std::unique_ptr<TUsuarioID> fromJSON(const TJSONValue* pJsonObj);
    static TJSONValue toJSON(const TUsuarioID* pObject);
};
