#pragma once

#include "platform/rtl/TDateTime.h"

#include <memory>
#include <string>

class TACBrNFSe;
class TXMLSigner;

// The answers of the city's services, each with the component's own message of the call (the city's
// messages "Codigo - Mensagem", one a line) and the city's answer text as received.
struct TNFSeRetornoEnvio {
    std::string NumeroLote;
    std::string Protocolo;
    TDateTime DataRecebimento;
    std::string XMLLote;         // the batch before signing
    std::string XMLLoteAssinado; // empty when signing did not happen
    std::string Msg;
    std::string RetornoWS;
};

struct TNFSeRetornoConsultaLote {
    std::string NumeroLote;
    std::string Protocolo;
    int Situacao = 0; // 1 not received, 2 not processed, 3 processed with errors, 4 processed
    std::string Msg;
    std::string RetornoWS;
};

struct TNFSeRetornoCancelamento {
    std::string CodigoCancelamento;
    std::string Protocolo; // the confirmation's identifier
    TDateTime DataHora;
    std::string Msg;
    std::string RetornoWS;
};

// The city's services of the national NFS-e model 2.04 (SOAP 1.1, messages signed with the issuer's
// certificate, TLS with it as client certificate). Each call raises EDFeError with the message when the city
// refuses or cannot be reached; the answer record keeps what was received either way.
class TNFSeWebServices {
public:
    explicit TNFSeWebServices(TACBrNFSe& pOwner) : FOwner(pOwner) {}

    TNFSeRetornoEnvio Enviar;
    TNFSeRetornoConsultaLote ConsultaLoteRps;
    TNFSeRetornoCancelamento CancNfse;

    void EnviaLote(const std::string& pLote);
    void ConsultaLote(const std::string& pLote, const std::string& pProtocolo);
    void CancelaNFSe(const std::string& pCodigoCancelamento);

private:
    // Posts the message to the city's operation and hands back the message inside the answer.
    std::string Chamar(const std::string& pOperacao, const std::string& pMensagem, std::string& pRetornoWS);

    // The certificate's signer, read once for as long as file and password stay the same.
    const TXMLSigner& Assinador();

    TACBrNFSe& FOwner;
    std::shared_ptr<const TXMLSigner> FAssinador;
    std::string FAssinadorDe;
};
