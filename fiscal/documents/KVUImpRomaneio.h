#pragma once

#include "fiscal/documents/KVUImpRegistro.h"
#include "platform/rtl/Currency.h"

#include <string>

// One delivery manifest row of TI_ROM.
class TImpRomaneio : public TImpRegistro {
public:
    std::string FilialRomaneio;
    std::string CodigoExterno;
    std::string FilialMotorista;
    std::string CodigoMotorista;
    std::string Placa;
    // The manifest's status letter.
    std::string SituacaoRomaneio;
};
