#pragma once

#include "platform/rtl/TDateTime.h"

#include <cstdint>
#include <string>

// One document lock (a row of KV_LCK).
class TBloqueio {
public:
    std::string Chave;
    std::string ECF;
    std::string Observacao;
    std::string Filial;
    int64_t IdTransacao = 0;
    std::string UsuarioNome;
    TDateTime Data;
};
