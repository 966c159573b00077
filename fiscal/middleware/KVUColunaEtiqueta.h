#pragma once

#include "fiscal/middleware/KVULinhaEtiqueta.h"
#include "shared/base/KVUKorvelList.h"

// A column of a label, keyed by its Id: its lines, owned, in the layout's order.
class TColunaEtiqueta : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TKorvelList<TLinhaEtiqueta> Linhas;
};
