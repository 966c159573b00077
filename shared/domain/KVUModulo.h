#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the system module of a task, by its code in the back-office table.
class TModulo : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
