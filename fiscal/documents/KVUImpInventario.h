#pragma once

#include "fiscal/documents/KVUImpRegistro.h"
#include "platform/rtl/Currency.h"

#include <string>

// One stock count row of TI_INV.
class TImpInventario : public TImpRegistro {
public:
    std::string CodigoExterno;
    std::string Filial;
    // The user's nickname.
    std::string Usuario;
    std::string Descricao;
    // The stock's description.
    std::string SubEstoque;
};
