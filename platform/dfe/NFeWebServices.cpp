/*
 * Builds the NF-e request messages, sends them over SOAP and copies the answers into the fields of
 * the service objects. Each Executar clears its old results, writes its XML and calls Chamar,
 * which fills the common fields before returning; only then is cStat judged. Chamar finds the
 * address, sets up the connection from the configuration and leaves the checking of the envelope
 * to LerRespostaNFe. The batch services also change the component's notes, because
 * ProcessaProtocolos replaces an authorised or denied note with its nfeProc. Envia joins sending
 * and receipt query into one operation.
 */
#include "platform/dfe/NFeWebServices.h"

#include "platform/dfe/DFeError.h"
#include "platform/dfe/DFeSSL.h"
#include "platform/dfe/IssuerTimeZone.h"
#include "platform/dfe/NFeComponent.h"
#include "platform/dfe/NFeServiceAddresses.h"
#include "platform/dfe/TimeZone.h"
#include "platform/dfe/XmlDateTime.h"
#include "platform/net/NetError.h"
#include "platform/net/SoapClient.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/ElementXml.h"
#include "platform/xml/TXMLSigner.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

constexpr const char* Soap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* Soap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string WsdlBase = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// The operation of each service's WSDL, in TNFeServico order.
const char* Operacao(TNFeServico s) {
    switch (s) {
    case TNFeServico::StatusServico:
        return "nfeStatusServicoNF";
    case TNFeServico::Autorizacao:
        return "nfeAutorizacaoLote";
    case TNFeServico::RetAutorizacao:
        return "nfeRetAutorizacaoLote";
    case TNFeServico::ConsultaProtocolo:
        return "nfeConsultaNF";
    case TNFeServico::Inutilizacao:
        return "nfeInutilizacaoNF";
    case TNFeServico::RecepcaoEvento:
        return "nfeRecepcaoEvento";
    // These two are page addresses, not SOAP services, so asking for their operation raises below.
    case TNFeServico::QRCodeNFCe:
    case TNFeServico::ConsultaNFCe:
        break;
    }
    throw EDFeError("Serviço sem operação SOAP: " + NFeServicoNome(s));
}

std::string Ambiente(const TACBrNFe& nfe) {
    return TDFeEnvironmentToCodigo(nfe.Configuracoes().WebServices.Ambiente);
}

TXMLElement Adiciona(TXMLElement pai, const std::string& nome, const std::string& valor) {
    TXMLElement e = pai.AddElement(nome);
    e.SetText(valor);
    return e;
}

std::string SemDeclaracao(const std::string& xml) {
    // An XML declaration may stand only at the start of a document, so it has to go before the
    // text is embedded in another element. A declaration without its end is left as it is.
    if (xml.rfind("<?xml", 0) == 0) {
        const size_t fim = xml.find("?>");
        if (fim != std::string::npos)
            return TrimLeft(xml.substr(fim + 2));
    }
    return xml;
}

// The NFe element of a note as loaded: the text itself, or the NFe of an nfeProc.
std::string TextoNFe(const TNotaFiscal& nota) {
    // The element is cut out as text and not written again from a parsed tree, so the signed
    // content stays exactly as loaded.
    const std::string texto = SemDeclaracao(nota.XMLOriginal());
    if (texto.rfind("<NFe", 0) == 0)
        return texto;
    // The search is case-sensitive, so the root "<nfeProc" does not match.
    const size_t inicio = texto.find("<NFe");
    const size_t fim = texto.rfind("</NFe>");
    if (inicio == std::string::npos || fim == std::string::npos || fim < inicio)
        throw EDFeError("NF-e sem o elemento NFe.");
    // The 6 is the length of "</NFe>": a start at 40 and a closing tag at 900 give 866 characters,
    // closing tag included.
    return texto.substr(inicio, fim + 6 - inicio);
}

// This machine's clock time as the issuer's state (IBGE code pCUF) shows it, with that zone's offset.
std::string DataHoraEmitenteXml(TDateTime valor, int pCUF) {
    const std::string uf = CodigoParaUF(pCUF);
    // Goes through UTC so that the zone of this machine does not matter: 12:00 on a machine at
    // UTC-3 becomes 11:00 for an issuer at UTC-4. The offset is then asked for that converted
    // time, so both describe the same zone.
    const TDateTime local = IssuerTimeFromUTC(uf, 0, MachineTimeToUTC(valor));
    return DateTimeToXml(local, IssuerZoneOffset(uf, 0, local));
}

bool Autorizada(int cStat) {
    return cStat == 100 || cStat == 150;
}

bool Denegada(int cStat) {
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

// The protocols of a processed batch: each authorised or denied note becomes its nfeProc. Answers whether
// every protocol was one of those; the first protocol's cStat and reason go to pCStat and pMotivo.
bool ProcessaProtocolos(TACBrNFe& nfe, const TNFeRespostaSOAP& r, int& pCStat, std::string& pMotivo) {
    bool todas = true, primeiro = true;
    for (TXMLElement prot : r.Elemento.Elements("protNFe")) {
        const TXMLElement inf = prot.FirstElementNS("infProt", NFeNamespace);
        const int cStat = StrToIntDef(Trim(TextoFilho(inf, "cStat")), 0);
        if (primeiro) {
            pCStat = cStat;
            pMotivo = TextoFilho(inf, "xMotivo");
            primeiro = false;
        }
        // A refused note keeps its text and does not stop the loop, so the notes after it still
        // receive their protocols. A missing or unreadable cStat counts as 0 and lands here too.
        if (!Autorizada(cStat) && !Denegada(cStat)) {
            todas = false;
            continue;
        }
        // Notes are matched by access key, so the order of the protocols does not matter. A
        // protocol whose key belongs to no loaded note changes nothing.
        const std::string chave = Trim(TextoFilho(inf, "chNFe"));
        for (int i = 0; i < nfe.NotasFiscais.Count(); ++i)
            if (nfe.NotasFiscais[i].Chave() == chave) {
                // TextoNFe takes only the inner NFe, so a note that is already an nfeProc is
                // wrapped afresh and not nested.
                const std::string proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + NFeNamespace +
                                         "\" versao=\"4.00\">" + TextoNFe(nfe.NotasFiscais[i]) + ElementXml(prot) +
                                         "</nfeProc>";
                nfe.NotasFiscais.Replace(i, proc);
                // Only the first note with this key is replaced.
                break;
            }
    }
    // With no protNFe at all primeiro is still true, so an empty answer does not count as
    // accepted, and the caller's code and reason stay as they were.
    return todas && !primeiro;
}

} // namespace

// ---- Answers ----

std::string TextoFilho(const TXMLElement& pPai, const std::string& pNome) {
    // A null parent reads as empty text, which lets callers chain lookups without testing each
    // step. The text is not trimmed here; callers do that where they compare or convert.
    if (pPai.IsNull())
        return {};
    const TXMLElement e = pPai.FirstElementNS(pNome, NFeNamespace);
    return e.IsNull() ? std::string() : e.Text();
}

TDateTime DataHoraFilho(const TXMLElement& pPai, const std::string& pNome) {
    return XmlToDateTimeDef(Trim(TextoFilho(pPai, pNome)));
}

std::string TNFeRespostaSOAP::Campo(const std::string& pNome) const {
    return TextoFilho(Elemento, pNome);
}

int TNFeRespostaSOAP::CampoInteiro(const std::string& pNome) const {
    // An absent or non-numeric field reads as 0, so the two cannot be told apart from a real 0.
    return StrToIntDef(Trim(Campo(pNome)), 0);
}

TNFeRespostaSOAP LerRespostaNFe(const std::string& pTexto, const std::string& pServico, const std::string& pElemento) {
    TNFeRespostaSOAP r;
    try {
        r.Documento = TXMLDocument::Parse(pTexto, true);
    } catch (const EXMLError& e) {
        throw EDFeError("Resposta do web service " + pServico + " não é XML: " + e.Message());
    }
    const TXMLElement raiz = r.Documento.DocumentElement();
    // Either SOAP version is accepted in the answer, although the request goes out as 1.2. The
    // Body and Fault lookups below use the root's own namespace, so the two versions cannot be
    // mixed in one envelope.
    if (raiz.IsNull() || raiz.LocalName() != "Envelope" ||
        (raiz.NamespaceURI() != Soap12Namespace && raiz.NamespaceURI() != Soap11Namespace))
        throw EDFeError("Resposta do web service " + pServico + " não é um envelope SOAP.");
    const TXMLElement corpo = raiz.FirstElementNS("Body", raiz.NamespaceURI());
    if (corpo.IsNull())
        throw EDFeError("Resposta do web service " + pServico + " sem o corpo SOAP.");
    // Tested before the expected element, otherwise a fault would be reported merely as a missing
    // element and its text lost.
    if (const TXMLElement falha = corpo.FirstElementNS("Fault", raiz.NamespaceURI()); !falha.IsNull())
        throw EDFeError("Falha no web service " + pServico + ": " + Trim(falha.Text()));
    r.Elemento = corpo.FindElementNS(pElemento, NFeNamespace);
    if (r.Elemento.IsNull())
        throw EDFeError("Resposta do web service " + pServico + " sem o elemento " + pElemento + ".");
    // Searched below the direct children as well, because the voiding answer keeps its cStat
    // inside infInut.
    const TXMLElement cStat = r.Elemento.FindElementNS("cStat", NFeNamespace);
    int valor = 0;
    if (cStat.IsNull() || !TryStrToInt(Trim(cStat.Text()), valor))
        throw EDFeError("Resposta do web service " + pServico + " sem cStat válido.");
    return r;
}

// ---- Common ----

void TNFeWebService::Limpar() {
    // Resets only the fields the services share. Inputs such as Lote and Recibo are untouched, and
    // each Executar clears its own results.
    tpAmb = 0;
    verAplic.clear();
    cStat = 0;
    xMotivo.clear();
    cUF = 0;
    dhRecbto = TDateTime();
    Msg.clear();
    RetornoWS.clear();
    RetWS.clear();
}

void TNFeWebService::LerComuns(const TNFeRespostaSOAP& pResposta) {
    // The voiding answers inside infInut; the others directly.
    TXMLElement e = pResposta.Elemento;
    if (const TXMLElement inf = e.FirstElementNS("infInut", NFeNamespace); !inf.IsNull())
        e = inf;
    tpAmb = StrToIntDef(Trim(TextoFilho(e, "tpAmb")), 0);
    verAplic = TextoFilho(e, "verAplic");
    cStat = StrToIntDef(Trim(TextoFilho(e, "cStat")), 0);
    xMotivo = TextoFilho(e, "xMotivo");
    cUF = StrToIntDef(Trim(TextoFilho(e, "cUF")), 0);
    dhRecbto = DataHoraFilho(e, "dhRecbto");
    Msg = xMotivo;
}

TNFeRespostaSOAP TNFeWebService::Chamar(TNFeServico pServico, const std::string& pMensagem,
                                        const std::string& pElemento) {
    const TConfiguracoesNFe& cfg = FOwner.Configuracoes();
    const TWebServicesConfNFe& ws = cfg.WebServices;
    const std::string nome = NFeServicoNome(pServico);
    // The state services' chain is in no system store: every call names the CA file it trusts.
    if (Trim(ws.ArquivoCA).empty())
        throw EDFeError("Autoridades certificadoras dos web services não informadas (WebServices.ArquivoCA).");
    if (Trim(cfg.Certificados.ArquivoPFX).empty())
        throw EDFeError("Certificado digital não informado (Configuracoes.Certificados.ArquivoPFX).");
    // The shared pointer keeps this table alive for the whole call, even if another thread loads a
    // newer version of the file meanwhile.
    const auto enderecos = TNFeServiceAddresses::DoArquivo(Trim(ws.ArquivoServicos));
    const int modelo = cfg.Geral.ModeloDF == TpcnModeloDF::moNFCe ? 65 : 55;
    // The emission form is part of the address key, so a contingency form can lead to another
    // server than normal emission.
    const int tpEmis = StrToInt(TpcnTipoEmissaoToCodigo(cfg.Geral.FormaEmissao));

    // Built anew for each call, so a changed certificate, proxy or timeout takes effect on the
    // next one.
    TDFeSSL ssl;
    ssl.ArquivoPFX = cfg.Certificados.ArquivoPFX;
    ssl.Senha = cfg.Certificados.Senha;
    ssl.ProxyHost = ws.ProxyHost;
    ssl.ProxyPort = ws.ProxyPort;
    ssl.ProxyUser = ws.ProxyUser;
    ssl.ProxyPass = ws.ProxyPass;
    ssl.SSLType = ws.SSLType;
    ssl.ArquivoCA = ws.ArquivoCA;
    ssl.TimeOut = ws.TimeOut;

    TSoapRequest q;
    q.Version = TSoapVersion::Soap12;
    q.Url = enderecos->Endereco(ws.UF, modelo, ws.Ambiente, tpEmis, pServico);
    // For Autorizacao this ends in "NFeAutorizacao4/nfeAutorizacaoLote". The part before the slash
    // is also the namespace of nfeDadosMsg, so both must be built from the same name.
    q.Action = WsdlBase + nome + "4/" + Operacao(pServico);
    // The message is inserted as markup, without escaping, so callers must pass well-formed XML.
    q.BodyXml = "<nfeDadosMsg xmlns=\"" + WsdlBase + nome + "4\">" + pMensagem + "</nfeDadosMsg>";
    // An HTTP error status does not raise by itself, so a SOAP fault sent with status 500 still
    // reaches LerRespostaNFe and is reported with its own text.
    q.RaiseForStatus = false;
    THttpResponse resposta;
    try {
        resposta = SoapCall(ssl.HttpClient(), q);
    } catch (const ENetError& e) {
        throw EDFeError("Erro ao acessar o web service " + nome + ": " + e.Message());
    }
    // Stored before the parsing, so the raw body is still there when LerRespostaNFe raises.
    RetornoWS = resposta.Body;
    TNFeRespostaSOAP r = LerRespostaNFe(resposta.Body, nome, pElemento);
    RetWS = ElementXml(r.Elemento);
    LerComuns(r);
    return r;
}

// ---- Status ----

bool TNFeStatusServico::Executar() {
    Limpar();
    TMed = 0;
    dhRetorno = TDateTime();
    xObs.clear();
    const std::string msg = "<consStatServ xmlns=\"" + NFeNamespace + "\" versao=\"4.00\"><tpAmb>" + Ambiente(FOwner) +
                            "</tpAmb><cUF>" + std::to_string(UFParaCodigo(FOwner.Configuracoes().WebServices.UF)) +
                            "</cUF><xServ>STATUS</xServ></consStatServ>";
    const TNFeRespostaSOAP r = Chamar(TNFeServico::StatusServico, msg, "retConsStatServ");
    TMed = r.CampoInteiro("tMed");
    dhRetorno = DataHoraFilho(r.Elemento, "dhRetorno");
    xObs = r.Campo("xObs");
    // Any other code answers false without raising; cStat and xMotivo hold the reason.
    return cStat == 107;
}

// ---- Sending ----

void TNFeRecepcao::Executar() {
    Limpar();
    Recibo.clear();
    TMed = 0;
    cStatProtocolo = 0;
    xMotivoProtocolo.clear();
    if (FOwner.NotasFiscais.Count() == 0)
        throw EDFeError("Nenhuma NF-e carregada.");
    std::string msg = "<enviNFe xmlns=\"" + NFeNamespace + "\" versao=\"4.00\"><idLote>" + Trim(Lote) +
                      "</idLote><indSinc>" + (Sincrono ? "1" : "0") + "</indSinc>";
    // Nothing here signs or validates: the notes go out as they stand, so Assinar has to run
    // earlier.
    for (int i = 0; i < FOwner.NotasFiscais.Count(); ++i)
        msg += TextoNFe(FOwner.NotasFiscais[i]);
    msg += "</enviNFe>";
    const TNFeRespostaSOAP r = Chamar(TNFeServico::Autorizacao, msg, "retEnviNFe");
    // The receipt group may be absent, in which case the receipt stays empty and TMed 0.
    const TXMLElement infRec = r.Elemento.FirstElementNS("infRec", NFeNamespace);
    Recibo = Trim(TextoFilho(infRec, "nRec"));
    TMed = StrToIntDef(Trim(TextoFilho(infRec, "tMed")), 0);
    // In asynchronous mode the batch has only been received at this point. The notes' results come
    // later, from TNFeRetRecepcao with this Recibo.
    if (!Sincrono) {
        if (cStat != 103)
            throw EDFeError(xMotivo, cStat);
        return;
    }
    if (cStat != 104)
        throw EDFeError(xMotivo, cStat);
    // The protocols arrive in the same answer, and accepted notes are replaced before a refusal
    // raises below.
    const bool aceitas = ProcessaProtocolos(FOwner, r, cStatProtocolo, xMotivoProtocolo);
    // The batch's code gives way to that of the first protocol, so after an authorised note the
    // caller sees 100, for example, and not 104.
    cStat = cStatProtocolo;
    xMotivo = xMotivoProtocolo;
    if (!aceitas)
        throw EDFeError(xMotivo, cStat);
}

bool TNFeRetRecepcao::Executar() {
    Limpar();
    NotasAceitas = false;
    cStatProtocolo = 0;
    xMotivoProtocolo.clear();
    if (Trim(Recibo).empty())
        throw EDFeError("Recibo não informado.");
    const std::string msg = "<consReciNFe xmlns=\"" + NFeNamespace + "\" versao=\"4.00\"><tpAmb>" + Ambiente(FOwner) +
                            "</tpAmb><nRec>" + Trim(Recibo) + "</nRec></consReciNFe>";
    const TNFeRespostaSOAP r = Chamar(TNFeServico::RetAutorizacao, msg, "retConsReciNFe");
    TMed = r.CampoInteiro("tMed");
    // The batch has no final result yet, or the query itself was refused. ConsultarComTentativas
    // tells the two apart by cStat.
    if (cStat != 104)
        return false;
    NotasAceitas = ProcessaProtocolos(FOwner, r, cStatProtocolo, xMotivoProtocolo);
    // True means that the batch was processed, not that its notes were accepted; NotasAceitas says
    // that.
    return true;
}

bool TNFeRetRecepcao::ConsultarComTentativas(int pTMedEnvio) {
    const TWebServicesConfNFe& ws = FOwner.Configuracoes().WebServices;
    // The service gives its average time in seconds and the settings are in milliseconds: a time
    // of 2 waits 2000 ms when the adjustment is on. With the adjustment off or no time given,
    // AguardarConsultaRet applies.
    const int espera = ws.AjustaAguardaConsultaRet && pTMedEnvio > 0 ? pTMedEnvio * 1000 : ws.AguardarConsultaRet;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, espera)));
    // At least one query is made even when Tentativas is 0 or negative.
    const int tentativas = std::max(1, ws.Tentativas);
    for (int i = 1;; ++i) {
        if (Executar())
            return true;
        // Only 105 leads to another query; any other code ends the loop at once. With Tentativas
        // at 5 there are at most five queries and four waits between them. An exception from
        // Executar leaves the loop without a retry.
        if (cStat != 105 || i >= tentativas)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, ws.IntervaloTentativas)));
    }
}

void TWebServicesNFe::Envia(const std::string& pLote, bool pSincrono) {
    Enviar.Lote = pLote;
    Enviar.Sincrono = pSincrono;
    // Clears the common fields of an earlier query, so they are not taken for this batch's answer
    // when the send raises or is synchronous.
    Retorno.Limpar();
    Enviar.Executar();
    // A synchronous send has already judged the protocols and raised on a refusal, so there is no
    // receipt to query.
    if (pSincrono)
        return;
    Retorno.Recibo = Enviar.Recibo;
    if (!Retorno.ConsultarComTentativas(Enviar.TMed))
        throw EDFeError(Retorno.xMotivo, Retorno.cStat);
    // a processed batch whose note was refused fails with the note's own code
    if (!Retorno.NotasAceitas)
        throw EDFeError(Retorno.xMotivoProtocolo, Retorno.cStatProtocolo);
}

// ---- Note query ----

bool TNFeConsulta::Executar() {
    Limpar();
    Protocolo.clear();
    DhRecbto = TDateTime();
    XMLprotNFe.clear();
    const std::string chave = Trim(NFeChave);
    if (chave.empty())
        throw EDFeError("Chave de acesso não informada");
    const std::string msg = "<consSitNFe xmlns=\"" + NFeNamespace + "\" versao=\"4.00\"><tpAmb>" + Ambiente(FOwner) +
                            "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chave + "</chNFe></consSitNFe>";
    const TNFeRespostaSOAP r = Chamar(TNFeServico::ConsultaProtocolo, msg, "retConsSitNFe");
    // The key in the answer replaces the one asked for, but an answer without a key leaves the
    // input as it was.
    if (const std::string ch = Trim(r.Campo("chNFe")); !ch.empty())
        NFeChave = ch;
    const TXMLElement prot = r.Elemento.FirstElementNS("protNFe", NFeNamespace);
    // Without a protNFe the protocol, its date and its XML keep the empty values set above.
    if (!prot.IsNull()) {
        const TXMLElement inf = prot.FirstElementNS("infProt", NFeNamespace);
        Protocolo = Trim(TextoFilho(inf, "nProt"));
        DhRecbto = DataHoraFilho(inf, "dhRecbto");
        XMLprotNFe = ElementXml(prot);
    }
    // True does not mean that the note is valid: the codes of Denegada are in the list beside
    // those of Autorizada, so the caller still has to look at cStat.
    switch (cStat) {
    case 100:
    case 101:
    case 110:
    case 150:
    case 151:
    case 155:
    case 301:
    case 302:
    case 303:
        return true;
    default:
        return false;
    }
}

// ---- Voiding ----

void TNFeInutilizacao::Executar() {
    Limpar();
    Protocolo.clear();
    XML_ProcInutNFe.clear();
    const TConfiguracoesNFe& cfg = FOwner.Configuracoes();
    const int uf = UFParaCodigo(cfg.WebServices.UF);
    Modelo = cfg.Geral.ModeloDF == TpcnModeloDF::moNFCe ? 65 : 55;
    const std::string cnpj = Trim(CNPJ);
    // The Id repeats the fields below with fixed widths. State 35, year 2024, a 14-digit CNPJ,
    // model 55, series 1 and numbers 1 to 10 give ID, 35, 24, the CNPJ, 55, 001, 000000001 and
    // 000000010, 43 characters in all. The widths are minimums, so a larger value lengthens the Id
    // and is not cut.
    const std::string id = fmt::format("ID{:02}{:02}{}{:02}{:03}{:09}{:09}", uf, Ano % 100, cnpj, Modelo, Serie,
                                       NumeroInicial, NumeroFinal);
    TXMLDocument doc;
    TXMLElement raiz = doc.CreateDocumentElement("inutNFe", NFeNamespace);
    raiz.SetAttribute("versao", "4.00");
    TXMLElement inf = raiz.AddElement("infInut");
    inf.SetAttribute("Id", id);
    Adiciona(inf, "tpAmb", Ambiente(FOwner));
    Adiciona(inf, "xServ", "INUTILIZAR");
    Adiciona(inf, "cUF", std::to_string(uf));
    // Both 2024 and 24 give "24", the same two digits as in the Id.
    Adiciona(inf, "ano", fmt::format("{:02}", Ano % 100));
    Adiciona(inf, "CNPJ", cnpj);
    Adiciona(inf, "mod", std::to_string(Modelo));
    Adiciona(inf, "serie", std::to_string(Serie));
    Adiciona(inf, "nNFIni", std::to_string(NumeroInicial));
    Adiciona(inf, "nNFFin", std::to_string(NumeroFinal));
    Adiciona(inf, "xJust", Trim(Justificativa));
    // Signed after the last child is added, because a later change inside infInut would break the
    // signature.
    FOwner.Signer().SignElement(doc, inf);
    // Saved once and used twice: the same signed text is sent and then archived in ProcInutNFe.
    const std::string pedido = doc.SaveToText(false);

    const TNFeRespostaSOAP r = Chamar(TNFeServico::Inutilizacao, pedido, "retInutNFe");
    const TXMLElement infRet = r.Elemento.FirstElementNS("infInut", NFeNamespace);
    Protocolo = Trim(TextoFilho(infRet, "nProt"));
    // Any other code raises with the service's reason and leaves XML_ProcInutNFe empty.
    if (cStat != 102)
        throw EDFeError(xMotivo, cStat);
    // The root as procInutNFe_v4.00.xsd declares it (capital P, unlike nfeProc and procEventoNFe).
    XML_ProcInutNFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe xmlns=\"" + NFeNamespace +
                      "\" versao=\"4.00\">" + SemDeclaracao(pedido) + ElementXml(r.Elemento) + "</ProcInutNFe>";
}

// ---- Events ----

namespace {

// Goes word for word into xCondUso of a correction letter. The published layout fixes this text,
// so its wording and unaccented spelling must not be touched.
constexpr const char* CondicaoUsoCCe =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de "
    "1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o "
    "erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de "
    "calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de "
    "dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// One evento element, signed by its infEvento.
std::string EventoAssinado(const TACBrNFe& nfe, const TInfEventoNFe& ev) {
    const std::string chave = Trim(ev.chNFe);
    // The length is settled first because the first two characters are used below as the state
    // code.
    if (chave.size() != 44)
        throw EDFeError("Chave de acesso do evento inválida: " + chave);
    // The sequence is padded here but not in nSeqEvento: event 1 ends the Id with "01" and is
    // written as "1" in its own element.
    const std::string id = fmt::format("ID{}{}{:02}", ev.tpEvento, chave, ev.nSeqEvento);
    TXMLDocument doc;
    TXMLElement raiz = doc.CreateDocumentElement("evento", NFeNamespace);
    raiz.SetAttribute("versao", "1.00");
    TXMLElement inf = raiz.AddElement("infEvento");
    inf.SetAttribute("Id", id);
    // Without an explicit cOrgao the event goes to the issuer's state, which the key starts with:
    // a key beginning with 35 gives "35".
    Adiciona(inf, "cOrgao", Trim(ev.cOrgao).empty() ? chave.substr(0, 2) : Trim(ev.cOrgao));
    Adiciona(inf, "tpAmb", Ambiente(nfe));
    Adiciona(inf, "CNPJ", Trim(ev.CNPJ));
    Adiciona(inf, "chNFe", chave);
    // The zone follows the state in the key, even when cOrgao names another body.
    Adiciona(inf, "dhEvento", DataHoraEmitenteXml(ev.dhEvento, StrToIntDef(chave.substr(0, 2), 0)));
    Adiciona(inf, "tpEvento", ev.tpEvento);
    Adiciona(inf, "nSeqEvento", std::to_string(ev.nSeqEvento));
    Adiciona(inf, "verEvento", "1.00");
    TXMLElement det = inf.AddElement("detEvento");
    det.SetAttribute("versao", "1.00");
    // Only 110110 is written as a correction letter; every other type takes the cancellation
    // fields in the else branch.
    if (ev.tpEvento == "110110") {
        Adiciona(det, "descEvento", "Carta de Correcao");
        Adiciona(det, "xCorrecao", Trim(ev.xCorrecao));
        Adiciona(det, "xCondUso", CondicaoUsoCCe);
    } else {
        Adiciona(det, "descEvento", "Cancelamento");
        Adiciona(det, "nProt", Trim(ev.nProt));
        Adiciona(det, "xJust", Trim(ev.xJust));
    }
    // The signature comes last, once detEvento is complete, since it covers the whole infEvento.
    nfe.Signer().SignElement(doc, inf);
    return doc.SaveToText(false);
}

} // namespace

void TNFeEnvEvento::Executar() {
    Limpar();
    RetEvento.clear();
    if (Evento.empty())
        throw EDFeError("Nenhum evento informado.");
    // The signed texts are kept because each one is needed again below, unchanged, to form its
    // procEventoNFe.
    std::vector<std::string> eventos;
    std::string msg =
        "<envEvento xmlns=\"" + NFeNamespace + "\" versao=\"1.00\"><idLote>" + std::to_string(idLote) + "</idLote>";
    for (const TInfEventoNFe& ev : Evento) {
        eventos.push_back(EventoAssinado(FOwner, ev));
        msg += eventos.back();
    }
    msg += "</envEvento>";
    const TNFeRespostaSOAP r = Chamar(TNFeServico::RecepcaoEvento, msg, "retEnvEvento");
    // This code concerns the batch alone. A single refused event does not raise: its own cStat in
    // RetEvento has to be checked by the caller.
    if (cStat != 128)
        throw EDFeError(xMotivo, cStat);
    // Answers and signed events are paired by position, the first retEvento with the first evento
    // sent.
    size_t i = 0;
    for (TXMLElement ret : r.Elemento.Elements("retEvento")) {
        const TXMLElement inf = ret.FirstElementNS("infEvento", NFeNamespace);
        TRetInfEventoNFe item;
        item.cStat = StrToIntDef(Trim(TextoFilho(inf, "cStat")), 0);
        item.xMotivo = TextoFilho(inf, "xMotivo");
        item.chNFe = Trim(TextoFilho(inf, "chNFe"));
        item.tpEvento = Trim(TextoFilho(inf, "tpEvento"));
        item.nSeqEvento = StrToIntDef(Trim(TextoFilho(inf, "nSeqEvento")), 0);
        item.dhRegEvento = DataHoraFilho(inf, "dhRegEvento");
        item.nProt = Trim(TextoFilho(inf, "nProt"));
        // An answer beyond the number of events sent is still listed, but its XML stays empty.
        if (i < eventos.size())
            item.XML = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"" + NFeNamespace +
                       "\" versao=\"1.00\">" + eventos[i] + ElementXml(ret) + "</procEventoNFe>";
        RetEvento.push_back(std::move(item));
        ++i;
    }
}
