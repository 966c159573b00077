/*
 * Holds the price table as plain values: one establishment record, a list of priced goods or
 * services that carry no CNPJ of their own, and a record for the total.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"

#include <string>

class TRegistroP1 : public TRegistroX1 {};

// Price of a good or service.
class TRegistroP2 {
public:
    bool RegistroValido = true;
    std::string COD_MERC_SERV;
    std::string CEST;
    std::string NCM;
    std::string DESC_MERC_SERV;
    std::string UN_MED;
    std::string IAT;
    std::string IPPT;
    std::string ST;
    Currency ALIQ;
    Currency VL_UNIT;
};

using TRegistroP2List = TRegistroList<TRegistroP2>;

class TRegistroP9 : public TRegistroX9 {};
