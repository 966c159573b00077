#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the credit approval of a quote, by its code in the back-office table.
class TAprovacaoCredito : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
