#pragma once

#include "platform/testsupport/TestHttpServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::test {

// How the stand-in answers one service until the test says otherwise.
struct TSefazCenario {
    int cStat = 0;          // the note's, the event's or the service's code; 0: the service's success code
    std::string xMotivo{};  // empty: a text of the code
    int cStatLote = 0;      // the batch's code (sending, receipt query, events); 0: the usual one
    std::string dhRecbto{}; // empty: "2024-03-05T10:00:00-03:00"
    int DelayMs = 0;
    bool Derruba = false; // close the connection without answering
    bool Pendura = false; // never answer (the client's time-out ends the call)
    std::string Corpo{};  // non-empty: answer this text as it is
    // With Derruba, Pendura or Corpo: the state still processes the request before its answer is lost.
    bool Efetiva = false;
};

// What the state holds of one access key (with Estado on).
struct TSefazChave {
    int cStat = 0;    // 100 authorised, 101 cancelled, or the rejection of its last send
    bool Svc = false; // authorised by the contingency authoriser
    int Envios = 0;   // sends of the key
    std::string cOrgaoCancelamento;
};

// One request the stand-in received: the service (NFeStatusServico, ...), the message inside nfeDadosMsg, and
// for the signed messages what xmlsec1 --verify and xmllint --schema said.
struct TSefazPedido {
    std::string Servico;
    std::string Mensagem;
    std::string ClientSubject;
    bool Producao = false; // reached through a production address
    bool Svc = false;      // reached through a contingency (SVC) address
    bool Assinada = false; // a message the services require signed
    bool AssinaturaVerificada = false;
    bool SchemaVerificado = false; // true also when no schema for it is installed
    std::string Verificacao;       // the tools' output
};

// The state services of the tests: NF-e 4.00 over SOAP 1.2 on a loopback TLS server that requires a client
// certificate of the test CA. Every signed message is checked with xmlsec1 and, where var/schemas has its
// schema, with xmllint; a message that fails is answered with rejection 297 (signature) or 225 (schema).
class TSefazStandIn {
public:
    TSefazStandIn();
    // A request still in hand (one the client gave up on) is finished before the state it writes goes; the
    // service-address file goes too.
    ~TSefazStandIn();
    TSefazStandIn(const TSefazStandIn&) = delete;
    TSefazStandIn& operator=(const TSefazStandIn&) = delete;

    // The production and contingency (SVC) addresses of the file differ from the homologation ones by their
    // path only.
    std::string Url(const std::string& pServico, bool pProducao = false, bool pSvc = false) const;
    // A service-address file whose every state, model, environment and emission form points here.
    std::string ArquivoServicos() const { return FArquivoServicos; }

    void Cenario(const std::string& pServico, TSefazCenario pCenario);
    // Scenarios for the next requests of the service, one each, in order; then the service's scenario again.
    void Roteiro(const std::string& pServico, std::vector<TSefazCenario> pCenarios);
    // On: the stand-in answers as a state that keeps what it authorised. A number already authorised by the
    // same authoriser is refused 204 (same key) or 539 (another key), a query answers the key's state or 217,
    // a cancellation marks the key cancelled. A scenario's cStat still overrides the answer.
    void Estado(bool pLigado);
    // With Estado: every key received, by key.
    std::map<std::string, TSefazChave> Chaves() const;
    // With Estado: the keys authorised and not cancelled of one number (issuer CNPJ, model, series, number),
    // whichever authoriser gave them.
    std::vector<std::string> AutorizadasDoNumero(const std::string& pChave) const;
    std::vector<TSefazPedido> Pedidos() const;
    std::vector<TSefazPedido> Pedidos(const std::string& pServico) const;
    // True when every signed message received passed both checks (and at least one was received).
    bool AssinadasVerificadas() const;
    void LimpaPedidos();

    TestHttpServer& Servidor() { return FServidor; }
    // Off: the signed messages are not checked (benchmarks measure the transport, not the tools).
    std::atomic<bool> Verificar{true};

private:
    TestHttpServer::Answer Responde(const TestHttpServer::Request& pPedido);
    // With Estado, under FTrava: the answer to one key of a sending.
    int Autorizacao(const std::string& pChave, bool pSvc, int pForcado, int pRejeicao, std::string& pMotivo);

    TestHttpServer FServidor;
    std::string FArquivoServicos;
    mutable std::mutex FTrava;
    std::map<std::string, TSefazCenario> FCenarios;
    std::map<std::string, std::vector<TSefazCenario>> FRoteiros;
    bool FEstado = false;
    std::map<std::string, TSefazChave> FChaves;
    std::vector<TSefazPedido> FPedidos;
    std::map<std::string, std::vector<std::string>> FLotes; // receipt -> keys
    std::map<std::string, int> FRejeicoes;                  // receipt -> rejection of its signed message
    std::map<std::string, std::vector<int>> FLotesCStat;    // receipt -> each key's answer, with Estado
    int FSequencia = 0;
};

} // namespace korvel::test
