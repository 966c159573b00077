/*
 * Gives an event its vault record on request, so Guarda() never returns null.
 */
#include "fiscal/middleware/KVUEventoNfe.h"

TGuarda* TEventoNfe::Guarda() {
    if (!FGuarda)
        FGuarda = std::make_unique<TGuarda>();
    return FGuarda.get();
}
