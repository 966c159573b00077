#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/TDateTime.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// One system parameter as the factory found it: whether an active definition of the name exists,
// whether a value row applied, and the value of the most specific level.
class TParamCfgSistema {
public:
    virtual ~TParamCfgSistema() = default;

    const std::string& Nome() const noexcept { return FNome; }

    std::string Descricao;
    bool EncontrouItem = false;
    bool EncontrouParametro = false;
    TEnumParamCfgSistemaTipo Tipo = TEnumParamCfgSistemaTipo::TEnumParamCfgSistemaTipo_NaoInformado;

protected:
    // A name blank after trimming raises "Nome do parâmetro não informado".
    TParamCfgSistema(const std::string& pNomeParametro, TEnumParamCfgSistemaTipo pTipo);

private:
    std::string FNome;
};

class TParamCfgSistemaTxt final : public TParamCfgSistema {
public:
    explicit TParamCfgSistemaTxt(const std::string& pNomeParametro);
    std::string Valor;
};

class TParamCfgSistemaNum final : public TParamCfgSistema {
public:
    explicit TParamCfgSistemaNum(const std::string& pNomeParametro);
    Currency Valor;
};

class TParamCfgSistemaInt final : public TParamCfgSistema {
public:
    explicit TParamCfgSistemaInt(const std::string& pNomeParametro);
    int Valor = 0;
};

class TParamCfgSistemaBoo final : public TParamCfgSistema {
public:
    explicit TParamCfgSistemaBoo(const std::string& pNomeParametro);
    bool Valor = false;
};

class TParamCfgSistemaDat final : public TParamCfgSistema {
public:
    explicit TParamCfgSistemaDat(const std::string& pNomeParametro);
    TDateTime Valor;
};
