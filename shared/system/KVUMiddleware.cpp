/*
 * Holds the process-wide middleware object and two independent printing mutexes, each created on
 * first use.
 */
#include "shared/system/KVUMiddleware.h"

TMiddleware& GetMiddleware() {
    static TMiddleware middleware;
    return middleware;
}

std::mutex& TravaImpressaoDocumentos() {
    static std::mutex trava;
    return trava;
}

std::mutex& TravaImpressaoPDF() {
    static std::mutex trava;
    return trava;
}
