#include "printer/CupomatEstado.h"

namespace {

// A plain pointer, released by the unload step: a static object could be destroyed at process exit
// before that step runs.
TEstadoCupomat* Estado = nullptr;

} // namespace

TEstadoCupomat& EstadoCupomat() {
    if (Estado == nullptr)
        Estado = new TEstadoCupomat();
    return *Estado;
}

TEstadoCupomat* EstadoCupomatExistente() {
    return Estado;
}

void LiberaEstadoCupomat() {
    delete Estado;
    Estado = nullptr;
}

const TConfiguracaoCupomat& ConfiguracaoAtual() {
    auto& estado = EstadoCupomat();
    if (!estado.Configuracao)
        estado.Configuracao = LeConfiguracaoCupomat(ArquivoConfiguracaoCupomat());
    return *estado.Configuracao;
}
