#pragma once

#include "platform/testsupport/TestHttpServer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::test {

// One request the city stand-in received: the operation (RecepcionarLoteRps, ConsultarLoteRps, CancelarNfse),
// the message inside nfseDadosMsg and the subject of the client certificate.
struct TNFSePedido {
    std::string Operacao;
    std::string Mensagem;
    std::string ClientSubject;
    bool Producao = false;
};

// The city's NFS-e service of the tests: the national model 2.04 over SOAP 1.1 on a loopback TLS server that
// requires a client certificate of the test CA. Batches are accepted with a protocol of their own and are
// answered processed, one NFS-e a batch, when queried (through a production address at once, with the send);
// cancellations are confirmed. Every request is recorded.
class TNFSeStandIn {
public:
    TNFSeStandIn();

    std::string Url(bool pProducao = false) const;
    // A Cidades.ini that points city pCodigo (of pUF) here.
    std::string Cidades(int pCodigo, const std::string& pUF) const;

    // Non-empty: the next operations of that name are refused with this city message ("Codigo - Mensagem").
    void Recusa(const std::string& pOperacao, const std::string& pCodigo, const std::string& pMensagem);
    // The query answers "not yet processed" (situation 2) without NFS-e.
    std::atomic<bool> LoteEmProcessamento{false};

    std::vector<TNFSePedido> Pedidos() const;
    std::vector<TNFSePedido> Pedidos(const std::string& pOperacao) const;
    void LimpaPedidos();

    TestHttpServer& Servidor() { return FServidor; }

private:
    TestHttpServer::Answer Responde(const TestHttpServer::Request& pPedido);
    std::string Resposta(const TNFSePedido& pPedido);

    TestHttpServer FServidor;
    mutable std::mutex FTrava;
    std::vector<TNFSePedido> FPedidos;
    std::vector<std::pair<std::string, std::string>> FRecusas; // operation -> "codigo|mensagem"
    int FSequencia = 0;
};

} // namespace korvel::test
