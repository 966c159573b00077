#include "sales/shell/Sessao.h"

#include "sales/foundation/KVULogPedix.h"

TSessao& Sessao() {
    static TSessao sessao;
    return sessao;
}

void ReiniciaSessao() {
    Sessao() = TSessao{};
    ReiniciaFalhaLogPedix();
}
