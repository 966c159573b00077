/*
 * Declares the payment-total record whose list SaveToFile_RegistrosPAF checks, leaving the A block
 * out when it is empty.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// Daily totals by means of payment.
class TRegistroA2 {
public:
    bool RegistroValido = true;
    TDateTime DT;
    std::string MEIO_PGTO;
    std::string TIPO_DOC;
    Currency VL;
};

using TRegistroA2List = TRegistroList<TRegistroA2>;
