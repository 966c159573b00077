#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"

#include <string>

class TRegistroV1 : public TRegistroX1 {};
// The software house.
class TRegistroV2 : public TRegistroX1 {};
class TRegistroV3 : public TRegistroX3 {};

// A fiscal printer of the list.
class TRegistroV4 {
public:
    std::string MARCAECF;
    std::string MFADICIONAL;
    std::string MODELOECF;
    std::string NUMUMEROFABRICACAO; // the serial
};

using TRegistroV4List = TRegistroList<TRegistroV4>;

class TRegistroV9 : public TRegistroX9 {};
