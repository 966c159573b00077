#pragma once

#include "platform/dfe/NFeServiceAddresses.h"
#include "platform/rtl/TDateTime.h"
#include "platform/xml/TXMLDocument.h"

#include <string>
#include <vector>

class TACBrNFe;

// An answer of the state services read out of its SOAP envelope: the document and the answer element
// (retConsStatServ, retEnviNFe, ...). An answer that is no SOAP envelope, lacks the element or its cStat
// raises EDFeError with cStat 0 naming the service.
struct TNFeRespostaSOAP {
    TXMLDocument Documento;
    TXMLElement Elemento;
    // The text of a child element of the answer element (in the NF-e namespace); "" when absent.
    std::string Campo(const std::string& pNome) const;
    int CampoInteiro(const std::string& pNome) const;
};
TNFeRespostaSOAP LerRespostaNFe(const std::string& pTexto, const std::string& pServico, const std::string& pElemento);
// The text of a child element, "" when absent; a date-time child as the clock time written, like the dates of
// the notes (0 when absent or malformed).
std::string TextoFilho(const TXMLElement& pPai, const std::string& pNome);
TDateTime DataHoraFilho(const TXMLElement& pPai, const std::string& pNome);

// What every service answers; RetornoWS keeps the raw answer text, RetWS the answer element's XML.
class TNFeWebService {
public:
    explicit TNFeWebService(TACBrNFe& pOwner) : FOwner(pOwner) {}
    virtual ~TNFeWebService() = default;

    int tpAmb = 0;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    int cUF = 0;
    TDateTime dhRecbto;
    std::string Msg;
    std::string RetornoWS;
    std::string RetWS;

    // Clears the answer fields before a call.
    void Limpar();

protected:
    // Posts the message to the service of the configured state, model, environment and emission form and
    // reads the answer element; a failed transport raises EDFeError with cStat 0.
    TNFeRespostaSOAP Chamar(TNFeServico pServico, const std::string& pMensagem, const std::string& pElemento);
    void LerComuns(const TNFeRespostaSOAP& pResposta);
    TACBrNFe& FOwner;
};

// Service status (consStatServ).
class TNFeStatusServico : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    int TMed = 0;
    TDateTime dhRetorno;
    std::string xObs;
    // True when the service is in operation (cStat 107).
    bool Executar();
};

// The authorisation of the component's notes (enviNFe), synchronous or by batch receipt; never zipped.
class TNFeRecepcao : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    std::string Lote;
    bool Sincrono = true;
    std::string Recibo;
    int TMed = 0;
    // The first protocol's cStat and reason of a processed batch; 0 without one.
    int cStatProtocolo = 0;
    std::string xMotivoProtocolo;
    // Synchronous: the batch cStat 104 leaves the first protocol's cStat in cStat. Raises EDFeError with the
    // cStat unless every note is authorised or denied; the authorised notes become their nfeProc.
    void Executar();
};

// The query of a batch by its receipt (consReciNFe), retried while the batch is in processing (105).
class TNFeRetRecepcao : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    std::string Recibo;
    int TMed = 0;
    // One query: true when the batch was processed (104); cStat stays the batch's, its first protocol's cStat
    // and reason are in cStatProtocolo and xMotivoProtocolo, the authorised and denied notes become their
    // nfeProc, and NotasAceitas says whether every note was one of those.
    bool Executar();
    bool NotasAceitas = false;
    int cStatProtocolo = 0;
    std::string xMotivoProtocolo;
    // The queries of a sending: waits AguardarConsultaRet (or the mean time), then at most Tentativas queries
    // IntervaloTentativas apart while the batch is in processing. True once the batch was processed.
    bool ConsultarComTentativas(int pTMedEnvio);
};

// The query of a note by its key (consSitNFe).
class TNFeConsulta : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    std::string NFeChave;
    std::string Protocolo;
    TDateTime DhRecbto;
    std::string XMLprotNFe;
    // True when the services know the note (authorised, cancelled or denied); false with Msg otherwise.
    bool Executar();
};

// The voiding of a range of numbers (inutNFe), signed by infInut.
class TNFeInutilizacao : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    std::string CNPJ;
    std::string Justificativa;
    int Ano = 0; // two digits
    int Modelo = 55;
    int Serie = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    std::string Protocolo;
    std::string XML_ProcInutNFe;
    // Raises EDFeError with the cStat unless the range was voided (102).
    void Executar();
};

// One event of a sending: cancellation (110111) or correction letter (110110).
struct TInfEventoNFe {
    std::string cOrgao; // empty: the state code of the key
    std::string CNPJ;
    std::string chNFe;
    TDateTime dhEvento;
    std::string tpEvento = "110111";
    int nSeqEvento = 1;
    std::string nProt;
    std::string xJust;
    std::string xCorrecao;
};

// The authority's answer to one event; XML is the processed event (procEventoNFe).
struct TRetInfEventoNFe {
    int cStat = 0;
    std::string xMotivo;
    std::string chNFe;
    std::string tpEvento;
    int nSeqEvento = 0;
    TDateTime dhRegEvento;
    std::string nProt;
    std::string XML;
};

// The sending of events (envEvento), each signed by infEvento.
class TNFeEnvEvento : public TNFeWebService {
public:
    using TNFeWebService::TNFeWebService;
    std::vector<TInfEventoNFe> Evento;
    int idLote = 0;
    std::vector<TRetInfEventoNFe> RetEvento;
    // Raises EDFeError with the batch cStat unless the batch was processed (128); each event's own answer
    // is in RetEvento.
    void Executar();
};

// The web services of the NF-e component.
class TWebServicesNFe {
public:
    explicit TWebServicesNFe(TACBrNFe& pOwner)
        : StatusServico(pOwner), Enviar(pOwner), Retorno(pOwner), Consulta(pOwner), Inutilizacao(pOwner),
          EnvEvento(pOwner) {}

    TNFeStatusServico StatusServico;
    TNFeRecepcao Enviar;
    TNFeRetRecepcao Retorno;
    TNFeConsulta Consulta;
    TNFeInutilizacao Inutilizacao;
    TNFeEnvEvento EnvEvento;

    // Sends the component's notes: synchronously, or by batch and receipt query. Raises EDFeError as the
    // sending or the receipt query does.
    void Envia(const std::string& pLote, bool pSincrono);
};
