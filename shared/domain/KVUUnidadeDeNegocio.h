/*
 * Adds a description text to the common base object's constructors.
 */
#pragma once

#include "shared/base/KVUKorvelObject.h"

#include <string>

// A business unit.
class TUnidadeDeNegocio : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string Descricao;
};
