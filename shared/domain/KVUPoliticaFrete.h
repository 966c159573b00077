#pragma once

#include "shared/base/KVUKorvelObject.h"

// Code reference: the freight policy of a quote or freight, by its code in the back-office table.
class TPoliticaFrete : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    int Codigo = 0;
};
