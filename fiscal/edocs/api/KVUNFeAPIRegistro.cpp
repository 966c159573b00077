/*
 * Turns a call described by an interface key, an operation name and a JSON object into a C++ call
 * on a fresh INFeAPI instance, and wraps the answer in JSON. InvocaNFeAPI obtains the instance
 * from the registry, finds the operation in a fixed table and runs its lambda, which reads the
 * typed parameters and calls the service. The registered entries are shared by the whole process
 * under one mutex, while the operation table is only read once built. Registration has to come
 * before invocation, otherwise the answer is an error object.
 */
#include "fiscal/edocs/api/KVUNFeAPIRegistro.h"

#include "fiscal/edocs/api/KVUNFeAPIImpl.h"
#include "fiscal/edocs/sat/KVURetornoSAT.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "shared/json/KVUJSON.h"

#include <map>
#include <mutex>

namespace {

// Identity and name are kept as they were given; normalising happens at each comparison.
struct TEntrada {
    std::string Identidade;
    std::string Nome;
    TRegistroInvocacao::TFabrica Fabrica;
};

// A function-local static is built on first use, so registering during library load does not
// depend on static initialisation order. The mutex is not recursive: code that holds it must not
// call the registry's locking methods.
std::mutex& Trava() {
    static std::mutex m;
    return m;
}

// Access only with Trava held. An append may reallocate the vector and invalidate pointers to its
// entries.
std::vector<TEntrada>& Entradas() {
    static std::vector<TEntrada> e;
    return e;
}

// Brings an identity to one comparable form: " {61423ce2-3f29} " becomes "61423CE2-3F29". Only one
// outer pair of braces is removed, and the size test keeps front() and back() off an empty string.
std::string SemChaves(const std::string& s) {
    std::string t = Trim(s);
    if (t.size() >= 2 && t.front() == '{' && t.back() == '}')
        t = t.substr(1, t.size() - 2);
    return UpperCase(t);
}

// The caller holds Trava and uses the returned pointer only while holding it. Identities match
// regardless of case and braces, but names must match exactly after trimming the request: "
// INFeAPI " is found, "infeapi" is not.
const TEntrada* Procura(const std::string& pInterface) {
    for (const TEntrada& e : Entradas())
        if (SemChaves(e.Identidade) == SemChaves(pInterface) || e.Nome == Trim(pInterface))
            return &e;
    return nullptr;
}

// A bad call of the invoker: its text is the answer.
class EInvocacao final : public Exception {
public:
    using Exception::Exception;
};

// Returns a reference into p, so p must outlive its use. A key present with a JSON null passes
// here and is then refused by the type check of the reader.
const TJSONValue& Parametro(const TJSONValue& p, const char* pNome) {
    auto it = p.find(pNome);
    if (it == p.end())
        throw EInvocacao(std::string("Parâmetro não informado: ") + pNome + ".");
    return *it;
}

// No conversion is made: a series sent as the number 1 is refused, "1" is accepted, and so is an
// empty string.
std::string Texto(const TJSONValue& p, const char* pNome) {
    const TJSONValue& v = Parametro(p, pNome);
    if (!v.is_string())
        throw EInvocacao(std::string("Parâmetro ") + pNome + " deve ser um texto.");
    return v.get<std::string>();
}

// The range is tested on the 64-bit value because get<int>() would narrow silently: 2147483647
// passes, 2147483648 is refused. A number written as 1.0 is a float in JSON and is refused too.
int Inteiro(const TJSONValue& p, const char* pNome) {
    const TJSONValue& v = Parametro(p, pNome);
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        throw EInvocacao(std::string("Parâmetro ") + pNome + " deve ser um inteiro de 32 bits.");
    return v.get<int>();
}

bool Logico(const TJSONValue& p, const char* pNome) {
    const TJSONValue& v = Parametro(p, pNome);
    if (!v.is_boolean())
        throw EInvocacao(std::string("Parâmetro ") + pNome + " deve ser verdadeiro ou falso.");
    return v.get<bool>();
}

using TOperacao = TJSONValue (*)(INFeAPI&, const TJSONValue&);

// The operations of INFeAPI, bound by their names and their parameters' names.
const std::map<std::string, TOperacao>& Operacoes() {
    // Built once on the first call and constant afterwards, so concurrent lookups need no lock.
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // TOperacao.
    static const std::map<std::string, TOperacao> ops{
        {"AutenticaSEFAZ",
         [](INFeAPI& api, const TJSONValue& p) {
             // All arguments are read before the service is entered, so a bad parameter stops the
             // call with nothing done. C++ leaves their evaluation order open, so with several bad
             // ones the one reported may vary.
             auto r = api.AutenticaSEFAZ(
                 Texto(p, "pCodfil"), Texto(p, "pCnpj"), Texto(p, "pNumecf"), Texto(p, "pCodser"),
                 Inteiro(p, "pNomNot"), Texto(p, "pXML"), Texto(p, "pXMLTransacao"), Inteiro(p, "pMensageriaDFe"),
                 Texto(p, "pPathSalvarMensageriaDFe"), Texto(p, "pCanhotoNFe"), Texto(p, "pEmailPara"),
                 Logico(p, "pImpressaoAutomatica"), Logico(p, "pPermiteNFeOffLine"), Texto(p, "pImpressora"));
             TJSONValue j = TJSONValue::object();
             j["result"] = TAPIResultHelper::toJSON(*r, true);
             return j;
         }},
        {"HoraSefazOnline",
         [](INFeAPI& api, const TJSONValue& p) {
             TJSONValue j = TJSONValue::object();
             // The date goes out as the raw Val of TDateTime, not as formatted text.
             j["result"] = api.HoraSefazOnline(Texto(p, "pCNPJ")).Val;
             return j;
         }},
        {"ValidaArqNF",
         [](INFeAPI& api, const TJSONValue& p) {
             TJSONValue j = TJSONValue::object();
             j["result"] = api.ValidaArqNF(Texto(p, "pCodfil"), Texto(p, "pNumecf"), Texto(p, "pCodser"),
                                           Inteiro(p, "pNumnot"), Texto(p, "pConteudoERP"), Texto(p, "pQuebraLinha"));
             return j;
         }},
        {"AutenticaArqNF",
         [](INFeAPI& api, const TJSONValue& p) {
             TJSONValue j = TJSONValue::object();
             j["result"] = api.AutenticaArqNF(Texto(p, "pCodfil"), Texto(p, "pNumecf"), Texto(p, "pCodser"),
                                              Inteiro(p, "pNumnot"), Texto(p, "pConteudoERP"), Texto(p, "pQuebraLinha"),
                                              Texto(p, "pEmailPara"), Texto(p, "pImpressora"));
             return j;
         }},
        {"ConsultaNF",
         [](INFeAPI& api, const TJSONValue& p) {
             // Stays 0 in the answer if ConsultaNF does not set it. The call is a statement of its
             // own so that cStat is read only after it returns.
             int cStat = 0;
             const std::string r = api.ConsultaNF(Texto(p, "pCodfil"), Texto(p, "pNumecf"), Texto(p, "pCodser"),
                                                  Inteiro(p, "pNumnot"), cStat, Inteiro(p, "pTimeOut"));
             TJSONValue j = TJSONValue::object();
             j["result"] = r;
             j["pcStat"] = cStat;
             return j;
         }},
        // CF-e SAT: the answer records in their JSON forms
        {"AutenticaCFeSAT",
         [](INFeAPI& api, const TJSONValue& p) {
             const TRetornoAutenticaSAT r =
                 api.AutenticaCFeSAT(Texto(p, "pCodfil"), Texto(p, "pNumecf"), Texto(p, "pCodser"),
                                     Inteiro(p, "pNumnot"), Texto(p, "pXMLTransacao"), Texto(p, "pEmailpara"));
             TJSONValue j = TJSONValue::object();
             j["result"] = TRetornoSATHelper::toJSON(r);
             return j;
         }},
        {"CancelarCFeSAT",
         [](INFeAPI& api, const TJSONValue& p) {
             const TRetornoCancelaSAT r = api.CancelarCFeSAT(Texto(p, "pCodfil"), Texto(p, "pNumecf"),
                                                             Texto(p, "pCodser"), Inteiro(p, "pNumnot"));
             TJSONValue j = TJSONValue::object();
             j["result"] = TRetornoSATHelper::toJSON(r);
             return j;
         }},
        {"AutenticaCfeSATArqNF",
         [](INFeAPI& api, const TJSONValue& p) {
             const TRetornoAutenticaSAT r = api.AutenticaCfeSATArqNF(
                 Texto(p, "pCodfil"), Texto(p, "pNumecf"), Texto(p, "pCodser"), Inteiro(p, "pNumnot"),
                 Texto(p, "pConteudoERP"), Texto(p, "pQuebraLinha"), Texto(p, "pEmailPara"));
             TJSONValue j = TJSONValue::object();
             j["result"] = TRetornoSATHelper::toJSON(r);
             return j;
         }},
        {"SATAtivo",
         [](INFeAPI& api, const TJSONValue&) {
             // Parameters are ignored here, yet InvocaNFeAPI still demands an object, so the
             // caller sends {}.
             TJSONValue j = TJSONValue::object();
             j["result"] = api.SATAtivo();
             return j;
         }},
        {"ConsultaStatusOperacionalSAT",
         [](INFeAPI& api, const TJSONValue& p) {
             auto r = api.ConsultaStatusOperacionalSAT(Inteiro(p, "pNumeroSerie"));
             TJSONValue j = TJSONValue::object();
             j["result"] = TAPIResultHelper::toJSON(*r, true);
             return j;
         }},
    };
    return ops;
}

// Reports failures of the invocation itself; an error the service records inside its TAPIResult
// arrives under "result" instead.
TJSONValue Erro(const std::string& pTexto) {
    TJSONValue j = TJSONValue::object();
    j["erro"] = pTexto;
    return j;
}

} // namespace

TRegistroInvocacao& TRegistroInvocacao::Instancia() {
    static TRegistroInvocacao r;
    return r;
}

// Registering an identity again replaces its entry in place, so repeated calls leave no
// duplicates. A different identity with an existing name is appended, and a lookup by that name
// keeps finding the earlier entry.
void TRegistroInvocacao::Registra(const std::string& pIdentidade, const std::string& pNome, TFabrica pFabrica) {
    std::lock_guard lock(Trava());
    for (TEntrada& e : Entradas())
        if (SemChaves(e.Identidade) == SemChaves(pIdentidade)) {
            e = TEntrada{pIdentidade, pNome, std::move(pFabrica)};
            return;
        }
    Entradas().push_back(TEntrada{pIdentidade, pNome, std::move(pFabrica)});
}

bool TRegistroInvocacao::Registrada(const std::string& pInterface) const {
    std::lock_guard lock(Trava());
    return Procura(pInterface) != nullptr;
}

std::unique_ptr<INFeAPI> TRegistroInvocacao::NovaInstancia(const std::string& pInterface) const {
    TFabrica fabrica;
    {
        // The factory is copied under the lock and run after its release, so a constructor that is
        // slow or uses the registry neither blocks other threads nor deadlocks.
        std::lock_guard lock(Trava());
        const TEntrada* e = Procura(pInterface);
        if (!e)
            return nullptr;
        fabrica = e->Fabrica;
    }
    return fabrica();
}

void RegistraNFeAPI() {
    TRegistroInvocacao::Instancia().Registra(IdentidadeINFeAPI, NomeINFeAPI,
                                             [] { return std::make_unique<TNFeAPIImpl>(); });
}

// Checks run in order: interface, operation, then parameters. The instance is therefore created
// even when the operation turns out to be unknown, and it is destroyed on return.
TJSONValue InvocaNFeAPI(const std::string& pInterface, const std::string& pOperacao, const TJSONValue& pParametros) {
    try {
        std::unique_ptr<INFeAPI> api = TRegistroInvocacao::Instancia().NovaInstancia(pInterface);
        if (!api)
            return Erro("Interface não registrada: " + pInterface + ".");
        auto it = Operacoes().find(pOperacao);
        if (it == Operacoes().end())
            return Erro("Operação desconhecida em " + std::string(NomeINFeAPI) + ": " + pOperacao + ".");
        // Without this test an array would be reported as a missing parameter, and SATAtivo would
        // accept it.
        if (!pParametros.is_object())
            return Erro("Os parâmetros de " + pOperacao + " devem ser um objeto JSON.");
        return it->second(*api, pParametros);
    } catch (const Exception& e) {
        // Catches EInvocacao from the parameter readers as well as any Exception raised by the
        // service. The JSON library's exceptions have a separate base, hence the second handler.
        return Erro(e.what());
    } catch (const nlohmann::json::exception& e) {
        return Erro(e.what());
    }
}
