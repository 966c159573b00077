/*
 * Holds the data of block C: the establishment header, a list of fuel supplies and a closing
 * record for their count.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

class TRegistroC1 : public TRegistroX1 {};

// Fuel supply and pump totaliser readings.
class TRegistroC2 {
public:
    bool RegistroValido = true;
    std::string ID_ABASTECIMENTO;
    std::string TANQUE;
    std::string BOMBA;
    std::string BICO;
    std::string COMBUSTIVEL;
    TDateTime DATA_ABASTECIMENTO;
    TDateTime HORA_ABASTECIMENTO;
    Currency ENCERRANTE_INICIAL;
    Currency ENCERRANTE_FINAL;
    // Decides whether NRO_SERIE_ECF, DATA and HORA reach the line; COO and NRO_NOTA_FISCAL are
    // written whatever the status.
    std::string STATUS_ABASTECIMENTO;
    std::string NRO_SERIE_ECF;
    TDateTime DATA; // of the fiscal document
    TDateTime HORA;
    int32_t COO = 0;
    int32_t NRO_NOTA_FISCAL = 0;
    Currency VOLUME;
};

using TRegistroC2List = TRegistroList<TRegistroC2>;

class TRegistroC9 : public TRegistroX9 {};
