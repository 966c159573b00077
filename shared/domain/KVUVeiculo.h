#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the delivery vehicle of a quote, by its code in the back-office table.
class TVeiculo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
