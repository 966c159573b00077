#include "sales/dav/KVFPEDIX_Log.h"

#include "sales/foundation/KVULogPedix.h"
#include "sales/shell/ConfiguracaoEstacao.h"

void EscreveLogPedix(const std::string& pNome, const std::string& pPasso) {
    if (!ConfigLogico("Config", "GravaLog"))
        return;
    GravaLinhaLogPedix(pNome, pPasso);
}
