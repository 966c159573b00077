#pragma once

#include "shared/domain/KVUDocEmitido.h"

// An NF-e, NFC-e, CF-e SAT or NFS-e.
class TDocEmitidoEletronico : public TDocEmitido {
public:
    using TDocEmitido::TDocEmitido;
};

class TDocEmitidoEletronicoItem : public TDocEmitidoItem {
public:
    using TDocEmitidoItem::TDocEmitidoItem;
};
