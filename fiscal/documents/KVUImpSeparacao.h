#pragma once

#include "fiscal/documents/KVUImpRegistro.h"
#include "platform/rtl/Currency.h"

#include <string>

// One goods separation row of TI_SEP.
class TImpSeparacao : public TImpRegistro {
public:
    std::string Filial;
    std::string Sequen;
    Currency Contem;
    Currency QtdFaltas;
    // The external code of the manifest the package goes on; read only when the back office has manifests.
    std::string CodigoExternoRomaneio;
};
