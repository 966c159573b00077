#pragma once

#include "fiscal/middleware/KVUEmailGuarda.h"
#include "fiscal/middleware/KVUEventoNfe.h"
#include "fiscal/middleware/KVUGuarda.h"
#include "fiscal/middleware/KVUInutilizacao.h"
#include "platform/testsupport/TestHttpServer.h"
#include "shared/base/KVURetorno.h"
#include "shared/json/KVUClientWS.h"
#include "shared/json/KVUJSON.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class TAPIResult;

namespace korvel::test {

// A branch's middleware on 127.0.0.1 for the tests: it opens a new session for every
// "TConexaoAPI/ConectaMiddleware" and answers each "TNFeAPI/<service>" from the function the test gave
// for that service; a service without one is answered with a 404 and an "error" member.
class MiddlewareTeste {
public:
    // Takes the data of the call (Parametros.Dados) and gives the answer's body.
    using Servico = std::function<std::string(const TJSONValue& pDados)>;
    // The replication's receiving side; each list is null when the call did not carry it.
    using Replicacao =
        std::function<TRetorno(TListaGuarda*, TListaInutilizacao*, TListaEmailGuarda*, TListaEventoNfe*)>;

    struct Chamada {
        std::string Servico; // after "TNFeAPI/"
        int64_t Sessao = 0;  // Parametros.Id
        TJSONValue Dados;
    };

    MiddlewareTeste();

    // The signing keys and the fiscal library's settings of the tests, which every request needs.
    static void UsaConfiguracaoDeTeste();

    void Responde(const std::string& pServico, Servico pResposta);
    // "ReplicaDadosGuarda": the lists read by their helpers, the result answered as the envelope.
    void RespondeReplicacao(Replicacao pReceptor);

    TDadosConexaoMiddleware Dados() const;
    std::string Endereco() const; // http://127.0.0.1:<port>/middleware/rest/
    TestHttpServer& Servidor() noexcept { return FServidor; }

    // The service calls in the order received, and the sessions opened so far.
    std::vector<Chamada> Chamadas() const;
    std::vector<Chamada> Chamadas(const std::string& pServico) const;
    int SessoesAbertas() const noexcept { return FSessoes.load(); }

    // Answer bodies: {"result": {"controle", "conteudo"}}.
    static std::string Envelope(const TAPIResult& pResultado);
    static std::string Erro(const std::string& pMensagem,
                            TEnumAPIResultCod pCod = TEnumAPIResultCod::TEnumAPIResultCodNaoDefinido, int64_t pInt = 0,
                            const TJSONValue* pLivre = nullptr);
    static std::string Ok(int64_t pInt = 0, const std::string& pStr = "", const TJSONValue* pLivre = nullptr);

private:
    TestHttpServer::Answer Atende(const TestHttpServer::Request& pPedido);

    mutable std::mutex FTrava;
    std::map<std::string, Servico> FServicos;
    std::vector<Chamada> FChamadas;
    std::atomic<int> FSessoes{0};
    TestHttpServer FServidor;
};

} // namespace korvel::test
