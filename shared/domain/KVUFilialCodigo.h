#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// A record keyed by branch (characters 1 to 3) and code (characters 4 on).
class TFilialCodigo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string GetFilial() const;
    std::string GetCodigo() const;
};
