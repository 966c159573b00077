/*
 * Describes passenger tickets as plain values. The fields common to both ticket kinds sit in a
 * base class, and a derived record adds what differs; a field added to the base reaches the output
 * only once the column table of each kind names it.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// Fields shared by the two kinds of passenger ticket.
class TRegistroLM_Base {
public:
    std::string CNPJ;
    std::string IE;
    std::string IM;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string TIPO_ECF;
    std::string MARCA_ECF;
    std::string MODELO_ECF;
    int32_t NUM_USU = 0;
    TDateTime DT_EMI;
    std::string COD_MOD;
    std::string COD_CAT;
    std::string ID_LINHA;
    std::string COD_ORIG;
    std::string COD_DEST;
    std::string COD_TSER;
    TDateTime DT_VIA;
    std::string TIP_VIA;
    int32_t POLTRONA = 0;
    std::string PLATAFORMA;
    std::string COD_DESC;
    Currency VL_TARIFA;
    Currency VL_PEDAGIO;
    Currency VL_TAXA;
    Currency VL_TOTAL;
    std::string FORM_PAG;
    Currency VL_PAGO;
    std::string NOME_PAS;
    std::string NDOC_PAS;
    std::string SAC;
    std::string AGENCIA;
};

// Passenger ticket issued as a non-fiscal document.
class TRegistroL2 : public TRegistroLM_Base {
public:
    // These three counters close the sort key in the sequence GNF, GRG, COO, not in the declared
    // one.
    int32_t COO = 0;
    int32_t GNF = 0;
    int32_t GRG = 0;
};

using TRegistroL2List = TRegistroList<TRegistroL2>;
