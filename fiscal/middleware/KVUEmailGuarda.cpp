/*
 * Gives a mail its vault record on request, so Guarda() never returns null.
 */
#include "fiscal/middleware/KVUEmailGuarda.h"

TGuarda* TEmailGuarda::Guarda() {
    if (!FGuarda)
        FGuarda = std::make_unique<TGuarda>();
    return FGuarda.get();
}
