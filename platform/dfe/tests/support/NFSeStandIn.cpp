/*
 * Plays a city's NFS-e web service for the tests, over TLS on a local server. Each request goes to
 * Responde, which opens the SOAP envelope, records the message and answers with a queued refusal
 * or with what Resposta builds, wrapped again by Envelope. The server may answer while a test
 * reads or changes the state, so the recorded requests, the refusals and the sequence number are
 * used under FTrava. That mutex is not recursive, so a method holding it must not call another
 * that locks it.
 */
#include "platform/dfe/tests/support/NFSeStandIn.h"

#include "platform/xml/ElementXml.h"
#include "platform/xml/TXMLDocument.h"

#include <cstdio>

namespace korvel::test {

namespace {

// Namespace of the service's wrapper elements, nfseDadosMsg among them; Ns below is that of the
// messages carried inside.
constexpr const char* Wsdl = "http://nfse.abrasf.org.br";
constexpr const char* Ns = "http://www.abrasf.org.br/nfse.xsd";

// The answer travels as text inside outputXML, so its markup is escaped. A refusal message passes
// here twice, once for its own element and once with the whole answer: "A & B" becomes "A &amp; B"
// and then "A &amp;amp; B", and the client undoes one level at each parse.
std::string Escapa(const std::string& t) {
    std::string r;
    for (char c : t) {
        if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else if (c == '&')
            r += "&amp;";
        else
            r += c;
    }
    return r;
}

std::string Envelope(const std::string& pOperacao, const std::string& pSaida) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><") +
           pOperacao + "Response xmlns=\"" + Wsdl + "\"><outputXML>" + Escapa(pSaida) + "</outputXML></" + pOperacao +
           "Response></soap:Body></soap:Envelope>";
}

// A null element or a missing child gives an empty string, so the answers can be built without
// checks.
std::string Filho(const TXMLElement& e, const std::string& nome) {
    const TXMLElement f = e.IsNull() ? TXMLElement() : e.FindElementNS(nome, Ns);
    return f.IsNull() ? std::string() : f.Text();
}

} // namespace

TNFSeStandIn::TNFSeStandIn() : FServidor(TestHttpServer::Tls::Server, true) {
    FServidor.RequireClientCert();
    // The handler keeps this, so the object has to stay where it is while the server runs.
    FServidor.Otherwise([this](const TestHttpServer::Request& p) { return Responde(p); });
}

std::string TNFSeStandIn::Url(bool pProducao) const {
    // The path is what tells the two environments apart: Responde looks for "producao" in it.
    return FServidor.Url(pProducao ? "/nfse/producao" : "/nfse/homologacao");
}

std::string TNFSeStandIn::Cidades(int pCodigo, const std::string& pUF) const {
    return "[" + std::to_string(pCodigo) + "]\nNome=Cidade de Teste\nUF=" + pUF +
           "\nProvedor=ProvedorTeste\nURLProducao=" + Url(true) + "\nURLHomologacao=" + Url(false) + "\n";
}

void TNFSeStandIn::Recusa(const std::string& pOperacao, const std::string& pCodigo, const std::string& pMensagem) {
    // Code and message are joined with a bar and split at the first one, so the code must not
    // contain a bar while the message may. An entry serves one request; refusing two takes two
    // calls.
    std::lock_guard<std::mutex> l(FTrava);
    FRecusas.emplace_back(pOperacao, pCodigo + "|" + pMensagem);
}

std::vector<TNFSePedido> TNFSeStandIn::Pedidos() const {
    std::lock_guard<std::mutex> l(FTrava);
    return FPedidos;
}

std::vector<TNFSePedido> TNFSeStandIn::Pedidos(const std::string& pOperacao) const {
    std::vector<TNFSePedido> r;
    // The list comes from the overload above, which takes the lock itself and returns a copy, so
    // locking here would block.
    for (const TNFSePedido& p : Pedidos())
        if (p.Operacao == pOperacao)
            r.push_back(p);
    return r;
}

void TNFSeStandIn::LimpaPedidos() {
    // Clears the record alone; pending refusals and the sequence number stay.
    std::lock_guard<std::mutex> l(FTrava);
    FPedidos.clear();
}

TestHttpServer::Answer TNFSeStandIn::Responde(const TestHttpServer::Request& pPedido) {
    TNFSePedido p;
    p.ClientSubject = pPedido.ClientSubject;
    p.Producao = pPedido.Target.find("producao") != std::string::npos;
    try {
        const TXMLDocument env = TXMLDocument::Parse(pPedido.Body, true);
        const TXMLElement dados = env.DocumentElement().FindElementNS("nfseDadosMsg", Wsdl);
        p.Mensagem = dados.IsNull() ? std::string() : dados.Text();
        // The operation is named by the element around nfseDadosMsg. RecepcionarLoteRpsRequest has
        // 25 characters and loses the last 7, leaving RecepcionarLoteRps.
        p.Operacao = dados.IsNull() ? std::string() : dados.Parent().LocalName();
        if (p.Operacao.size() > 7 && p.Operacao.ends_with("Request"))
            p.Operacao.resize(p.Operacao.size() - 7);
    } catch (const std::exception&) {
        // A body that does not parse is answered with status 400 and is not recorded.
        return {400, {}, "pedido inválido"};
    }
    std::string saida;
    {
        // The lock ends with this block because Resposta locks the same mutex for its sequence
        // number.
        std::lock_guard<std::mutex> l(FTrava);
        // Recorded before the refusals are looked at, so a refused request appears in Pedidos too.
        FPedidos.push_back(p);
        for (auto it = FRecusas.begin(); it != FRecusas.end(); ++it)
            if (it->first == p.Operacao) {
                const size_t bar = it->second.find('|');
                saida = std::string("<") + p.Operacao + "Resposta xmlns=\"" + Ns +
                        "\"><ListaMensagemRetorno><MensagemRetorno><Codigo>" + it->second.substr(0, bar) +
                        "</Codigo><Mensagem>" + Escapa(it->second.substr(bar + 1)) +
                        "</Mensagem></MensagemRetorno></ListaMensagemRetorno></" + p.Operacao + "Resposta>";
                // The entry is used up, and the loop must stop here since erase invalidates the
                // iterator.
                FRecusas.erase(it);
                break;
            }
    }
    // A refused request does not get here and so takes no sequence number.
    if (saida.empty())
        saida = Resposta(p);
    TestHttpServer::Answer a;
    a.ExtraHeaders = {{"Content-Type", "text/xml; charset=utf-8"}};
    a.Body = Envelope(p.Operacao, saida);
    return a;
}

std::string TNFSeStandIn::Resposta(const TNFSePedido& p) {
    const TXMLDocument msg = TXMLDocument::Parse(p.Mensagem, true);
    const TXMLElement raiz = msg.DocumentElement();
    int seq;
    {
        std::lock_guard<std::mutex> l(FTrava);
        // Queries and cancellations take a number as well, so the protocols of two successive
        // batches need not be consecutive.
        seq = ++FSequencia;
    }
    char protocolo[32];
    std::snprintf(protocolo, sizeof protocolo, "PROT%08d", seq);
    // one NFS-e numbered after the protocol, verification code "VER" + the protocol's number
    auto nfse = [](const std::string& prot) {
        // PROT00000001 gives 00000001, hence number 2024001 and code VER00000001. The number
        // depends on the protocol alone, so a later query returns the same NFS-e as the send did.
        // The "0" put in front lets std::stoi accept an empty protocol, which gives 2024000.
        const std::string seq = prot.size() > 4 ? prot.substr(4) : prot;
        const std::string numero = std::to_string(std::stoi("0" + seq) + 2024000);
        return "<ListaNfse><CompNfse><Nfse versao=\"2.04\"><InfNfse Id=\"nfse" + numero + "\"><Numero>" + numero +
               "</Numero><CodigoVerificacao>VER" + seq +
               "</CodigoVerificacao><DataEmissao>2024-03-05T11:30:00</DataEmissao></InfNfse></Nfse></CompNfse>"
               "</ListaNfse>";
    };
    // a production city answers the batch at once with its NFS-e
    if (p.Operacao == "RecepcionarLoteRps")
        return std::string("<EnviarLoteRpsResposta xmlns=\"") + Ns + "\"><NumeroLote>" + Filho(raiz, "NumeroLote") +
               "</NumeroLote><DataRecebimento>2024-03-05T10:00:00</DataRecebimento><Protocolo>" + protocolo +
               "</Protocolo>" + (p.Producao ? nfse(protocolo) : std::string()) + "</EnviarLoteRpsResposta>";
    // Answers for whatever protocol the message names, without looking it up among those given
    // out. LoteEmProcessamento is atomic and so is read without the lock.
    if (p.Operacao == "ConsultarLoteRps") {
        if (LoteEmProcessamento)
            return std::string("<ConsultarLoteRpsResposta xmlns=\"") + Ns +
                   "\"><Situacao>2</Situacao></ConsultarLoteRpsResposta>";
        return std::string("<ConsultarLoteRpsResposta xmlns=\"") + Ns + "\"><Situacao>4</Situacao>" +
               nfse(Filho(raiz, "Protocolo")) + "</ConsultarLoteRpsResposta>";
    }
    if (p.Operacao == "CancelarNfse")
        return std::string("<CancelarNfseResposta xmlns=\"") + Ns +
               "\"><RetCancelamento><NfseCancelamento><Confirmacao Id=\"" + protocolo + "\"><Pedido>" +
               "<InfPedidoCancelamento><CodigoCancelamento>" + Filho(raiz, "CodigoCancelamento") +
               "</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHora>2024-03-06T09:15:00</DataHora>"
               "</Confirmacao></NfseCancelamento></RetCancelamento></CancelarNfseResposta>";
    // For any other operation the client gets a normal envelope with an empty outputXML.
    return {};
}

} // namespace korvel::test
