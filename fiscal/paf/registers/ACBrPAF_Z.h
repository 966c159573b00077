#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <string>

class TRegistroZ1 : public TRegistroX1 {};
// The software house.
class TRegistroZ2 : public TRegistroX1 {};
class TRegistroZ3 : public TRegistroX3 {};

// Sales to one identified customer over a period.
class TRegistroZ4 {
public:
    std::string CPF_CNPJ;
    Currency VL_TOTAL;
    TDateTime DATA_INI;
    TDateTime DATA_FIM;
};

using TRegistroZ4List = TRegistroList<TRegistroZ4>;

class TRegistroZ9 : public TRegistroX9 {};
