#include "sales/dav/KVFPEDIX_Log.h"

#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"
#include "sales/shell/Sessao.h"

namespace {

thread_local int tLidos = 0;
thread_local bool tGravaLog = false;

// The setting as ConfigLogico reads it, its key made once: a trace line may come at every cell change.
bool LeGravaLog() {
    static const std::string nome = NomeConfig("Config", "GravaLog");
    const auto& config = Sessao().Config;
    const auto it = config.find(nome);
    return (it != config.end() ? it->second : PadraoConfig("Config", "GravaLog")) == "1";
}

bool GravaLog() {
    return tLidos > 0 ? tGravaLog : LeGravaLog();
}

} // namespace

TLogPedixLido::TLogPedixLido() {
    if (tLidos == 0)
        tGravaLog = LeGravaLog();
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
