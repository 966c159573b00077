/*
 * Keeps one process-wide pair of makers, for the CNPJ and CPF look-up components, behind a single
 * mutex. Registration replaces a maker under the lock. A request copies the maker out under the
 * same lock and runs it afterwards, turning a missing component into EComponenteIndisponivel.
 */
#include "fiscal/middleware/KVURegistroConsultaCadastro.h"

#include <mutex>

namespace {

struct TFabricas {
    std::mutex Trava;
    TRegistroConsultaCadastro::TFabricaConsultaCNPJ ConsultaCNPJ;
    TRegistroConsultaCadastro::TFabricaConsultaCPF ConsultaCPF;
};

// Built on the first call, which C++ makes thread-safe, so a maker can be registered even while
// other static objects are still being initialised.
TFabricas& Fabricas() {
    static TFabricas fabricas;
    return fabricas;
}

// The maker is copied out of the lock, so a component that takes long to make holds nobody up.
template <typename TComponente, typename TFabrica>
std::unique_ptr<TComponente> Cria(TFabrica TFabricas::*pFabrica, const char* pMensagem) {
    TFabrica fabrica;
    {
        std::lock_guard<std::mutex> trava(Fabricas().Trava);
        fabrica = Fabricas().*pFabrica;
    }
    // A maker that returns null ends in the same exception as an unregistered one, so callers
    // never receive an empty pointer.
    std::unique_ptr<TComponente> componente = fabrica ? fabrica() : nullptr;
    if (!componente)
        throw EComponenteIndisponivel(pMensagem);
    return componente;
}

} // namespace

std::unique_ptr<TConsultaCNPJ> TRegistroConsultaCadastro::ACBrConsultaCNPJNew() {
    return Cria<TConsultaCNPJ>(&TFabricas::ConsultaCNPJ, "Componente de consulta de CNPJ não disponível.");
}

std::unique_ptr<TConsultaCPF> TRegistroConsultaCadastro::ACBrConsultaCPFNew() {
    return Cria<TConsultaCPF>(&TFabricas::ConsultaCPF, "Componente de consulta de CPF não disponível.");
}

void TRegistroConsultaCadastro::RegistraFabricaConsultaCNPJ(TFabricaConsultaCNPJ pFabrica) {
    std::lock_guard<std::mutex> trava(Fabricas().Trava);
    Fabricas().ConsultaCNPJ = std::move(pFabrica);
}

void TRegistroConsultaCadastro::RegistraFabricaConsultaCPF(TFabricaConsultaCPF pFabrica) {
    std::lock_guard<std::mutex> trava(Fabricas().Trava);
    Fabricas().ConsultaCPF = std::move(pFabrica);
}
