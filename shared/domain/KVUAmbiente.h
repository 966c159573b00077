#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the room or setting of a quote item, by its code in the back-office table.
class TAmbiente : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
