/*
 * Holds the data of block B: an establishment header, a list of board replacements and a closing
 * record whose inherited TOT_REG counts the B2 lines written.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

class TRegistroB1 : public TRegistroX1 {};

// Replacement of the electronic pump-management board.
class TRegistroB2 {
public:
    // Passed to MontaLinha along with the record.
    bool RegistroValido = true;
    std::string BOMBA;
    std::string BICO;
    TDateTime DATA;
    TDateTime HORA;
    std::string MOTIVO;
    std::string CNPJ_EMPRESA;
    std::string CPF_TECNICO;
    std::string NRO_LACRE_ANTES;
    std::string NRO_LACRE_APOS;
    Currency ENCERRANTE_ANTES;
    Currency ENCERRANTE_APOS;
};

using TRegistroB2List = TRegistroList<TRegistroB2>;

class TRegistroB9 : public TRegistroX9 {};
