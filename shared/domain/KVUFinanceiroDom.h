#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the finance domain of a quote, by its code in the back-office table.
class TFinanceiroDom : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
