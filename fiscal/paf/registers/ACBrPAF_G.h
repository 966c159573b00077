/*
 * Holds one flat kind of record for block G, with the CNPJ and the printer data in the record
 * itself instead of a header.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// Day's totals of a toll booth by vehicle category.
class TRegistroG2 {
public:
    std::string CNPJ;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string TIPO_ECF;
    std::string MARCA_ECF;
    std::string MODELO_ECF;
    int32_t NUM_CAB = 0;
    TDateTime DT;
    int32_t COO_INI = 0;
    int32_t COO_FIN = 0;
    int32_t CCF_INI = 0;
    int32_t CCF_FIN = 0;
    Currency VL_2EIX_SIMPLES;
    Currency VL_2EIX_SIMPLES_MOTO;
    Currency VL_2EIX_DUPLA;
    Currency VL_3EIX_SIMPLES;
    Currency VL_3EIX_DUPLA;
    Currency VL_4EIX_SIMPLES;
    Currency VL_4EIX_DUPLA;
    Currency VL_5EIX_DUPLA;
    Currency VL_6EIX_DUPLA;
    Currency VL_OUTROS;
    // Not computed from the ten amounts above; the line carries the value that the caller sets.
    Currency VL_TOTAL_DIA;
    int32_t QTDE_VEIC_ISENTO = 0;
    std::string LOCALIZACAO;
};

using TRegistroG2List = TRegistroList<TRegistroG2>;
