/*
 * Holds the data of block T: an opening and a closing record that add nothing to their bases, and
 * between them a list of ticket totals.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

class TRegistroT1 : public TRegistroX1 {};

// Tickets of one day, series and tax rate.
class TRegistroT2 {
public:
    // Starts true, so a record counts as valid until the caller clears it.
    bool RegistroValido = true;
    TDateTime DT_MOV;
    std::string TP_DOCTO;
    std::string SERIE;
    int32_t NUM_BILH_I = 0;
    int32_t NUM_BILH_F = 0;
    std::string NUM_ECF;
    int32_t CRZ = 0;
    std::string CFOP;
    Currency VL_CONT;
    Currency VL_BASECALC;
    Currency ALIQ;
    Currency VL_IMPOSTO;
    Currency VL_ISENTAS;
    Currency VL_OUTRAS;
};

using TRegistroT2List = TRegistroList<TRegistroT2>;

class TRegistroT9 : public TRegistroX9 {};
