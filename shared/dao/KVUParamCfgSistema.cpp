/*
 * Ties each parameter class to its type constant, so the factory's check against the stored
 * definition follows from the class the caller picked. The shared base constructor refuses blank
 * names.
 */
#include "shared/dao/KVUParamCfgSistema.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"

using T = TEnumParamCfgSistemaTipo;

TParamCfgSistema::TParamCfgSistema(const std::string& pNomeParametro, TEnumParamCfgSistemaTipo pTipo)
    : Tipo(pTipo), FNome(pNomeParametro) {
    // Trimmed for the test only: FNome keeps the name as given, so blanks around it go into the
    // lookup too.
    if (Trim(pNomeParametro).empty())
        throw Exception("Nome do parâmetro não informado");
}

TParamCfgSistemaTxt::TParamCfgSistemaTxt(const std::string& pNomeParametro)
    : TParamCfgSistema(pNomeParametro, T::TEnumParamCfgSistemaTipo_Texto) {}

TParamCfgSistemaNum::TParamCfgSistemaNum(const std::string& pNomeParametro)
    : TParamCfgSistema(pNomeParametro, T::TEnumParamCfgSistemaTipo_Numerico) {}

TParamCfgSistemaInt::TParamCfgSistemaInt(const std::string& pNomeParametro)
    : TParamCfgSistema(pNomeParametro, T::TEnumParamCfgSistemaTipo_Inteiro) {}

TParamCfgSistemaBoo::TParamCfgSistemaBoo(const std::string& pNomeParametro)
    : TParamCfgSistema(pNomeParametro, T::TEnumParamCfgSistemaTipo_Booleano) {}

TParamCfgSistemaDat::TParamCfgSistemaDat(const std::string& pNomeParametro)
    : TParamCfgSistema(pNomeParametro, T::TEnumParamCfgSistemaTipo_Data) {}
