#include "sales/dav/KVFPEDIX_Log.h"

#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"

namespace {

thread_local int tLidos = 0;
thread_local bool tGravaLog = false;

bool GravaLog() {
    return tLidos > 0 ? tGravaLog : ConfigLogico("Config", "GravaLog");
}

} // namespace

TLogPedixLido::TLogPedixLido() {
    if (tLidos == 0)
        tGravaLog = ConfigLogico("Config", "GravaLog");
    ++tLidos;
}

TLogPedixLido::~TLogPedixLido() {
    --tLidos;
}

void EscreveLogPedix(const std::string& pNome, const std::string& pPasso) {
    if (!GravaLog())
        return;
    GravaLinhaLogPedix(pNome, pPasso);
}
