#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the situation of a task, by its code in the back-office table.
class TSituacaoDeTarefa : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
