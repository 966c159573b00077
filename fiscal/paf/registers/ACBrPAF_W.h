/*
 * Plain data holders for the W records: W4 has fields of its own, while the others only give new
 * type names to the records shared with other files.
 */
#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"

#include <cstdint>
#include <string>

class TRegistroW1 : public TRegistroX1 {};
// The software house.
class TRegistroW2 : public TRegistroX1 {};
class TRegistroW3 : public TRegistroX3 {};

// An external request.
class TRegistroW4 {
public:
    std::string ORIGEMDARE;
    std::string STATUSDARE;
    std::string CRE;
    std::string DAV;
    std::string PREVENDA;
    int32_t CCF = 0;
    Currency VALORTOTALDARE;
    std::string NUMEROFABRICACAO;
};

using TRegistroW4List = TRegistroList<TRegistroW4>;

class TRegistroW9 : public TRegistroX9 {};
