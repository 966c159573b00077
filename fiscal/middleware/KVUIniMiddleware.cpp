/*
 * Creates the local vault settings when first asked for.
 */
#include "fiscal/middleware/KVUIniMiddleware.h"

TIniMiddleware::TIniMiddleware() = default;
TIniMiddleware::~TIniMiddleware() = default;

TIniGuardaLocal* TIniMiddleware::GuardaLocal() {
    if (!FGuardaLocal)
        FGuardaLocal = std::make_unique<TIniGuardaLocal>();
    return FGuardaLocal.get();
}

// After a null argument, the next GuardaLocal() call creates an empty object.
void TIniMiddleware::SetObjGuardaLocal(std::unique_ptr<TIniGuardaLocal> pGuardaLocal) {
    FGuardaLocal = std::move(pGuardaLocal);
}
