#include "sales/shell/Sessao.h"

TSessao& Sessao() {
    static TSessao sessao;
    return sessao;
}

void ReiniciaSessao() {
    Sessao() = TSessao{};
}
