#pragma once

#include "fiscal/paf/registers/ACBrPAFRegistros.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// Establishment and fiscal printer of the change handed on.
class TRegistroH1 : public TRegistroX1 {
public:
    TDateTime DT_EST; // not written
    std::string MODELO_ECF;
    std::string MARCA_ECF;
    std::string TIPO_ECF;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    bool RegistroValido = true;
};

// Change handed to a card company or donated.
class TRegistroH2 {
public:
    bool RegistroValido = true;
    std::string CNPJ_CRED_CARTAO;
    std::string NUM_FAB;
    std::string MF_ADICIONAL;
    std::string TIPO_ECF;
    std::string MARCA_ECF;
    std::string MODELO_ECF;
    int32_t COO = 0;
    int32_t CCF = 0;
    Currency VLR_TROCO;
    TDateTime DT_TROCO;
    std::string CPF;
    int32_t Titulo = 0;
    std::string CNPJ; // the receiving entity
};

using TRegistroH2List = TRegistroList<TRegistroH2>;

class TRegistroH9 : public TRegistroX9 {};
