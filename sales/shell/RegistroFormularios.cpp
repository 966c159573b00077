/*
 * Keeps the application's forms and data modules in one registry: factories by class name, and the
 * instances built from them. CriaFormulario returns the existing instance or runs the factory, so
 * a class must be registered, or its instance adopted, beforehand. The list keeps creation order,
 * which LiberaFormularios follows backwards. A table read from a resource says what to create at
 * start-up, and LigaErrosBanco gives the stored error handlers to the datasets of the instances
 * present when it runs.
 */
#include "sales/shell/RegistroFormularios.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "sales/foundation/KVDDB.h"
#include "sales/foundation/KVDDOMIN.h"
#include "sales/shell/KVFDUMMY.h"

#include <QFile>

#include <map>

namespace {

// Classe is matched exactly, Nome ignoring case. The module sits behind a pointer, so references
// handed out stay valid when the vector grows or shifts.
struct TInstancia {
    std::string Classe;
    std::string Nome;
    std::unique_ptr<TModuloAplicacao> Modulo;
};

struct TRegistro {
    std::map<std::string, TFabricaModulo> Fabricas;
    std::vector<TInstancia> Instancias;
    TTratadoresErroBanco Tratadores;
};

TRegistro& Registro() {
    static TRegistro registro;
    return registro;
}

TInstancia* Instancia(const std::string& pClasse) {
    for (TInstancia& i : Registro().Instancias)
        if (i.Classe == pClasse)
            return &i;
    return nullptr;
}

class TModuloGeral final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return {&dmGeral().qrGeral, &dmGeral().qr_Modelo}; }
};

// Reaches dmDominio() on construction and keeps the inherited empty DataSets(), so LigaErrosBanco
// binds nothing through it.
class TModuloDominio final : public TModuloAplicacao {
public:
    TModuloDominio() { dmDominio(); }
};

class TModuloDummy final : public TModuloAplicacao {
public:
    std::vector<TDataSet*> DataSets() override { return dummy_.DataSets(); }

private:
    TDUMMY dummy_;
};

} // namespace

void RegistraFormulario(const std::string& pClasse, TFabricaModulo pFabrica) {
    Registro().Fabricas[pClasse] = std::move(pFabrica);
}

bool FormularioRegistrado(const std::string& pClasse) {
    return Registro().Fabricas.count(pClasse) > 0;
}

void LimpaRegistroFormularios() {
    LiberaFormularios();
    Registro().Fabricas.clear();
    Registro().Tratadores = {};
}

std::string NomeComponente(const std::string& pClasse) {
    // Only one leading T or t goes, whatever follows it: "TDUMMY" gives "DUMMY" and "Tela" gives
    // "ela".
    return !pClasse.empty() && (pClasse[0] == 'T' || pClasse[0] == 't') ? pClasse.substr(1) : pClasse;
}

TModuloAplicacao& CriaFormulario(const std::string& pClasse) {
    if (TInstancia* i = Instancia(pClasse))
        return *i->Modulo;
    auto f = Registro().Fabricas.find(pClasse);
    if (f == Registro().Fabricas.end())
        throw Exception("Formulário não disponível: " + pClasse);
    std::unique_ptr<TModuloAplicacao> modulo = f->second();
    TModuloAplicacao& criado = *modulo;
    // Recorded only once the factory has returned, so modules it creates through CriaFormulario
    // come earlier in the list and are freed later. A factory must not ask for its own class: it
    // would not be found yet and the factory would run again.
    Registro().Instancias.push_back({pClasse, NomeComponente(pClasse), std::move(modulo)});
    return criado;
}

void AdotaFormulario(const std::string& pClasse, std::unique_ptr<TModuloAplicacao> pModulo) {
    if (Instancia(pClasse))
        throw Exception("Formulário já criado: " + pClasse);
    Registro().Instancias.push_back({pClasse, NomeComponente(pClasse), std::move(pModulo)});
}

TModuloAplicacao* LocalizaFormulario(const std::string& pNome) {
    for (TInstancia& i : Registro().Instancias)
        if (SameText(i.Nome, pNome))
            return i.Modulo.get();
    return nullptr;
}

void LiberaFormulario(TModuloAplicacao* pModulo) {
    auto& instancias = Registro().Instancias;
    for (auto it = instancias.begin(); it != instancias.end(); ++it)
        if (it->Modulo.get() == pModulo) {
            // The module leaves the list before it is destroyed on return, so a destructor that
            // uses the registry neither finds it nor disturbs this loop. An unknown pointer
            // changes nothing.
            std::unique_ptr<TModuloAplicacao> liberado = std::move(it->Modulo);
            instancias.erase(it);
            return;
        }
}

std::vector<TModuloAplicacao*> FormulariosCriados() {
    std::vector<TModuloAplicacao*> lista;
    for (TInstancia& i : Registro().Instancias)
        lista.push_back(i.Modulo.get());
    return lista;
}

void LiberaFormularios() {
    auto& instancias = Registro().Instancias;
    while (!instancias.empty()) {
        // Taken out of the list before it is destroyed, so the list stays valid if a destructor
        // calls back into the registry.
        std::unique_ptr<TModuloAplicacao> ultimo = std::move(instancias.back().Modulo);
        instancias.pop_back();
        ultimo.reset();
    }
}

const std::vector<TFormularioInicio>& FormulariosInicio() {
    // Read once. If the lambda throws, the static stays unset and the next call reads the table
    // again.
    static const std::vector<TFormularioInicio> tabela = [] {
        std::vector<TFormularioInicio> linhas;
        QFile arquivo(":/vendalo/dados/FormulariosInicio.txt");
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Exception("Tabela de formulários do início ausente.");
        for (const QByteArray& linha : arquivo.readAll().split('\n')) {
            if (linha.trimmed().isEmpty() || linha.startsWith('#'))
                continue;
            // Fields TdmGeral, N and S mean no printer needed and creation through the main
            // window; anything but a capital S counts as false.
            const QList<QByteArray> campos = linha.trimmed().split('\t');
            if (campos.size() != 3)
                throw Exception("Linha inválida na tabela de formulários do início: " + linha.toStdString());
            linhas.push_back({campos[0].toStdString(), campos[1] == "S", campos[2] == "S"});
        }
        return linhas;
    }();
    return tabela;
}

void CriaFormulariosInicio(bool pExisteImpressora, const std::function<void(const std::string&)>& pPelaJanela) {
    for (const TFormularioInicio& linha : FormulariosInicio()) {
        if (linha.SomenteComImpressora && !pExisteImpressora)
            continue;
        // classes whose issues have not landed yet are simply not there
        if (!FormularioRegistrado(linha.Classe))
            continue;
        if (linha.PelaJanelaPrincipal && pPelaJanela)
            pPelaJanela(linha.Classe);
        else
            CriaFormulario(linha.Classe);
    }
}

void DefineTratadoresErroBanco(TTratadoresErroBanco pTratadores) {
    Registro().Tratadores = std::move(pTratadores);
}

const TTratadoresErroBanco& TratadoresErroBanco() {
    return Registro().Tratadores;
}

void LigaErrosBanco() {
    const TTratadoresErroBanco& t = Registro().Tratadores;
    // Instances created later, or handlers defined later, need another call. DataSets() must not
    // create or free forms, since that would change the list being walked.
    for (TInstancia& i : Registro().Instancias)
        for (TDataSet* d : i.Modulo->DataSets()) {
            d->OnEditError = t.ErroDataSet;
            d->OnPostError = t.ErroDataSet;
            d->OnDeleteError = t.ErroDataSet;
            d->OnUpdateError = t.ErroAtualizacao;
        }
}

void RegistraModulosBase() {
    RegistraFormulario("TdmGeral", [] { return std::make_unique<TModuloGeral>(); });
    RegistraFormulario("TdmDominio", [] { return std::make_unique<TModuloDominio>(); });
    RegistraFormulario("TDUMMY", [] { return std::make_unique<TModuloDummy>(); });
}
