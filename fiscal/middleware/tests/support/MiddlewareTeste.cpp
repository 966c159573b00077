/*
 * Plays the middleware's HTTP side for tests. Each request ends in Atende, which checks method and
 * path, answers a connection with a new session number, or records a service call and runs the
 * function registered for it. Tests register those functions with Responde or RespondeReplicacao
 * before the client calls, and read the record afterwards through Chamadas. FTrava guards both the
 * registered functions and the record, so a test may touch them while a request is being answered.
 */
#include "fiscal/middleware/tests/support/MiddlewareTeste.h"

#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUEmailGuardaHelper.h"
#include "fiscal/middleware/KVUEventoNfeHelper.h"
#include "fiscal/middleware/KVUGuardaHelper.h"
#include "fiscal/middleware/KVUInutilizacaoHelper.h"
#include "platform/rtl/StrUtils.h"
#include "shared/json/KVUAPIResult.h"
#include "signing/SigningSettings.h"

#include <cstdlib>
#include <exception>
#include <memory>

namespace korvel::test {

namespace {

constexpr const char* Raiz = "/middleware/rest/";
constexpr const char* Conexao = "TConexaoAPI/ConectaMiddleware";
constexpr const char* PrefixoNFeAPI = "TNFeAPI/";
constexpr int PrimeiraSessao = 1000;

TestHttpServer::Answer Resposta(int pStatus, const std::string& pCorpo) {
    TestHttpServer::Answer a;
    a.Status = pStatus;
    a.Body = pCorpo;
    return a;
}

// Built as a JSON value and not by joining text, so quotes and line breaks in an exception's
// message come out escaped.
std::string ErroHttp(const std::string& pMensagem) {
    TJSONValue o = TJSONValue::object();
    o["error"] = pMensagem;
    return o.dump();
}

} // namespace

MiddlewareTeste::MiddlewareTeste() {
    // The lambda keeps this, so the object has to stay at its address. FServidor is the last
    // member declared and therefore the first destroyed, while the map and mutex that Atende uses
    // still exist.
    FServidor.Otherwise([this](const TestHttpServer::Request& q) { return Atende(q); });
}

// Each variable is set before its reload, and the last argument 1 replaces a value already present
// in the environment.
void MiddlewareTeste::UsaConfiguracaoDeTeste() {
    ::setenv(TSigningSettings::EnvironmentVariable, KORVEL_SOURCE_DIR "/signing/tests/data/guardela.keys", 1);
    TSigningSettings::Reload();
    ::setenv(TConfiguracaoFiscora::EnvironmentVariable,
             KORVEL_SOURCE_DIR "/fiscal/middleware/tests/data/fiscora.settings", 1);
    TConfiguracaoFiscora::Recarrega();
}

// Registering a service again replaces its earlier function; a request that has already copied the
// old one finishes with it.
void MiddlewareTeste::Responde(const std::string& pServico, Servico pResposta) {
    std::lock_guard<std::mutex> trava(FTrava);
    FServicos[pServico] = std::move(pResposta);
}

// The lists belong to the lambda and are freed when it returns, so the receptor must not keep the
// pointers. An exception from a helper or from the receptor reaches Atende, which makes it a 500.
void MiddlewareTeste::RespondeReplicacao(Replicacao pReceptor) {
    Responde("ReplicaDadosGuarda", [receptor = std::move(pReceptor)](const TJSONValue& dados) {
        std::unique_ptr<TListaGuarda> guardas;
        std::unique_ptr<TListaInutilizacao> inutilizacoes;
        std::unique_ptr<TListaEmailGuarda> emails;
        std::unique_ptr<TListaEventoNfe> eventos;
        if (dados.contains("ListaGuarda"))
            guardas = TGuardaHelper::fromJSON2List(&dados);
        if (dados.contains("ListaInutilizacao"))
            inutilizacoes = TInutilizacaoHelper::fromJSON2List(&dados);
        if (dados.contains("ListaEmail"))
            emails = TEmailGuardaHelper::fromJSON2List(&dados);
        if (dados.contains("ListaEventoNfe"))
            eventos = TEventoNfeHelper::fromJSON2List(&dados);
        const TRetorno r = receptor(guardas.get(), inutilizacoes.get(), emails.get(), eventos.get());
        TAPIResult resultado;
        // Any type other than tfOk counts as an error.
        resultado.Controle().Err = r.Tipo != tfOk;
        resultado.Controle().Msg = r.Mensagem;
        return Envelope(resultado);
    });
}

TDadosConexaoMiddleware MiddlewareTeste::Dados() const {
    TDadosConexaoMiddleware d;
    d.IP = "127.0.0.1";
    d.Porta = FServidor.Port();
    return d;
}

std::string MiddlewareTeste::Endereco() const {
    return FServidor.Url(Raiz);
}

std::vector<MiddlewareTeste::Chamada> MiddlewareTeste::Chamadas() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FChamadas;
}

std::vector<MiddlewareTeste::Chamada> MiddlewareTeste::Chamadas(const std::string& pServico) const {
    std::vector<Chamada> r;
    // Iterates over the copy made by the other overload, so moving elements out leaves FChamadas
    // whole. That overload takes the lock; taking it here too would block on the non-recursive
    // mutex.
    for (auto& c : Chamadas())
        if (c.Servico == pServico)
            r.push_back(std::move(c));
    return r;
}

std::string MiddlewareTeste::Envelope(const TAPIResult& pResultado) {
    TJSONValue o = TJSONValue::object();
    o["result"] = TAPIResultHelper::toJSON(pResultado, true);
    return o.dump();
}

std::string MiddlewareTeste::Erro(const std::string& pMensagem, TEnumAPIResultCod pCod, int64_t pInt,
                                  const TJSONValue* pLivre) {
    TAPIResult r;
    r.Controle().Err = true;
    r.Controle().Cod = pCod;
    r.Controle().Msg = pMensagem;
    r.Conteudo().Int = pInt;
    // The value is copied, so the caller's pLivre may go away after the call.
    if (pLivre)
        r.Conteudo().Livre = std::make_shared<TJSONValue>(*pLivre);
    return Envelope(r);
}

std::string MiddlewareTeste::Ok(int64_t pInt, const std::string& pStr, const TJSONValue* pLivre) {
    TAPIResult r;
    r.Conteudo().Int = pInt;
    r.Conteudo().Str = pStr;
    if (pLivre)
        r.Conteudo().Livre = std::make_shared<TJSONValue>(*pLivre);
    return Envelope(r);
}

TestHttpServer::Answer MiddlewareTeste::Atende(const TestHttpServer::Request& pPedido) {
    if (!StartsStr(Raiz, pPedido.Target) || pPedido.Method != "POST")
        return Resposta(404, ErroHttp("Caminho desconhecido: " + pPedido.Target));
    const std::string caminho = pPedido.Target.substr(std::string(Raiz).size());
    // The first connection gets 1001, as the counter is raised before it is added. Connections
    // return here and do not enter FChamadas.
    if (caminho == Conexao)
        return Resposta(200, "{\"result\":{\"SessaoID\":" + std::to_string(PrimeiraSessao + ++FSessoes) + "}}\r\n");
    if (!StartsStr(PrefixoNFeAPI, caminho))
        return Resposta(404, ErroHttp("Serviço desconhecido: " + caminho));

    Chamada chamada;
    chamada.Servico = caminho.substr(std::string(PrefixoNFeAPI).size());
    // With exceptions turned off, a body that is not JSON gives a value that is no object, and the
    // call is recorded with session 0.
    const TJSONValue corpo = TJSONValue::parse(pPedido.Body, nullptr, false);
    if (corpo.is_object() && corpo.contains("Parametros") && corpo["Parametros"].is_object()) {
        const TJSONValue& parametros = corpo["Parametros"];
        if (parametros.contains("Id") && parametros["Id"].is_number_integer())
            chamada.Sessao = parametros["Id"].get<int64_t>();
        if (parametros.contains("Dados"))
            chamada.Dados = parametros["Dados"];
    }
    // Copied under the lock but run after its release, so the function may itself call Responde or
    // Chamadas without blocking.
    Servico servico;
    {
        std::lock_guard<std::mutex> trava(FTrava);
        // Recorded before the lookup, so calls to services without a function are listed too.
        FChamadas.push_back(chamada);
        if (const auto s = FServicos.find(chamada.Servico); s != FServicos.end())
            servico = s->second;
    }
    if (!servico)
        return Resposta(404, ErroHttp("Serviço desconhecido: " + caminho));
    try {
        return Resposta(200, servico(chamada.Dados));
    } catch (const std::exception& e) {
        return Resposta(500, ErroHttp(e.what()));
    }
}

} // namespace korvel::test
