#pragma once

#include "platform/rtl/Currency.h"

// Rounding of money, rates and quantities: integer part plus
// round((fraction + 1e-11) × 10^places) / 10^places, an exact half going to the even neighbour.
double ArredondaValor(double pValor, int pCasas);
Currency ArredondaValor(Currency pValor, int pCasas);
// Cut toward zero to the given places.
double TruncaValor(double pValor, int pCasas);
Currency TruncaValor(Currency pValor, int pCasas);
