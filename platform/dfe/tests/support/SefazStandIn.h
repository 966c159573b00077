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
    std::string Corpo{};  // non-empty: answer this text as it is
};

// One request the stand-in received: the service (NFeStatusServico, ...), the message inside nfeDadosMsg, and
// for the signed messages what xmlsec1 --verify and xmllint --schema said.
struct TSefazPedido {
    std::string Servico;
    std::string Mensagem;
    std::string ClientSubject;
    bool Producao = false; // reached through a production address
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

    // The production addresses of the file differ from the homologation ones by their path only.
    std::string Url(const std::string& pServico, bool pProducao = false) const;
    // A service-address file whose every state, model, environment and emission form points here.
    std::string ArquivoServicos() const { return FArquivoServicos; }

    void Cenario(const std::string& pServico, TSefazCenario pCenario);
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

    TestHttpServer FServidor;
    std::string FArquivoServicos;
    mutable std::mutex FTrava;
    std::map<std::string, TSefazCenario> FCenarios;
    std::vector<TSefazPedido> FPedidos;
    std::map<std::string, std::vector<std::string>> FLotes; // receipt -> keys
    std::map<std::string, int> FRejeicoes;                  // receipt -> rejection of its signed message
    int FSequencia = 0;
};

} // namespace korvel::test
