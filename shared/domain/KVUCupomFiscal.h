#pragma once

#include "shared/domain/KVUDocEmitido.h"

// A fiscal-printer coupon; its document number is the operation counter.
class TCupomFiscal : public TDocEmitido {
public:
    using TDocEmitido::TDocEmitido;

    int Coo = 0;
    int Ccf = 0;
    int Cro = 0;

    // Stores Coo into Documento first.
    int GetDocumento() override {
        Documento = Coo;
        return Documento;
    }
};

class TCupomFiscalItem : public TDocEmitidoItem {
public:
    using TDocEmitidoItem::TDocEmitidoItem;
};
