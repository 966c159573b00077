#pragma once

#include "fiscal/middleware/KVUGuarda.h"
#include "shared/json/KVUJSONFwd.h"

#include <memory>

// The JSON form of a vault row (keys gua_...), as rows travel between stores.
class TGuardaHelper {
public:
    static TJSONValue toJSON(TGuarda& pGuarda);
    // A missing object gives a record of the reading defaults.
    static std::unique_ptr<TGuarda> fromJSON(const TJSONValue* pJsonObj);
    // One record per element of the array "ListaGuarda"; empty without it.
    static std::unique_ptr<TListaGuarda> fromJSON2List(const TJSONValue* pJsonObj);
};
