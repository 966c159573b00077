#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"

#include <string>

class TRegistroN1 : public TRegistroX1 {};

class TRegistroN2 : public TRegistroX3 {};

// One file of the program with its MD5 digest.
class TRegistroN3 {
public:
    std::string MD5;          // 32 hexadecimal digits; empty: taken from the file when written
    std::string NOME_ARQUIVO; // with or without folder
};

using TRegistroN3List = TRegistroList<TRegistroN3>;

class TRegistroN9 : public TRegistroX9 {};
