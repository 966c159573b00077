#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUFuncoes.h"

// A currency property whose setter stores the value rounded by ArredondaValor to Casas decimals.
template <int Casas> class TValorArredondado {
public:
    TValorArredondado() = default;
    TValorArredondado(Currency v) : FValor(ArredondaValor(v, Casas)) {}
    TValorArredondado& operator=(Currency v) {
        FValor = ArredondaValor(v, Casas);
        return *this;
    }
    operator Currency() const { return FValor; }
    Currency Valor() const { return FValor; }

private:
    Currency FValor;
};

using TValor2 = TValorArredondado<2>;
using TValor3 = TValorArredondado<3>;
