/*
 * Reads the flag from the middleware's settings on every call, keeping no copy.
 */
#include "fiscal/middleware/VersaoBeta.h"

#include "fiscal/middleware/KVUIniMiddleware.h"
#include "fiscal/middleware/KVUMiddleware.h"

bool VersaoBeta() {
    const TIniMiddleware* ini = GetMiddleware().Ini();
    return ini != nullptr && ini->VersaoBeta;
}
