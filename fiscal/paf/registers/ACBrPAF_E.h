#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

// Stock header with the fiscal printer's identification.
class TRegistroE1 : public TRegistroX1 {
public:
    TDateTime DT_EST;
    std::string MODELO_ECF;
    std::string MARCA_ECF;
    std::string TIPO_ECF;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    bool RegistroValido = true;
};

// Stock of one product.
class TRegistroE2 {
public:
    bool RegistroValido = true;
    std::string COD_MERC;
    std::string CEST;
    std::string NCM;
    std::string DESC_MERC;
    std::string UN_MED;
    Currency QTDE_EST; // may be negative
};

using TRegistroE2List = TRegistroList<TRegistroE2>;

// Fiscal printer and moment of the stock position.
class TRegistroE3 {
public:
    bool RegistroValido = true;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string TIPO_ECF;
    std::string MARCA_ECF;
    std::string MODELO_ECF;
    TDateTime DT_EST;
};

class TRegistroE9 : public TRegistroX9 {};
