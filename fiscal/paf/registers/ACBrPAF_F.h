/*
 * Holds the data of block F in three flat kinds of record: trips, tickets and ticket counts by
 * service type. They hold no links to each other.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// Trip manifest of passenger transport.
class TRegistroF2 {
public:
    std::string CNPJ_ORG;
    std::string CNPJ_EMP;
    std::string COD_LOCAL;
    std::string ID_LINHA;
    std::string DESC_LINHA;
    // Carries the time as well as the date: the column and the sort key both go down to the
    // second.
    TDateTime DT_PART;
    std::string COD_VIAGEM;
    bool RegistroValido = true;
};

using TRegistroF2List = TRegistroList<TRegistroF2>;

// Ticket of a trip.
class TRegistroF3 {
public:
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string MODELO_ECF;
    int32_t NUM_USU = 0;
    int32_t CCF = 0;
    int32_t COO = 0;
    std::string COD_ORIG;
    std::string COD_DEST;
    Currency VL_DOC;
    std::string ST;
    std::string COD_TSER;
    int32_t POLTRONA = 0;
    bool RegistroValido = true;
};

using TRegistroF3List = TRegistroList<TRegistroF3>;

// Tickets of a trip by service type.
class TRegistroF4 {
public:
    std::string COD_TSER;
    // Set by the caller; the writer does not derive it from the F3 records.
    int32_t QTDE_TOTAL = 0;
    bool RegistroValido = true;
};

using TRegistroF4List = TRegistroList<TRegistroF4>;
