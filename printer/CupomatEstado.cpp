#include "printer/CupomatEstado.h"

#include <atomic>
#include <mutex>

namespace {

// A plain pointer, released by the unload step: a static object could be destroyed at process exit
// before that step runs. Made once under the lock, whichever thread asks first.
std::atomic<TEstadoCupomat*> Estado{nullptr};
std::mutex GuardaEstado;

} // namespace

TEstadoCupomat& EstadoCupomat() {
    if (TEstadoCupomat* e = Estado.load(std::memory_order_acquire))
        return *e;
    std::lock_guard trava(GuardaEstado);
    TEstadoCupomat* e = Estado.load(std::memory_order_relaxed);
    if (e == nullptr) {
        e = new TEstadoCupomat();
        Estado.store(e, std::memory_order_release);
    }
    return *e;
}

TEstadoCupomat* EstadoCupomatExistente() {
    return Estado.load(std::memory_order_acquire);
}

void LiberaEstadoCupomat() {
    std::lock_guard trava(GuardaEstado);
    delete Estado.exchange(nullptr, std::memory_order_acq_rel);
}

const TConfiguracaoCupomat& ConfiguracaoAtual() {
    auto& estado = EstadoCupomat();
    // read once, by whichever export asks first; the others wait for it
    static std::mutex guardaConfiguracao;
    std::lock_guard trava(guardaConfiguracao);
    if (!estado.Configuracao)
        estado.Configuracao = LeConfiguracaoCupomat(ArquivoConfiguracaoCupomat());
    return *estado.Configuracao;
}
