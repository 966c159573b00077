/*
 * A plain record of a code and its description, without logic.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// Species of transported volumes.
class TEspecie : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
    std::string Descricao;
};
