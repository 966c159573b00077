/*
 * Plays the state's NF-e services for the tests, over HTTPS with a client certificate. Each
 * request reaches Responde, which reads service, environment and authoriser from the path, has
 * signed messages checked by external tools, records the request, picks a scenario and builds the
 * SOAP answer. With Estado on, sendings, queries and cancellations also read and change one map of
 * access keys, so the order of a test's calls decides the answers. FTrava guards the scenarios,
 * requests, keys and receipts; it is taken in short blocks, and the tools run outside it. An
 * asynchronous sending must come before the query of its receipt, which reads back what the
 * sending stored.
 */
#include "platform/dfe/tests/support/SefazStandIn.h"

#include "platform/testsupport/RunProgram.h"
#include "platform/testsupport/TestCertificates.h"
#include "platform/xml/TXMLDocument.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace korvel::test {

namespace {

constexpr const char* Nfe = "http://www.portalfiscal.inf.br/nfe";

// Names without the version suffix: Url appends the 4 and Responde takes it off again, so these
// same spellings are the keys for Cenario, Roteiro and Pedidos.
const char* const Servicos[] = {"NFeStatusServico",     "NFeAutorizacao",  "NFeRetAutorizacao",
                                "NFeConsultaProtocolo", "NFeInutilizacao", "NFeRecepcaoEvento"};

// The process id keeps test programs running side by side apart; callers add a counter to nome to
// keep files of one process apart. An empty TMPDIR counts as unset.
std::string Temporario(const std::string& nome) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/kvsefaz-" + std::to_string(getpid()) + "-" + nome;
}

// The stream is closed on return, so a tool started afterwards reads the whole text. Binary mode
// keeps the bytes as received, which the signature check depends on.
void Grava(const std::string& caminho, const std::string& texto) {
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out << texto;
}

// A null parent or a missing element gives an empty text, so an answer that echoes request fields
// is still built when the request lacks them.
std::string Campo(const TXMLElement& pai, const std::string& nome) {
    if (pai.IsNull())
        return {};
    const TXMLElement e = pai.FindElementNS(nome, Nfe);
    return e.IsNull() ? std::string() : e.Text();
}

// A text given by the scenario or by Autorizacao wins over the table. A code outside the table
// still gets a text: 999 gives "Rejeicao: codigo 999 do teste".
std::string Motivo(int cStat, const std::string& dado) {
    if (!dado.empty())
        return dado;
    switch (cStat) {
    case 100:
        return "Autorizado o uso da NF-e";
    case 102:
        return "Inutilizacao de numero homologado";
    case 103:
        return "Lote recebido com sucesso";
    case 104:
        return "Lote processado";
    case 105:
        return "Lote em processamento";
    case 107:
        return "Servico em Operacao";
    case 108:
        return "Servico Paralisado Momentaneamente (curto prazo)";
    case 128:
        return "Lote de Evento Processado";
    case 135:
        return "Evento registrado e vinculado a NF-e";
    case 225:
        return "Rejeicao: Falha no Schema XML";
    case 297:
        return "Rejeicao: Assinatura difere do calculado";
    case 204:
        return "Rejeicao: Duplicidade de NF-e";
    case 217:
        return "Rejeicao: NF-e nao consta na base de dados da SEFAZ";
    case 573:
        return "Rejeicao: Duplicidade de evento";
    default:
        return "Rejeicao: codigo " + std::to_string(cStat) + " do teste";
    }
}

// The suffix 4 that Responde removed is put back for the result's namespace. The body goes in
// unescaped, so it has to be well-formed XML without a declaration of its own.
std::string Envelope(const std::string& servico, const std::string& corpo) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/"
           "soap-envelope\"><soap:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
           servico + "4\">" + corpo + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// The message a service received: what nfeDadosMsg holds, as sent.
std::string Mensagem(const std::string& envelope) {
    // Cut out as text instead of parsed and written again, because a reserialised message could
    // differ from the bytes that were signed. The first closing bracket after the opening tag's
    // name skips its attributes; a missing or misplaced tag gives an empty message.
    const size_t a = envelope.find("<nfeDadosMsg");
    const size_t b = a == std::string::npos ? a : envelope.find('>', a);
    const size_t c = envelope.rfind("</nfeDadosMsg>");
    if (b == std::string::npos || c == std::string::npos || c < b)
        return {};
    return envelope.substr(b + 1, c - b - 1);
}

// The schema of a signed message, and the element its signature references.
struct TVerificacao {
    // File name inside the schema directory that Verifica uses.
    std::string Schema;
    // Local name of the element carrying the Id; empty marks a service whose messages are not
    // checked.
    std::string Elemento;
};

// For events the schema hangs on the event type found in the text: 110110 takes the correction
// letter's schema, any other type the cancellation's. Services not listed return both fields
// empty, which makes Verifica leave the request alone.
TVerificacao VerificacaoDe(const std::string& servico, const std::string& mensagem) {
    if (servico == "NFeAutorizacao")
        return {"enviNFe_v4.00.xsd", "infNFe"};
    if (servico == "NFeInutilizacao")
        return {"inutNFe_v4.00.xsd", "infInut"};
    if (servico == "NFeRecepcaoEvento")
        return {mensagem.find("<tpEvento>110110</tpEvento>") != std::string::npos ? "envCCe_v1.00.xsd"
                                                                                  : "envEventoCancNFe_v1.00.xsd",
                "infEvento"};
    return {};
}

// Fills the check results of p in place. Responde calls it before taking FTrava, so slow tools
// hold up only their own request.
void Verifica(TSefazPedido& p) {
    const TVerificacao v = VerificacaoDe(p.Servico, p.Mensagem);
    if (v.Elemento.empty())
        return;
    // Set by the service called, not by finding a signature: an unsigned message to one of these
    // services goes through xmlsec1 as well, fails there and is answered 297.
    p.Assinada = true;
    // requests are answered on threads of their own
    static std::atomic<int> contador = 0;
    const std::string arquivo = Temporario("msg" + std::to_string(++contador) + ".xml");
    Grava(arquivo, p.Mensagem);
    // Without a DTD xmlsec1 does not know which attribute is an identifier, so id-attr names Id on
    // the signed element; otherwise the signature's reference could not be resolved. The signer's
    // certificate has to chain to the test CA.
    const ProgramResult assinatura = RunProgram({"xmlsec1", "--verify", "--trusted-pem", TestCertificates::Get().CaCert,
                                                 "--id-attr:Id", std::string(Nfe) + ":" + v.Elemento, arquivo});
    p.AssinaturaVerificada = assinatura.ExitCode == 0;
    p.Verificacao = assinatura.Output;
    const std::string schema = std::string(KORVEL_SOURCE_DIR) + "/var/schemas/PL_010b_V1.30/" + v.Schema;
    // An installation without the schema files still runs the tests; only the signature then
    // decides.
    if (std::filesystem::is_regular_file(schema)) {
        const ProgramResult r = RunProgram({"xmllint", "--noout", "--schema", schema, arquivo});
        p.SchemaVerificado = r.ExitCode == 0;
        // Appended, so that the output of xmlsec1 stays in front of xmllint's.
        p.Verificacao += r.Output;
    } else {
        p.SchemaVerificado = true;
    }
    std::filesystem::remove(arquivo);
}

// Issuer CNPJ, model, series and number of an access key: what the state keeps unique.
std::string NumeroDaChave(const std::string& chave) {
    // Of the 44 digits, the first 6 (state, year and month) and the last 10 (emission form, random
    // code, check digit) are left out: 14 of CNPJ, 2 of model, 3 of series and 9 of number make
    // the 28. Two keys differing only in their random code thus compare equal. A key of another
    // length stands for itself.
    return chave.size() == 44 ? chave.substr(6, 28) : chave;
}

// The codes that count as an authorisation when a scenario forces them; other forced codes are
// handled as refusals by Autorizacao.
bool Autoriza(int cStat) {
    return cStat == 100 || cStat == 150;
}

// Seven fixed digits and the sequence padded to eight make 15 digits: sequence 7 ends in 00000007.
// The sequence counts requests, so all notes of one answer share a protocol number.
std::string Protocolo(int seq) {
    char b[32];
    std::snprintf(b, sizeof b, "1422400%08d", seq);
    return b;
}

// One note's result, used by the synchronous sending, the receipt query and the key query alike.
std::string ProtNFe(const std::string& chave, int cStat, const std::string& motivo, const std::string& dh,
                    const std::string& nProt) {
    std::string r = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>STANDIN</verAplic><chNFe>" + chave +
                    "</chNFe><dhRecbto>" + dh + "</dhRecbto>";
    // Authorised and denied notes carry a protocol number and digest; a plain rejection such as
    // 204 has neither. The digest is a constant, not calculated from the note, so it says nothing
    // about the content sent.
    if (cStat == 100 || cStat == 150 || cStat == 110 || cStat == 301 || cStat == 302)
        r += "<nProt>" + nProt + "</nProt><digVal>bm90IGEgZGlnZXN0IG9mIHRoZSB0ZXN0czo=</digVal>";
    return r + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
}

} // namespace

// Installs the handler and then writes the service-address file, whose addresses come from the
// server. The file has 2 models x 2 environments x 3 emission forms x 8 services, that is 96
// lines, each of the form state;model;environment;emission;service;address.
TSefazStandIn::TSefazStandIn() : FServidor(TestHttpServer::Tls::Server, true) {
    FServidor.RequireClientCert();
    FServidor.Otherwise([this](const TestHttpServer::Request& q) { return Responde(q); });
    std::string linhas;
    for (const char* modelo : {"55", "65"})
        for (const char* ambiente : {"1", "2"})
            for (const char* emissao : {"1", "6", "7"}) {
                // Emission forms 6 and 7 are the two SVC contingencies; both lead to the same svc
                // path here.
                const bool svc = std::string(emissao) != "1";
                for (const char* servico : Servicos)
                    linhas += std::string("*;") + modelo + ";" + ambiente + ";" + emissao + ";" + servico + ";" +
                              Url(servico, std::string(ambiente) == "1", svc) + "\n";
                // The consultation and QR code addresses are only texts printed in the note. The
                // invalid top-level domain is reserved and does not resolve, so no test can reach
                // a real host through them.
                linhas += std::string("*;") + modelo + ";" + ambiente + ";" + emissao + ";ConsultaNFCe;" +
                          "https://nfce.teste.invalid/consulta/" + ambiente + "\n";
                linhas += std::string("*;") + modelo + ";" + ambiente + ";" + emissao + ";QRCodeNFCe;" +
                          "https://nfce.teste.invalid/qrcode/" + ambiente + "\n";
            }
    static int contador = 0;
    FArquivoServicos = Temporario("servicos" + std::to_string(++contador) + ".txt");
    Grava(FArquivoServicos, linhas);
}

TSefazStandIn::~TSefazStandIn() {
    FServidor.Stop();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code erro;
    std::filesystem::remove(FArquivoServicos, erro);
}

// The prefixes are put together in the order in which Responde takes them off: production and
// contingency of NFeAutorizacao give /prod/svc/ws/NFeAutorizacao4.
std::string TSefazStandIn::Url(const std::string& pServico, bool pProducao, bool pSvc) const {
    return FServidor.Url(std::string(pProducao ? "/prod" : "") + (pSvc ? "/svc" : "") + "/ws/" + pServico + "4");
}

// Holds for every later request of the service until replaced.
void TSefazStandIn::Cenario(const std::string& pServico, TSefazCenario pCenario) {
    std::lock_guard<std::mutex> trava(FTrava);
    FCenarios[pServico] = std::move(pCenario);
    // Scripted scenarios still pending would otherwise be answered before the new one. A test
    // wanting both must therefore call Cenario first and Roteiro after it.
    FRoteiros.erase(pServico);
}

// Replaces whatever was left of an earlier script and leaves the service's lasting scenario
// untouched.
void TSefazStandIn::Roteiro(const std::string& pServico, std::vector<TSefazCenario> pCenarios) {
    std::lock_guard<std::mutex> trava(FTrava);
    FRoteiros[pServico] = std::move(pCenarios);
}

// Switching in either direction forgets the keys, so calling it again with true starts from an
// empty state.
void TSefazStandIn::Estado(bool pLigado) {
    std::lock_guard<std::mutex> trava(FTrava);
    FEstado = pLigado;
    FChaves.clear();
}

// Returns a copy made under the lock, so a test can walk through it while requests are still being
// answered.
std::map<std::string, TSefazChave> TSefazStandIn::Chaves() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FChaves;
}

// Works on the copy from Chaves and so holds no lock while comparing. Two keys can come back for
// one number when the normal and the contingency authoriser each accepted one.
std::vector<std::string> TSefazStandIn::AutorizadasDoNumero(const std::string& pChave) const {
    std::vector<std::string> r;
    for (const auto& [chave, estado] : Chaves())
        if (NumeroDaChave(chave) == NumeroDaChave(pChave) && estado.cStat == 100)
            r.push_back(chave);
    return r;
}

// Decides in this order: failed checks, a refusal forced by the scenario, the duplicate rules,
// authorisation. The caller must already hold FTrava, which is not recursive, so nothing here may
// call Chaves or Pedidos. pMotivo is written only for 539.
int TSefazStandIn::Autorizacao(const std::string& pChave, bool pSvc, int pForcado, int pRejeicao,
                               std::string& pMotivo) {
    // Creates the entry on the first send, so refused keys are listed by Chaves too. The reference
    // stays valid through the search below, since a map does not move its elements.
    TSefazChave& k = FChaves[pChave];
    ++k.Envios;
    if (pRejeicao) {
        // A refused resend does not undo what the state already holds: an authorised or cancelled
        // key keeps its status, and only Envios grows.
        if (k.cStat != 100 && k.cStat != 101)
            k.cStat = pRejeicao;
        return pRejeicao;
    }
    if (pForcado && !Autoriza(pForcado)) {
        if (k.cStat != 100 && k.cStat != 101)
            k.cStat = pForcado;
        return pForcado;
    }
    // A forced success skips the duplicate rules, which lets a test have a second key of the same
    // number authorised.
    if (!pForcado) {
        if (k.cStat == 100 || k.cStat == 101)
            return 204;
        // Only keys of the same authoriser collide. A number authorised normally can therefore be
        // authorised once more in contingency, the double authorisation that AutorizadasDoNumero
        // brings to light.
        for (const auto& [chave, outra] : FChaves)
            if (chave != pChave && NumeroDaChave(chave) == NumeroDaChave(pChave) && outra.Svc == pSvc &&
                (outra.cStat == 100 || outra.cStat == 101)) {
                pMotivo = "Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe: " + chave + "]";
                return 539;
            }
    }
    // Stored as 100 even when 150 was forced, because the duplicate, query and cancellation rules
    // look for 100; the caller still gets the 150.
    k.cStat = 100;
    k.Svc = pSvc;
    return pForcado ? pForcado : 100;
}

std::vector<TSefazPedido> TSefazStandIn::Pedidos() const {
    std::lock_guard<std::mutex> trava(FTrava);
    return FPedidos;
}

std::vector<TSefazPedido> TSefazStandIn::Pedidos(const std::string& pServico) const {
    std::vector<TSefazPedido> r;
    for (auto& p : Pedidos())
        if (p.Servico == pServico)
            r.push_back(p);
    return r;
}

// With Verificar off no request is marked as signed, so the result is false, not a vacuous true.
bool TSefazStandIn::AssinadasVerificadas() const {
    bool alguma = false;
    for (const auto& p : Pedidos()) {
        if (!p.Assinada)
            continue;
        alguma = true;
        if (!p.AssinaturaVerificada || !p.SchemaVerificado)
            return false;
    }
    return alguma;
}

// Forgets only the recorded requests; keys, receipts, scenarios and the sequence go on.
void TSefazStandIn::LimpaPedidos() {
    std::lock_guard<std::mutex> trava(FTrava);
    FPedidos.clear();
}

// Runs on the server's threads, possibly several at once. The scenario is copied under the lock
// and the answer built from the copy, with the lock taken again only where keys or receipts are
// touched.
TestHttpServer::Answer TSefazStandIn::Responde(const TestHttpServer::Request& q) {
    TSefazPedido p;
    p.Servico = q.Target;
    // Each cut keeps the slash that the next test needs: /prod/svc/ws/NFeAutorizacao4 becomes
    // /svc/ws/NFeAutorizacao4, then /ws/NFeAutorizacao4, and finally NFeAutorizacao.
    p.Producao = p.Servico.rfind("/prod/", 0) == 0;
    if (p.Producao)
        p.Servico = p.Servico.substr(5);
    p.Svc = p.Servico.rfind("/svc/", 0) == 0;
    if (p.Svc)
        p.Servico = p.Servico.substr(4);
    if (p.Servico.rfind("/ws/", 0) == 0)
        p.Servico = p.Servico.substr(4);
    if (!p.Servico.empty() && p.Servico.back() == '4')
        p.Servico.pop_back();
    p.Mensagem = Mensagem(q.Body);
    p.ClientSubject = q.ClientSubject;
    if (Verificar)
        Verifica(p);

    TSefazCenario c;
    int seq = 0;
    bool estado = false;
    {
        std::lock_guard<std::mutex> trava(FTrava);
        // Recorded before any answer is chosen, so requests that are dropped, unreadable or for an
        // unknown service show up in Pedidos as well.
        FPedidos.push_back(p);
        // A scripted scenario is used up by one request. With the script empty the service's own
        // scenario applies, and with neither the default one, which means success.
        if (auto r = FRoteiros.find(p.Servico); r != FRoteiros.end() && !r->second.empty()) {
            c = r->second.front();
            r->second.erase(r->second.begin());
        } else if (auto i = FCenarios.find(p.Servico); i != FCenarios.end()) {
            c = i->second;
        }
        seq = ++FSequencia;
        estado = FEstado;
    }
    TestHttpServer::Answer a;
    a.ExtraHeaders.emplace_back("Content-Type", "application/soap+xml; charset=utf-8");
    a.DelayMs = c.DelayMs;
    // an answer that never arrives, after the state processed the request or before
    const auto perdida = [&c](TestHttpServer::Answer r) {
        r.Drop = c.Derruba;
        r.Never = c.Pendura;
        if (!c.Corpo.empty())
            r.Body = c.Corpo;
        return r;
    };
    // Lost before processing: this also takes in Efetiva without Estado, as there is then no state
    // to change. With both set, the request runs through to the end and is lost only there.
    if ((c.Derruba || c.Pendura || !c.Corpo.empty()) && !(c.Efetiva && estado)) {
        // a send lost before the state processed it still counts as one of its key
        if (estado && p.Servico == "NFeAutorizacao")
            try {
                const TXMLDocument enviado = TXMLDocument::Parse(p.Mensagem, true);
                // Locked after parsing, so a large batch does not hold up the other requests.
                std::lock_guard<std::mutex> trava(FTrava);
                for (TXMLElement nfe : enviado.DocumentElement().Elements("NFe")) {
                    // The Id is the letters NFe followed by the key; the key alone indexes
                    // FChaves. The entry keeps status 0, so a later query of this key answers 217
                    // and a resend can be authorised.
                    const std::string id = nfe.FirstElementNS("infNFe", Nfe).Attribute("Id");
                    ++FChaves[id.size() > 3 ? id.substr(3) : id].Envios;
                }
            } catch (const std::exception&) {
                // an unreadable message has no key to count
            }
        return perdida(a);
    }
    const std::string dh = c.dhRecbto.empty() ? "2024-03-05T10:00:00-03:00" : c.dhRecbto;
    TXMLDocument doc;
    try {
        doc = TXMLDocument::Parse(p.Mensagem, true);
    } catch (const std::exception&) {
        a.Status = 500;
        a.Body = "mensagem ilegível";
        return a;
    }
    const TXMLElement raiz = doc.DocumentElement();
    // A signed message that fails its checks is rejected as the services would.
    int rejeicao = 0;
    // The signature is judged first: a message failing both checks is answered 297, not 225.
    if (p.Assinada)
        rejeicao = !p.AssinaturaVerificada ? 297 : (!p.SchemaVerificado ? 225 : 0);
    const std::string comum = "<tpAmb>2</tpAmb><verAplic>STANDIN</verAplic>";
    std::string corpo;

    if (p.Servico == "NFeStatusServico") {
        // Any code other than 107 also carries a return time and a remark, as for a service that
        // is stopped.
        const int cStat = c.cStat ? c.cStat : 107;
        corpo = std::string("<retConsStatServ xmlns=\"") + Nfe + "\" versao=\"4.00\">" + comum + "<cStat>" +
                std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(cStat, c.xMotivo) + "</xMotivo><cUF>" +
                Campo(raiz, "cUF") + "</cUF><dhRecbto>" + dh + "</dhRecbto><tMed>1</tMed>" +
                (cStat == 107 ? "" : "<dhRetorno>" + dh + "</dhRetorno><xObs>Parada do teste</xObs>") +
                "</retConsStatServ>";
    } else if (p.Servico == "NFeAutorizacao") {
        // Keys in the order of the batch; cStats and motivos below run parallel to it by index.
        std::vector<std::string> chaves;
        for (TXMLElement nfe : raiz.Elements("NFe")) {
            std::string id = nfe.FirstElementNS("infNFe", Nfe).Attribute("Id");
            chaves.push_back(id.size() > 3 ? id.substr(3) : id);
        }
        const bool sincrono = Campo(raiz, "indSinc") == "1";
        // A failed check outranks the scenario's code, and that outranks the default 100.
        const int cStat = rejeicao ? rejeicao : (c.cStat ? c.cStat : 100);
        // each key's answer: the scenario's, or with Estado what the state holds of its number
        std::vector<int> cStats(chaves.size(), cStat);
        std::vector<std::string> motivos(chaves.size(), Motivo(cStat, c.xMotivo));
        if (estado) {
            // One lock for the whole batch keeps another sending from slipping in between its
            // notes. Notes are judged in turn, so a key present twice gets 100 and then 204.
            std::lock_guard<std::mutex> trava(FTrava);
            for (size_t i = 0; i < chaves.size(); ++i) {
                std::string motivo;
                cStats[i] = Autorizacao(chaves[i], p.Svc, rejeicao ? 0 : c.cStat, rejeicao, motivo);
                motivos[i] = Motivo(cStats[i], motivo.empty() ? c.xMotivo : motivo);
            }
        }
        int lote = c.cStatLote ? c.cStatLote : (sincrono ? 104 : 103);
        // A failed check cancels a forced batch code, because the rejection travels in the notes'
        // results and these are only given with 104, or later through the receipt of 103.
        if (rejeicao)
            lote = sincrono ? 104 : 103;
        corpo = std::string("<retEnviNFe xmlns=\"") + Nfe + "\" versao=\"4.00\">" + comum + "<cStat>" +
                std::to_string(lote) + "</cStat><xMotivo>" + Motivo(lote, "") + "</xMotivo><cUF>35</cUF><dhRecbto>" +
                dh + "</dhRecbto>";
        if (lote == 103) {
            const std::string recibo = "35100000" + std::to_string(1000000 + seq);
            corpo += "<infRec><nRec>" + recibo + "</nRec><tMed>1</tMed></infRec>";
            std::lock_guard<std::mutex> trava(FTrava);
            FLotes[recibo] = chaves;
            FRejeicoes[recibo] = rejeicao;
            // Kept per key only with Estado, where the notes of one batch can have different
            // answers; otherwise the query works out a single code for all of them.
            if (estado)
                FLotesCStat[recibo] = cStats;
        } else if (lote == 104) {
            for (size_t i = 0; i < chaves.size(); ++i)
                corpo += ProtNFe(chaves[i], cStats[i], motivos[i], dh, Protocolo(seq));
        }
        corpo += "</retEnviNFe>";
    } else if (p.Servico == "NFeRetAutorizacao") {
        const std::string recibo = Campo(raiz, "nRec");
        std::vector<std::string> chaves;
        std::vector<int> cStats;
        int rejeitado = 0;
        {
            std::lock_guard<std::mutex> trava(FTrava);
            // An unknown receipt yields no keys and rejection 0, hence a 104 without any note.
            // Receipts are not removed by the query, so it can be repeated.
            chaves = FLotes[recibo];
            rejeitado = FRejeicoes[recibo];
            if (auto i = FLotesCStat.find(recibo); i != FLotesCStat.end())
                cStats = i->second;
        }
        const int cStat = rejeitado ? rejeitado : (c.cStat ? c.cStat : 100);
        // Stored answers keep their place; an empty list, as without Estado, is filled with the
        // common code.
        cStats.resize(chaves.size(), cStat);
        // A code set for the query replaces the stored ones in this answer only; FChaves stays as
        // the sending left it.
        if (c.cStat)
            std::fill(cStats.begin(), cStats.end(), c.cStat);
        // A script of 105 followed by a default scenario plays a batch still in processing on the
        // first query and finished on the second.
        const int lote = c.cStatLote ? c.cStatLote : 104;
        corpo = std::string("<retConsReciNFe xmlns=\"") + Nfe + "\" versao=\"4.00\">" + comum + "<nRec>" + recibo +
                "</nRec><cStat>" + std::to_string(lote) + "</cStat><xMotivo>" + Motivo(lote, "") +
                "</xMotivo><cUF>35</cUF><dhRecbto>" + dh + "</dhRecbto>";
        if (lote == 104)
            for (size_t i = 0; i < chaves.size(); ++i)
                corpo += ProtNFe(chaves[i], cStats[i], Motivo(cStats[i], c.xMotivo), dh, Protocolo(seq));
        corpo += "</retConsReciNFe>";
    } else if (p.Servico == "NFeConsultaProtocolo") {
        const std::string chave = Campo(raiz, "chNFe");
        int cStat = c.cStat ? c.cStat : 100;
        if (estado && !c.cStat) {
            std::lock_guard<std::mutex> trava(FTrava);
            const auto k = FChaves.find(chave);
            // A key known only through refused or lost sends counts as absent, like one that was
            // not sent at all.
            cStat = k != FChaves.end() && (k->second.cStat == 100 || k->second.cStat == 101) ? k->second.cStat : 217;
        }
        corpo = std::string("<retConsSitNFe xmlns=\"") + Nfe + "\" versao=\"4.00\">" + comum + "<cStat>" +
                std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(cStat, c.xMotivo) +
                "</xMotivo><cUF>35</cUF><dhRecbto>" + dh + "</dhRecbto><chNFe>" + chave + "</chNFe>";
        // A cancelled note keeps its authorisation protocol: the query's own code is 101 while the
        // protNFe inside it says 100.
        if (cStat == 100 || cStat == 101 || cStat == 110 || cStat == 150 || cStat == 151)
            corpo += ProtNFe(chave, cStat == 101 || cStat == 151 ? 100 : cStat, Motivo(cStat == 101 ? 100 : cStat, ""),
                             dh, Protocolo(seq));
        corpo += "</retConsSitNFe>";
    } else if (p.Servico == "NFeInutilizacao") {
        // The range is only echoed back, not remembered: Estado has no effect on this service.
        const int cStat = rejeicao ? rejeicao : (c.cStat ? c.cStat : 102);
        const TXMLElement inf = raiz.FirstElementNS("infInut", Nfe);
        corpo = std::string("<retInutNFe xmlns=\"") + Nfe + "\" versao=\"4.00\"><infInut>" + comum + "<cStat>" +
                std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(cStat, c.xMotivo) + "</xMotivo><cUF>" +
                Campo(inf, "cUF") + "</cUF><ano>" + Campo(inf, "ano") + "</ano><CNPJ>" + Campo(inf, "CNPJ") +
                "</CNPJ><mod>" + Campo(inf, "mod") + "</mod><serie>" + Campo(inf, "serie") + "</serie><nNFIni>" +
                Campo(inf, "nNFIni") + "</nNFIni><nNFFin>" + Campo(inf, "nNFFin") + "</nNFFin><dhRecbto>" + dh +
                "</dhRecbto>" + (cStat == 102 ? "<nProt>" + Protocolo(seq) + "</nProt>" : "") +
                "</infInut></retInutNFe>";
    } else if (p.Servico == "NFeRecepcaoEvento") {
        // The code of the batch; each event carries its own below, so a 128 can hold refused
        // events.
        const int lote = c.cStatLote ? c.cStatLote : 128;
        corpo = std::string("<retEnvEvento xmlns=\"") + Nfe + "\" versao=\"1.00\"><idLote>" + Campo(raiz, "idLote") +
                "</idLote>" + comum + "<cOrgao>35</cOrgao><cStat>" + std::to_string(lote) + "</cStat><xMotivo>" +
                Motivo(lote, "") + "</xMotivo>";
        if (lote == 128)
            for (TXMLElement ev : raiz.Elements("evento")) {
                const TXMLElement inf = ev.FirstElementNS("infEvento", Nfe);
                const std::string tp = Campo(inf, "tpEvento");
                int cStat = rejeicao ? rejeicao : (c.cStat ? c.cStat : 135);
                // Only cancellations (110111) touch the state; a correction letter is accepted
                // without looking up its key.
                if (estado && !rejeicao && tp == "110111") {
                    std::lock_guard<std::mutex> trava(FTrava);
                    auto k = FChaves.find(Campo(inf, "chNFe"));
                    // Unknown key 217, authorised key 135, any other status 573. Cancelling the
                    // same note twice thus gives 135 and then 573.
                    if (!c.cStat)
                        cStat = k == FChaves.end() ? 217 : (k->second.cStat == 100 ? 135 : 573);
                    // A forced 135 also cancels a key the state knows, so that later queries agree
                    // with the answer given.
                    if (cStat == 135 && k != FChaves.end()) {
                        k->second.cStat = 101;
                        k->second.cOrgaoCancelamento = Campo(inf, "cOrgao");
                    }
                }
                corpo += "<retEvento versao=\"1.00\"><infEvento>" + comum + "<cOrgao>35</cOrgao><cStat>" +
                         std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(cStat, c.xMotivo) + "</xMotivo><chNFe>" +
                         Campo(inf, "chNFe") + "</chNFe><tpEvento>" + tp + "</tpEvento><xEvento>" +
                         (tp == "110110" ? "Carta de Correcao" : "Cancelamento") + "</xEvento><nSeqEvento>" +
                         Campo(inf, "nSeqEvento") + "</nSeqEvento><dhRegEvento>" + dh + "</dhRegEvento>" +
                         (cStat == 135 || cStat == 136 || cStat == 155 ? "<nProt>" + Protocolo(seq) + "</nProt>" : "") +
                         "</infEvento></retEvento>";
            }
        corpo += "</retEnvEvento>";
    } else {
        a.Status = 404;
        a.Body = "serviço desconhecido";
        return a;
    }
    a.Body = Envelope(p.Servico, corpo);
    // Reached with Efetiva and Estado: the keys have already changed but the client does not get
    // the real answer. For an authorisation, a query then finds 100 and a resend gets 204.
    if (c.Derruba || c.Pendura || !c.Corpo.empty())
        return perdida(a);
    return a;
}

} // namespace korvel::test
