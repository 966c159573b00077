/*
 * Guarda() never returns null, and the range keeps ownership.
 */
#include "fiscal/middleware/KVUInutilizacao.h"

TGuarda* TInutilizacao::Guarda() {
    if (!FGuarda)
        FGuarda = std::make_unique<TGuarda>();
    return FGuarda.get();
}
