#pragma once

#include "platform/data/TDataSet.h"
#include "platform/rtl/Exception.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class QWidget;

// A form or data module the application owns: one instance per class, alive until the program ends.
class TModuloAplicacao {
public:
    virtual ~TModuloAplicacao() = default;
    // The datasets whose error events the start-up binds.
    virtual std::vector<TDataSet*> DataSets() { return {}; }
    // The window of a form; null for a data module.
    virtual QWidget* Janela() { return nullptr; }
};

// A form class held by the application; its datasets come from its own DataSets() when it has one.
template <class F> class TJanelaAplicacao final : public TModuloAplicacao {
public:
    TJanelaAplicacao() : janela_(std::make_unique<F>()) {}
    std::vector<TDataSet*> DataSets() override {
        if constexpr (requires(F & f) { f.DataSets(); })
            return janela_->DataSets();
        else
            return {};
    }
    QWidget* Janela() override { return janela_.get(); }
    F& Formulario() { return *janela_; }

private:
    std::unique_ptr<F> janela_;
};

using TFabricaModulo = std::function<std::unique_ptr<TModuloAplicacao>()>;

// Each issue that builds a form or data module registers its class here (a later registration replaces one).
void RegistraFormulario(const std::string& pClasse, TFabricaModulo pFabrica);
template <class F> void RegistraJanela(const std::string& pClasse) {
    RegistraFormulario(pClasse, [] { return std::make_unique<TJanelaAplicacao<F>>(); });
}
bool FormularioRegistrado(const std::string& pClasse);
// Forgets every registration and frees every instance (the tests between cases).
void LimpaRegistroFormularios();

// "TfrmAchaPro" gives the component name "frmAchaPro".
std::string NomeComponente(const std::string& pClasse);

// The one instance of the class, created through its factory on first use; an unregistered class raises
// "Formulário não disponível: " + class.
TModuloAplicacao& CriaFormulario(const std::string& pClasse);
// Registers M's own factory for the class unless one is registered already (a test's, or an earlier one).
template <class M> void GaranteModulo(const std::string& pClasse) {
    static_assert(std::is_base_of_v<TModuloAplicacao, M>);
    if (!FormularioRegistrado(pClasse))
        RegistraFormulario(pClasse, [] { return std::make_unique<M>(); });
}
template <class F> void GaranteJanela(const std::string& pClasse) {
    GaranteModulo<TJanelaAplicacao<F>>(pClasse);
}

// The one instance of the class as M, created on first use; an unregistered class raises
// "Formulário não disponível: " + class, an instance of another type "Formulário de outro tipo: " + class.
template <class M> M& Modulo(const std::string& pClasse) {
    auto* modulo = dynamic_cast<M*>(&CriaFormulario(pClasse));
    if (!modulo)
        throw Exception("Formulário de outro tipo: " + pClasse);
    return *modulo;
}
// The form F of the class, held as TJanelaAplicacao<F>.
template <class F> F& JanelaAplicacao(const std::string& pClasse) {
    return Modulo<TJanelaAplicacao<F>>(pClasse).Formulario();
}

// The application's one instance of a data module class D (registered on first use when the start-up has not).
template <class D> class TModuloDados final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dm.DataSets(); }
    D dm;
};

// The data module D of the class, held as TModuloDados<D>; the form F, held as TJanelaAplicacao<F>. Each registers
// its class on first use.
template <class D> D& ModuloDados(const std::string& pClasse) {
    GaranteModulo<TModuloDados<D>>(pClasse);
    return Modulo<TModuloDados<D>>(pClasse).dm;
}

template <class F> F& JanelaPesquisa(const std::string& pClasse) {
    GaranteJanela<F>(pClasse);
    return JanelaAplicacao<F>(pClasse);
}

// Hands an instance created elsewhere (the main window) to the application.
void AdotaFormulario(const std::string& pClasse, std::unique_ptr<TModuloAplicacao> pModulo);
// The instance whose component name equals pNome ignoring case; null when none.
TModuloAplicacao* LocalizaFormulario(const std::string& pNome);
// Frees one instance (a screen that closed); the next CriaFormulario of its class makes a new one.
void LiberaFormulario(TModuloAplicacao* pModulo);
// Every instance in creation order.
std::vector<TModuloAplicacao*> FormulariosCriados();
// Frees every instance, the last created first.
void LiberaFormularios();

// One line of the start-up table: the class, created only with a default printer, created through the main
// window (which binds its grids to the saved layouts).
struct TFormularioInicio {
    std::string Classe;
    bool SomenteComImpressora = false;
    bool PelaJanelaPrincipal = false;
};
const std::vector<TFormularioInicio>& FormulariosInicio();
// Creates the registered classes of the table in its order; pPelaJanela creates those the main window makes.
void CriaFormulariosInicio(bool pExisteImpressora, const std::function<void(const std::string&)>& pPelaJanela);

// The database-error handlers every dataset of the application reports to (installed by the translator).
struct TTratadoresErroBanco {
    TDataSet::TDataSetErrorEvent ErroDataSet;
    TDataSet::TUpdateErrorEvent ErroAtualizacao;
};
void DefineTratadoresErroBanco(TTratadoresErroBanco pTratadores);
const TTratadoresErroBanco& TratadoresErroBanco();
// Binds the edit, post, delete and update errors of every dataset of every instance to the handlers.
void LigaErrosBanco();

// The modules of the lower folders that the shell registers itself (TdmGeral, TdmDominio, TDUMMY).
void RegistraModulosBase();
