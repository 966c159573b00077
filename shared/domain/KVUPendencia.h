/*
 * Plain data record without behaviour; its ids start at zero and its solution as undefined until a
 * caller fills them.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>

// An amount left pending at the checkout.
class TPendencia {
public:
    int64_t Id = 0;
    int64_t FinanceiroOriginalId = 0;
    int64_t TransacaoOriginalId = 0;
    Currency Valor;
    TEnumSolucaoPendencia Solucao = TEnumSolucaoPendencia::spNaoDefinida;
    int UltimaParcela = 0;
    Currency ValorRestante;
};
