/*
 * Holds the data of block D as a tree: each D2 owns a list of D3 items and a list of D4 changes,
 * and both kinds share the item fields of one base class. D1 is the header and D9 carries the
 * totals.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

class TRegistroD1 : public TRegistroX1 {};

// Item data shared by the DAV items and their changes.
class TRegistroD_Base {
public:
    std::string COD_ITEM;
    Currency VL_TOTAL;
    std::string DESC_ITEM;
    std::string IND_CANC;
    Currency VL_ACRES;
    std::string UNI_ITEM;
    Currency VL_DESCTO;
    Currency VL_UNIT;
    // Passed with VL_UNIT when its column is formatted, and also written in a column of its own;
    // DEC_QTDE_ITEM does the same for QTDE_ITEM.
    int32_t DEC_VL_UNIT = 0;
    int32_t DEC_QTDE_ITEM = 0;
    Currency QTDE_ITEM;
    Currency ALIQ;
    std::string SIT_TRIB;
};

// Item of a DAV.
class TRegistroD3 : public TRegistroD_Base {
public:
    bool RegistroValido = true;
    TDateTime DT_INCLUSAO;
    int32_t NUM_ITEM = 0;
};

using TRegistroD3List = TRegistroList<TRegistroD3>;

// Change of an item of a DAV.
class TRegistroD4 : public TRegistroD_Base {
public:
    bool RegistroValido = true;
    // Has to be filled here: the D4 line takes the number from this field, whereas a D3 line takes
    // it from its D2.
    std::string NUM_DAV;
    TDateTime DT_ALT;
    std::string TIP_ALT;
};

using TRegistroD4List = TRegistroList<TRegistroD4>;

// DAV issued, with its items and their changes.
class TRegistroD2 {
public:
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string TIPO_ECF;
    std::string MARCA_ECF;
    std::string MODELO_ECF;
    std::string COO;
    std::string NUM_DAV;
    TDateTime DT_DAV;
    std::string TIT_DAV;
    Currency VLT_DAV;
    std::string COO_DFV;
    std::string NUMERO_ECF;
    std::string NOME_CLIENTE;
    std::string CPF_CNPJ;
    bool RegistroValido = true;
    TRegistroD3List RegistroD3;
    TRegistroD4List RegistroD4;
};

using TRegistroD2List = TRegistroList<TRegistroD2>;

class TRegistroD9 : public TRegistroX9 {
public:
    // These two counts go into the D9 line; the inherited TOT_REG rises with both but has no
    // column there.
    int32_t TOT_REG_D2 = 0;
    int32_t TOT_REG_D3 = 0;
};
