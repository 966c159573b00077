#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the lost-sale reason of a quote, by its code in the back-office table.
class TVendaPerdida : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
