#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// A recurring commitment that a document pays.
class TCompromissoRepetitivo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Filial;
    std::string Sequen;
};
