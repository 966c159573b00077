/*
 * Talks to the city's NFS-e service: sends a batch of RPS, asks for a batch's result and cancels
 * an NFS-e. Each operation clears its own result member, builds its request as text, passes it to
 * Chamar and reads the XML that comes back. Sending and cancelling also sign the request first,
 * with the signer that Assinador keeps between calls. Chamar does the SOAP exchange and raises
 * EDFeError for network errors, faults and answers without a result. NFS-e found in an answer are
 * copied onto the owner's notes by AtribuiNFSe.
 */
#include "platform/dfe/NFSeWebServices.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/DFeSSL.h"
#include "platform/dfe/NFSeComponent.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/net/NetError.h"
#include "platform/net/SoapClient.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/ElementXml.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/TXMLSigner.h"
#include "platform/xml/XmlError.h"

namespace {

const std::string Versao = "2.04";
// Qualifies the SOAP wrapper elements and the action; the messages carried inside use
// NFSeNamespace, so the two are not interchangeable.
const std::string WsdlNamespace = "http://nfse.abrasf.org.br";
constexpr const char* SoapEnvelope11 = "http://schemas.xmlsoap.org/soap/envelope/";

std::string Texto(const TXMLElement& pPai, const std::string& pNome) {
    if (pPai.IsNull())
        return {};
    const TXMLElement e = pPai.FindElementNS(pNome, NFSeNamespace);
    return e.IsNull() ? std::string() : Trim(e.Text());
}

// Text as element content or attribute value.
std::string Escapa(const std::string& pTexto) {
    // Text that already holds entities is escaped again. Chamar relies on this: a whole XML
    // message becomes plain text, and one unescaping at the other end restores it exactly.
    // Apostrophes pass unchanged, so attribute values must stand in double quotes.
    std::string r;
    r.reserve(pTexto.size());
    for (char c : pTexto) {
        switch (c) {
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '&':
            r += "&amp;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// The city's messages of an answer, "Codigo - Mensagem" one a line; empty without any.
std::string Mensagens(const TXMLElement& pRaiz) {
    std::string r;
    const TXMLElement lista = pRaiz.FindElementNS("ListaMensagemRetorno", NFSeNamespace);
    if (lista.IsNull())
        return r;
    for (const TXMLElement& m : lista.Elements()) {
        if (m.LocalName() != "MensagemRetorno")
            continue;
        if (!r.empty())
            r += "\n";
        // Gives for example "E10 - Lote inválido (Corrija o lote)", with the part in brackets only
        // when there is a correction. The " - " is added even when both texts are empty, so a
        // blank message still makes the result non-empty and counts as one for the callers.
        r += Texto(m, "Codigo") + " - " + Texto(m, "Mensagem");
        if (const std::string correcao = Texto(m, "Correcao"); !correcao.empty())
            r += " (" + correcao + ")";
    }
    return r;
}

// Used twice for each call: for the SOAP envelope and then for the XML carried as text inside it.
// pOperacao serves only the error text.
TXMLDocument LeResposta(const std::string& pTexto, const std::string& pOperacao) {
    try {
        return TXMLDocument::Parse(pTexto, true);
    } catch (const EXMLError& e) {
        throw EDFeError("Resposta do serviço " + pOperacao + " da prefeitura não é XML: " + e.Message());
    }
}

std::string Prestador(const TGeralConfNFSe& pGeral) {
    return "<Prestador><CpfCnpj><Cnpj>" + Escapa(pGeral.Emitente.CNPJ) + "</Cnpj></CpfCnpj><InscricaoMunicipal>" +
           Escapa(pGeral.Emitente.InscMun) + "</InscricaoMunicipal></Prestador>";
}

// Each note gets the NFS-e the city's answer gives for its RPS; a batch of one RPS takes the one NFS-e even
// when the city left out the declaration.
void AtribuiNFSe(TNotasFiscaisNFSe& pNotas, const std::string& pResposta) {
    TNotasFiscaisNFSe recebidas;
    // Raises EDFeError when the answer's list turns out to hold no NFS-e.
    recebidas.LoadFromString(pResposta);
    for (int j = 0; j < pNotas.Count(); ++j) {
        TNotaFiscalNFSe* nota = pNotas.Items(j);
        for (int i = 0; i < recebidas.Count(); ++i) {
            const TNotaFiscalNFSe* r = recebidas.Items(i);
            // Number and series are compared as text, so "1" and "01" differ. With one RPS "10"
            // sent and one NFS-e back without its declaration, the received number is empty and
            // only the second condition matches. A note with no match keeps what it had.
            const bool mesma = (r->Rps.Numero == nota->Rps.Numero && r->Rps.Serie == nota->Rps.Serie) ||
                               (pNotas.Count() == 1 && recebidas.Count() == 1);
            if (mesma && r->NFSe()) {
                // A copy, because recebidas and its notes are destroyed when this function
                // returns.
                nota->SetNFSe(std::make_unique<TNFSe>(*r->NFSe()));
                break;
            }
        }
    }
}

} // namespace

const TXMLSigner& TNFSeWebServices::Assinador() {
    const TDFeCertificateSettings& c = FOwner.Configuracoes().Certificados;
    // The line break keeps the two parts apart: without it, file "a" with password "bc" and file
    // "ab" with password "c" would give the same key.
    const std::string chave = c.ArquivoPFX + '\n' + c.Senha;
    if (!FAssinador || FAssinadorDe != chave) {
        // Dropped before the new certificate is loaded, so if Signer raises, no signer of the
        // former certificate remains and the next call tries again.
        FAssinador.reset();
        TDFeSSL ssl;
        ssl.ArquivoPFX = c.ArquivoPFX;
        ssl.Senha = c.Senha;
        FAssinador = std::make_shared<const TXMLSigner>(ssl.Signer());
        FAssinadorDe = chave;
    }
    return *FAssinador;
}

std::string TNFSeWebServices::Chamar(const std::string& pOperacao, const std::string& pMensagem,
                                     std::string& pRetornoWS) {
    const TConfiguracoesNFSe& cfg = FOwner.Configuracoes();
    const TGeralConfNFSe& geral = cfg.Geral;
    // Only Production uses the production address; any other environment value goes to
    // homologation.
    const std::string url =
        Trim(cfg.WebServices.Ambiente == TDFeEnvironment::Production ? geral.URLProducao : geral.URLHomologacao);
    if (url.empty())
        throw EDFeError("Endereço do serviço de NFS-e não informado para o município " +
                        std::to_string(geral.CodigoMunicipio) + " no arquivo de cidades.");
    // Built anew for each call, so changed proxy, certificate or time-out settings apply from the
    // next call on.
    TDFeSSL ssl;
    ssl.ArquivoPFX = cfg.Certificados.ArquivoPFX;
    ssl.Senha = cfg.Certificados.Senha;
    ssl.ProxyHost = cfg.WebServices.ProxyHost;
    ssl.ProxyPort = cfg.WebServices.ProxyPort;
    ssl.ProxyUser = cfg.WebServices.ProxyUser;
    ssl.ProxyPass = cfg.WebServices.ProxyPass;
    ssl.SSLType = cfg.WebServices.SSLType;
    ssl.ArquivoCA = cfg.WebServices.ArquivoCA;
    ssl.TimeOut = cfg.WebServices.TimeOut;

    const std::string cabecalho = "<cabecalho xmlns=\"" + NFSeNamespace + "\" versao=\"" + Versao + "\"><versaoDados>" +
                                  Versao + "</versaoDados></cabecalho>";
    TSoapRequest q;
    q.Version = TSoapVersion::Soap11;
    q.Url = url;
    q.Action = WsdlNamespace + "/" + pOperacao;
    // Header and message travel as escaped text inside the wrapper, not as child elements. For
    // RecepcionarLoteRps the wrapper is named RecepcionarLoteRpsRequest.
    q.BodyXml = "<" + pOperacao + "Request xmlns=\"" + WsdlNamespace + "\"><nfseCabecMsg>" + Escapa(cabecalho) +
                "</nfseCabecMsg><nfseDadosMsg>" + Escapa(pMensagem) + "</nfseDadosMsg></" + pOperacao + "Request>";
    // SOAP 1.1 faults arrive with HTTP status 500; raising on the status would lose the body and
    // with it the fault text read below.
    q.RaiseForStatus = false;
    THttpResponse resposta;
    try {
        resposta = SoapCall(ssl.HttpClient(), q);
    } catch (const ENetError& e) {
        throw EDFeError("Erro ao acessar o serviço " + pOperacao + " da prefeitura: " + e.Message());
    }
    const TXMLDocument envelope = LeResposta(resposta.Body, pOperacao);
    const TXMLElement raiz = envelope.DocumentElement();
    if (raiz.IsNull() || raiz.LocalName() != "Envelope" || raiz.NamespaceURI() != SoapEnvelope11)
        throw EDFeError("Resposta do serviço " + pOperacao + " da prefeitura não é um envelope SOAP (HTTP " +
                        std::to_string(resposta.Status) + ").");
    if (const TXMLElement falha = raiz.FindElementNS("Fault", SoapEnvelope11); !falha.IsNull())
        throw EDFeError("Falha no serviço " + pOperacao + " da prefeitura: " + Trim(falha.Text()));
    const TXMLElement saida = raiz.FindElementNS("outputXML", WsdlNamespace);
    if (saida.IsNull())
        throw EDFeError("Resposta do serviço " + pOperacao + " da prefeitura sem outputXML.");
    // Text undoes the escaping and gives the inner XML. It is stored in the caller's result member
    // before anyone parses it, so the raw answer can still be read there when a later step raises.
    pRetornoWS = saida.Text();
    return pRetornoWS;
}

void TNFSeWebServices::EnviaLote(const std::string& pLote) {
    // Cleared before the first check, so a send that fails early does not show the protocol of an
    // earlier batch.
    Enviar = TNFSeRetornoEnvio{};
    Enviar.NumeroLote = Trim(pLote);
    TNotasFiscaisNFSe& notas = FOwner.NotasFiscais;
    if (notas.Count() == 0)
        throw EDFeError("Nenhum RPS carregado.");
    const TGeralConfNFSe& geral = FOwner.Configuracoes().Geral;
    std::string lista;
    for (int i = 0; i < notas.Count(); ++i)
        lista += notas.Items(i)->XMLOriginal;
    // The Id has a "lote" prefix because an XML ID may not begin with a digit: batch 15 becomes
    // "lote15". The RPS go in unescaped since they are XML already, and QuantidadeRps uses the
    // same count as the loop that joined them.
    Enviar.XMLLote = "<EnviarLoteRpsEnvio xmlns=\"" + NFSeNamespace + "\"><LoteRps Id=\"lote" +
                     Escapa(Enviar.NumeroLote) + "\" versao=\"" + Versao + "\"><NumeroLote>" +
                     Escapa(Enviar.NumeroLote) + "</NumeroLote>" + Prestador(geral) + "<QuantidadeRps>" +
                     std::to_string(notas.Count()) + "</QuantidadeRps><ListaRps>" + lista +
                     "</ListaRps></LoteRps></EnviarLoteRpsEnvio>";
    {
        TXMLDocument doc = TXMLDocument::Parse(Enviar.XMLLote);
        const TXMLSigner& assinador = Assinador();
        // The signature covers LoteRps as it stands, so changes to the batch belong before this
        // line; altering the signed text later would invalidate it.
        assinador.SignElement(doc, doc.DocumentElement().FirstElementNS("LoteRps", NFSeNamespace));
        Enviar.XMLLoteAssinado = doc.SaveToText(false);
    }
    const std::string resposta = Chamar("RecepcionarLoteRps", Enviar.XMLLoteAssinado, Enviar.RetornoWS);
    const TXMLDocument doc = LeResposta(resposta, "RecepcionarLoteRps");
    const TXMLElement raiz = doc.DocumentElement();
    Enviar.Msg = Mensagens(raiz);
    Enviar.Protocolo = Texto(raiz, "Protocolo");
    Enviar.DataRecebimento = XmlToDateTimeDef(Texto(raiz, "DataRecebimento"));
    // The city's own batch number, when given, replaces the one sent.
    if (const std::string lote = Texto(raiz, "NumeroLote"); !lote.empty())
        Enviar.NumeroLote = lote;
    // The protocol decides whether the batch was accepted: messages that come with one do not
    // raise and stay readable in Msg.
    if (Enviar.Protocolo.empty())
        throw EDFeError(Enviar.Msg.empty() ? "Prefeitura não devolveu o protocolo do lote." : Enviar.Msg);
    // a city that answers the batch at once returns its NFS-e as well
    if (raiz.FindElementNS("ListaNfse", NFSeNamespace).IsNull())
        return;
    AtribuiNFSe(FOwner.NotasFiscais, resposta);
}

void TNFSeWebServices::ConsultaLote(const std::string& pLote, const std::string& pProtocolo) {
    ConsultaLoteRps = TNFSeRetornoConsultaLote{};
    ConsultaLoteRps.NumeroLote = Trim(pLote);
    ConsultaLoteRps.Protocolo = Trim(pProtocolo);
    // The request carries the protocol only; pLote serves the result member and the error text.
    const std::string pedido = "<ConsultarLoteRpsEnvio xmlns=\"" + NFSeNamespace + "\">" +
                               Prestador(FOwner.Configuracoes().Geral) + "<Protocolo>" +
                               Escapa(ConsultaLoteRps.Protocolo) + "</Protocolo></ConsultarLoteRpsEnvio>";
    const std::string resposta = Chamar("ConsultarLoteRps", pedido, ConsultaLoteRps.RetornoWS);
    const TXMLDocument doc = LeResposta(resposta, "ConsultarLoteRps");
    const TXMLElement raiz = doc.DocumentElement();
    ConsultaLoteRps.Msg = Mensagens(raiz);
    ConsultaLoteRps.Situacao = StrToIntDef(Texto(raiz, "Situacao"), 0);
    // Unlike in a send, any message from the city raises here, even when the answer also holds
    // NFS-e. Msg and Situacao are set beforehand, so the caller can read them after catching.
    if (!ConsultaLoteRps.Msg.empty())
        throw EDFeError(ConsultaLoteRps.Msg);
    // No message and no list means the batch is still waiting; the caller gets this as EDFeError
    // and can ask again with the same protocol.
    if (raiz.FindElementNS("ListaNfse", NFSeNamespace).IsNull()) {
        ConsultaLoteRps.Msg = "Lote " + ConsultaLoteRps.NumeroLote + " ainda não processado pela prefeitura.";
        throw EDFeError(ConsultaLoteRps.Msg);
    }
    AtribuiNFSe(FOwner.NotasFiscais, resposta);
}

void TNFSeWebServices::CancelaNFSe(const std::string& pCodigoCancelamento) {
    CancNfse = TNFSeRetornoCancelamento{};
    // Only the first note is considered, and it must already have its NFS-e, whose number
    // identifies what to cancel.
    const TNotaFiscalNFSe* nota = FOwner.NotasFiscais.Items(0);
    if (!nota || !nota->NFSe())
        throw EDFeError("Nenhuma NFS-e carregada para cancelar.");
    const TGeralConfNFSe& geral = FOwner.Configuracoes().Geral;
    const std::string numero = nota->NFSe()->Numero;
    std::string pedido =
        "<CancelarNfseEnvio xmlns=\"" + NFSeNamespace + "\"><Pedido><InfPedidoCancelamento Id=\"canc" + Escapa(numero) +
        "\"><IdentificacaoNfse><Numero>" + Escapa(numero) + "</Numero><CpfCnpj><Cnpj>" + Escapa(geral.Emitente.CNPJ) +
        "</Cnpj></CpfCnpj><InscricaoMunicipal>" + Escapa(geral.Emitente.InscMun) +
        "</InscricaoMunicipal><CodigoMunicipio>" + std::to_string(geral.CodigoMunicipio) +
        "</CodigoMunicipio></IdentificacaoNfse>" + "<CodigoCancelamento>" + Escapa(Trim(pCodigoCancelamento)) +
        "</CodigoCancelamento></InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
    {
        TXMLDocument doc = TXMLDocument::Parse(pedido);
        // Signs InfPedidoCancelamento, the element with the Id; NFS-e 123 gives "canc123".
        Assinador().SignElement(doc, doc.DocumentElement().FindElementNS("InfPedidoCancelamento", NFSeNamespace));
        pedido = doc.SaveToText(false);
    }
    const std::string resposta = Chamar("CancelarNfse", pedido, CancNfse.RetornoWS);
    const TXMLDocument doc = LeResposta(resposta, "CancelarNfse");
    const TXMLElement raiz = doc.DocumentElement();
    CancNfse.Msg = Mensagens(raiz);
    const TXMLElement confirmacao = raiz.FindElementNS("Confirmacao", NFSeNamespace);
    // A message or a missing Confirmacao each means refusal, and the city's text is preferred to
    // the general one. The fields below are therefore filled only for a confirmed cancellation.
    if (!CancNfse.Msg.empty() || confirmacao.IsNull())
        throw EDFeError(CancNfse.Msg.empty() ? "Prefeitura não confirmou o cancelamento." : CancNfse.Msg);
    CancNfse.Protocolo = Trim(confirmacao.Attribute("Id"));
    CancNfse.DataHora = XmlToDateTimeDef(Texto(confirmacao, "DataHora"));
    CancNfse.CodigoCancelamento = Texto(confirmacao, "CodigoCancelamento");
    // When the confirmation does not repeat the code, the one requested is recorded.
    if (CancNfse.CodigoCancelamento.empty())
        CancNfse.CodigoCancelamento = Trim(pCodigoCancelamento);
}
