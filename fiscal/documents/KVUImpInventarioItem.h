#pragma once

#include "fiscal/documents/KVUImpRegistro.h"
#include "platform/rtl/Currency.h"

#include <string>

// One stock-count item row of TI_IIN.
class TImpInventarioItem : public TImpRegistro {
public:
    std::string CodExternoInventario;
    // The grade cell's outside code and unique reference.
    std::string CodExternoProduto;
    std::string RefUnicaProduto;
    Currency QuantidadeContada;
};
