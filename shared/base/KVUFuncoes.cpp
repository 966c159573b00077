#include "shared/base/KVUFuncoes.h"

#include <cmath>

namespace {

// 10^places held in single precision, as the rounding has always computed it.
double PowerOfTen(int places) {
    return static_cast<double>(static_cast<float>(std::pow(10.0, places)));
}

} // namespace

double ArredondaValor(double pValor, int pCasas) {
    double inteiro = std::trunc(pValor);
    double fracao = pValor - inteiro;
    double fator = PowerOfTen(pCasas);
    // the addend turns 1.005 (stored as 1.00499...) into the expected 1.01
    double escalado = (fracao + 0.00000000001) * fator;
    return inteiro + std::nearbyint(escalado) / fator;
}

Currency ArredondaValor(Currency pValor, int pCasas) {
    return Currency(ArredondaValor(pValor.ToDouble(), pCasas));
}

double TruncaValor(double pValor, int pCasas) {
    double inteiro = std::trunc(pValor);
    double fracao = pValor - inteiro;
    double fator = PowerOfTen(pCasas);
    double escalado = fracao * fator;
    return inteiro + std::trunc(escalado) / fator;
}

Currency TruncaValor(Currency pValor, int pCasas) {
    return Currency(TruncaValor(pValor.ToDouble(), pCasas));
}
