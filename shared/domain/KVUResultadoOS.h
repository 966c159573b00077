#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the result of a service item, by its code in the back-office table.
class TResultadoOS : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
