#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// Item of an open table account.
class TRegistroS3 {
public:
    std::string COD_ITEM;
    std::string DESC_ITEM;
    Currency QTDE_ITEM;
    std::string UNI_ITEM;
    Currency VL_UNIT;
    std::string NUM_MESA;
    int32_t QTDE_DECIMAL = 0;
    int32_t VL_DECIMAL = 2;
    bool RegistroValido = true;
};

using TRegistroS3List = TRegistroList<TRegistroS3>;

// Open table account with its items.
class TRegistroS2 {
public:
    std::string CNPJ;
    TDateTime DT_ABER;
    std::string SITU; // not written
    std::string NUM_MESA;
    Currency VL_TOT;
    std::string COO_CM;
    std::string NUM_FAB_CM;
    std::string COO;     // not written
    std::string NUM_FAB; // not written
    TRegistroS3List RegistroS3;
    bool RegistroValido = true;
};

using TRegistroS2List = TRegistroList<TRegistroS2>;
