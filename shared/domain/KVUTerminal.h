#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the terminal of a quote item, by its code in the back-office table.
class TTerminal : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
