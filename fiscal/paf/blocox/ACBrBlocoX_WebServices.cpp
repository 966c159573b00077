/*
 * Sends the Bloco X requests over SOAP and turns the answers into result fields. Executar in the
 * base class drives each exchange: it builds the address, action and body from what the subclass
 * supplies, posts them, cuts the answer element out of the returned text, decodes it and hands it
 * to the subclass's LerResposta. The host settings come from the configuration file and are
 * checked when an address is built, not when they are loaded. The requests share their owner's
 * configuration but keep their own input, answer object and results.
 */
#include "fiscal/paf/blocox/ACBrBlocoX_WebServices.h"

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"
#include "fiscal/paf/blocox/ACBrBlocoX.h"
#include "fiscal/paf/blocox/ACBrBlocoXException.h"
#include "platform/crypto/Base64Bytes.h"
#include "platform/net/SoapClient.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/Zip.h"
#include "platform/xml/TXMLWriter.h"

#include <cctype>
#include <fstream>
#include <string_view>
#include <utility>

namespace {

constexpr const char* CaminhoBlocoX = "/wsDfeSiv/BlocoX.asmx";
constexpr const char* CaminhoRecepcao = "/wsDfeSiv/Recepcao.asmx";
constexpr const char* CaminhoNamespace = "/wsDfeSiv/";

// The slash ends the name in a self-closed tag. The cast is needed because isspace is undefined
// for negative values, which bytes of accented UTF-8 letters can be.
bool FimDeNome(char c) {
    return c == '>' || c == '/' || std::isspace(static_cast<unsigned char>(c));
}

// The position just past "<[prefix:]name" (case ignored) from pInicio, or npos; pFecho looks for "</".
size_t AchaTag(const std::string& pTexto, const std::string& pNome, size_t pInicio, bool pFecho, size_t& pAbre) {
    // An opening search passes over closing tags by itself: in "</x>" the name ends at once at the
    // slash, and the empty name matches nothing.
    for (size_t i = pTexto.find('<', pInicio); i != std::string::npos; i = pTexto.find('<', i + 1)) {
        size_t j = i + 1;
        if (pFecho) {
            if (j >= pTexto.size() || pTexto[j] != '/')
                continue;
            ++j;
        }
        size_t k = j;
        while (k < pTexto.size() && !FimDeNome(pTexto[k]))
            ++k;
        std::string_view nome(pTexto.data() + j, k - j);
        const size_t doisPontos = nome.find(':');
        if (doisPontos != std::string_view::npos)
            nome.remove_prefix(doisPontos + 1);
        // A name that runs to the end of the text is a cut-off tag and does not count.
        if (k < pTexto.size() && SameText(nome, pNome)) {
            pAbre = i;
            return k;
        }
    }
    return std::string::npos;
}

// The content of the first element of that name, tags not kept; empty when it is missing or empty.
std::string ConteudoElemento(const std::string& pTexto, const std::string& pNome) {
    // For "<s:R>ok</s:R>" and the name R, fimNome and fimTag are both 4 and fecha is 7, so 7 - 4 -
    // 1 = 2 characters are taken from position 5.
    size_t abre = 0;
    const size_t fimNome = AchaTag(pTexto, pNome, 0, false, abre);
    if (fimNome == std::string::npos)
        return std::string();
    const size_t fimTag = pTexto.find('>', fimNome);
    // A slash just before ">" marks a self-closed element, which has no content.
    if (fimTag == std::string::npos || pTexto[fimTag - 1] == '/')
        return std::string();
    size_t fecha = 0;
    if (AchaTag(pTexto, pNome, fimTag + 1, true, fecha) == std::string::npos)
        return std::string();
    return pTexto.substr(fimTag + 1, fecha - fimTag - 1);
}

// The five XML entities and the named accented letters, decoded to UTF-8.
std::string DecodificaEntidades(const std::string& pTexto) {
    static const std::pair<const char*, const char*> entidades[] = {
        {"lt", "<"},     {"gt", ">"},     {"amp", "&"},    {"quot", "\""},  {"apos", "'"},   {"aacute", "á"},
        {"Aacute", "Á"}, {"agrave", "à"}, {"Agrave", "À"}, {"acirc", "â"},  {"Acirc", "Â"},  {"atilde", "ã"},
        {"Atilde", "Ã"}, {"auml", "ä"},   {"Auml", "Ä"},   {"eacute", "é"}, {"Eacute", "É"}, {"egrave", "è"},
        {"Egrave", "È"}, {"ecirc", "ê"},  {"Ecirc", "Ê"},  {"euml", "ë"},   {"Euml", "Ë"},   {"iacute", "í"},
        {"Iacute", "Í"}, {"igrave", "ì"}, {"Igrave", "Ì"}, {"icirc", "î"},  {"Icirc", "Î"},  {"iuml", "ï"},
        {"Iuml", "Ï"},   {"oacute", "ó"}, {"Oacute", "Ó"}, {"ograve", "ò"}, {"Ograve", "Ò"}, {"ocirc", "ô"},
        {"Ocirc", "Ô"},  {"otilde", "õ"}, {"Otilde", "Õ"}, {"ouml", "ö"},   {"Ouml", "Ö"},   {"uacute", "ú"},
        {"Uacute", "Ú"}, {"ugrave", "ù"}, {"Ugrave", "Ù"}, {"ucirc", "û"},  {"Ucirc", "Û"},  {"uuml", "ü"},
        {"Uuml", "Ü"},   {"ccedil", "ç"}, {"Ccedil", "Ç"}, {"ntilde", "ñ"}, {"Ntilde", "Ñ"}, {"ordf", "ª"},
        {"ordm", "º"},
    };
    std::string r;
    r.reserve(pTexto.size());
    for (size_t i = 0; i < pTexto.size(); ++i) {
        if (pTexto[i] == '&') {
            const size_t fim = pTexto.find(';', i + 1);
            // The longest names in the table have six letters, as in "&aacute;", where the
            // distance is 7. The limit keeps a lone ampersand from pairing with a distant
            // semicolon.
            if (fim != std::string::npos && fim - i <= 8) {
                const std::string_view nome(pTexto.data() + i + 1, fim - i - 1);
                bool achou = false;
                for (const auto& [n, v] : entidades)
                    if (nome == n) {
                        r += v;
                        achou = true;
                        break;
                    }
                if (achou) {
                    // Jumping past the semicolon makes this a single pass: "&amp;lt;" becomes
                    // "&lt;" and not "<". Unknown entities, numeric ones included, are copied as
                    // they are.
                    i = fim;
                    continue;
                }
            }
        }
        r += pTexto[i];
    }
    return r;
}

// "https://host[:port]" without a trailing slash; an http or empty address is refused.
std::string HostSeguro(const std::string& pHost, const char* pChave) {
    std::string host = Trim(pHost);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty())
        throw EACBrBlocoXException(std::string("Endereço do serviço do Bloco X não configurado ([BlocoX] ") + pChave +
                                   ").");
    if (!SameText(std::string_view(host).substr(0, 8), "https://"))
        throw EACBrBlocoXException("Endereço do serviço do Bloco X recusado: só https é aceito (" + host + ").");
    return host;
}

const TEnderecosBlocoX& Enderecos(const TACBrBlocoX& pOwner) {
    return pOwner.Enderecos();
}

// This reader spells its method LerXML, the others LerXml. Overload resolution prefers this plain
// function to the template, so the maintenance template can call LerRet for all its types.
void LerRet(TRetConsultaArquivoBlocoX& r) {
    r.LerXML();
}
template <class T> void LerRet(T& r) {
    r.LerXml();
}

} // namespace

TEnderecosBlocoX TEnderecosBlocoX::DoArquivoConfiguracao() {
    TEnderecosBlocoX e;
    const std::string arquivo = CaminhoConfiguracaoFiscora();
    // Without a readable file the defaults stand. Their hosts are empty, so the error appears only
    // when a request builds its address.
    if (!std::ifstream(arquivo).good())
        return e;
    e.Descompactacao = TConfiguracaoFiscora(arquivo).LimitesDescompactacao();
    TIniFile ini(arquivo);
    e.HostProducao = ini.ReadString("BlocoX", "HostProducao", e.HostProducao);
    e.HostHomologacao = ini.ReadString("BlocoX", "HostHomologacao", e.HostHomologacao);
    e.NamespaceGenerico = ini.ReadString("BlocoX", "NamespaceGenerico", e.NamespaceGenerico);
    e.CAFile = ini.ReadString("BlocoX", "CAFile", e.CAFile);
    // A missing, zero or negative limit keeps the built-in one.
    const int limite = ini.ReadInteger("BlocoX", "LimiteArquivoExtraido", 0);
    if (limite > 0)
        e.LimiteArquivoExtraido = static_cast<size_t>(limite);
    return e;
}

TWebServiceBlocoX::TWebServiceBlocoX(TACBrBlocoX& pOwner) : FOwner(pOwner) {}

TWebServiceBlocoX::~TWebServiceBlocoX() = default;

// Executar does not call this, so a caller that must not see earlier results after an exception
// clears first. The overrides call it and then reset their own results.
void TWebServiceBlocoX::Clear() {
    FRetornoWS.clear();
    FRetWS.clear();
}

std::string TWebServiceBlocoX::URL() const {
    const TEnderecosBlocoX& e = Enderecos(FOwner);
    const bool producao = FOwner.Configuracoes().WebServices.Ambiente == TDFeEnvironment::Production;
    const std::string host =
        producao ? HostSeguro(e.HostProducao, "HostProducao") : HostSeguro(e.HostHomologacao, "HostHomologacao");
    std::string url = host + (URLWebService == TACBrBlocoX_URLWebService::wsBlocoX ? CaminhoBlocoX : CaminhoRecepcao);
    if (ComOp())
        url += std::string("?op=") + Operacao();
    return url;
}

// Requests outside the generic namespace need HostProducao even when they run against the test
// host, because their namespace is built from it; without it HostSeguro throws.
std::string TWebServiceBlocoX::Servico() const {
    const TEnderecosBlocoX& e = Enderecos(FOwner);
    if (NamespaceGenerico())
        return e.NamespaceGenerico;
    // A name, not a transport: the production host in its http form.
    const std::string host = HostSeguro(e.HostProducao, "HostProducao");
    return "http://" + host.substr(8) + CaminhoNamespace;
}

std::string TWebServiceBlocoX::SoapAction() const {
    // Nothing is put between the two parts, so a configured generic namespace has to end with its
    // own slash.
    return Servico() + Operacao();
}

// DadosMsg goes in as it is, so each subclass must return well-formed XML with its text already
// escaped, in CDATA or in Base64.
std::string TWebServiceBlocoX::Corpo() const {
    return std::string("<") + Operacao() + " xmlns=\"" + Servico() + "\">" + DadosMsg() + "</" + Operacao() + ">";
}

// Without UsarCData the document becomes child elements of the parameter; with it, plain text. In
// that case pXml must not contain "]]>", which would end the section early.
std::string TWebServiceBlocoX::ValorXml(const std::string& pXml) const {
    return UsarCData ? "<![CDATA[" + pXml + "]]>" : pXml;
}

bool TWebServiceBlocoX::Executar() {
    const TDFeConfiguration& cfg = FOwner.Configuracoes();
    THttpClient cliente;
    cliente.Options.TimeoutMs = cfg.WebServices.TimeOut;
    cliente.Options.ConnectTimeoutMs = cfg.WebServices.TimeOut;
    // The port and the login count only when a proxy host is set. A blank port leaves the host
    // alone, without a colon.
    if (!Trim(cfg.WebServices.ProxyHost).empty()) {
        cliente.Options.Proxy = Trim(cfg.WebServices.ProxyHost);
        if (!Trim(cfg.WebServices.ProxyPort).empty())
            cliente.Options.Proxy += ":" + Trim(cfg.WebServices.ProxyPort);
        cliente.Options.ProxyUser = cfg.WebServices.ProxyUser;
        cliente.Options.ProxyPassword = cfg.WebServices.ProxyPass;
    }
    cliente.Options.ClientPkcs12File = cfg.Certificados.ArquivoPFX;
    cliente.Options.ClientPkcs12Password = cfg.Certificados.Senha;
    cliente.Options.CaFile = Enderecos(FOwner).CAFile;

    TSoapRequest pedido;
    pedido.Url = URL();
    pedido.Action = SoapAction();
    pedido.BodyXml = Corpo();
    pedido.HeaderXml = std::string();
    // Saved before the call, so the request is on record even when SoapCall throws.
    SalvaMensagem("env", pedido.BodyXml);
    FRetornoWS = SoapCall(cliente, pedido).Body;
    SalvaMensagem("ret", FRetornoWS);
    // The answer readers take the single-byte text, as the state's service answers it.
    FRetWS = Trim(Utf8ToWin1252(DecodificaEntidades(ConteudoElemento(FRetornoWS, ElementoResposta()))));
    // Called for an empty text too, so the result fields then reflect an empty answer.
    LerResposta(FRetWS);
    // True says only that there was content; whether the service accepted the request is in the
    // situation fields.
    return !FRetWS.empty();
}

void TWebServiceBlocoX::SalvaMensagem(const char* pSufixo, const std::string& pTexto) const {
    const TDFeConfiguration& cfg = FOwner.Configuracoes();
    if (!cfg.Geral.Salvar || Trim(cfg.Arquivos.PathSalvar).empty())
        return;
    // Each call takes its own time, so the env and ret files of one exchange can carry different
    // stamps.
    const std::string nome = IncludeTrailingPathDelimiter(cfg.Arquivos.PathSalvar) + PrefixoArquivo() + "-" +
                             FormatDateTime("yyyymmddhhnnsszzz", Now()) + "-" + Operacao() + "-" + pSufixo + ".xml";
    // Saving is a record of the exchange: a folder that cannot take it never fails the request.
    try {
        ForceDirectories(ExtractFilePath(nome));
        WriteFileBytes(nome, pTexto);
    } catch (const std::exception&) {
    }
}

void TXMLZipadoBlocoX::SetXML(const std::string& pXML) {
    // Setting the same text again keeps the zip already made.
    if (pXML != FXML)
        FZipado.clear();
    FXML = pXML;
}

// The operation names the entry, such as "Enviar.xml", only when the zip is made; a cached one is
// returned whatever pOperacao says. An empty XML gives an empty text without an error.
const std::string& TXMLZipadoBlocoX::Zipado(const char* pOperacao) {
    if (FZipado.empty() && !FXML.empty()) {
        const std::string zip = ZipBytesOneEntry(std::string(pOperacao) + ".xml", FXML);
        if (zip.empty())
            throw EACBrBlocoXException("O seu compilador não tem suporte nativo a ZipFile.");
        FZipado = EncodeBase64Bytes(zip);
    }
    return FZipado;
}

TEnviarBlocoX::TEnviarBlocoX(TACBrBlocoX& pOwner)
    : TWebServiceBlocoX(pOwner), FRet(std::make_unique<TRetEnvBlocoX>()) {}

// The XML and its zip stay, so the same document can be sent again. FRet is replaced, so a
// reference taken from RetEnvBlocoX() before this call is no longer valid.
void TEnviarBlocoX::Clear() {
    TWebServiceBlocoX::Clear();
    SituacaoProcCod = 0;
    SituacaoProcStr.clear();
    Recibo.clear();
    Tipo.clear();
    Versao.clear();
    Mensagem.clear();
    FRet = std::make_unique<TRetEnvBlocoX>();
}

std::string TEnviarBlocoX::DadosMsg() const {
    return "<pXmlZipado>" + FXml.Zipado(Operacao()) + "</pXmlZipado>";
}

void TEnviarBlocoX::LerResposta(const std::string& pTexto) {
    FRet->Leitor.SetArquivo(pTexto);
    FRet->LerXml();
    SituacaoProcCod = FRet->SituacaoProcCod;
    SituacaoProcStr = FRet->SituacaoProcStr;
    Recibo = FRet->Recibo;
    Tipo = FRet->Tipo;
    Versao = FRet->Versao;
    Mensagem = FRet->Mensagem;
}

TConsultarBlocoX::TConsultarBlocoX(TACBrBlocoX& pOwner)
    : TWebServiceBlocoX(pOwner), FRet(std::make_unique<TRetEnvBlocoX>()) {}

// Recibo is kept because it is this request's input.
void TConsultarBlocoX::Clear() {
    TWebServiceBlocoX::Clear();
    SituacaoProcCod = 0;
    FRet = std::make_unique<TRetEnvBlocoX>();
}

std::string TConsultarBlocoX::DadosMsg() const {
    return "<pRecibo>" + Recibo + "</pRecibo>";
}

void TConsultarBlocoX::LerResposta(const std::string& pTexto) {
    FRet->Leitor.SetArquivo(pTexto);
    FRet->LerXml();
    // Recibo is input and result at once: the next request sends the value read here.
    Recibo = FRet->Recibo;
    SituacaoProcCod = FRet->SituacaoProcCod;
}

TValidarBlocoX::TValidarBlocoX(TACBrBlocoX& pOwner) : TWebServiceBlocoX(pOwner) {}

// The document is escaped and travels as text. This request has no answer object and its
// LerResposta does nothing, so the caller reads the outcome from RetWS().
std::string TValidarBlocoX::DadosMsg() const {
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    return "<pXml>" + TXMLWriter::Escape(XML) + "</pXml><pValidarPafEcfEEcf>" + flag(ValidarPafEcfEcf) +
           "</pValidarPafEcfEEcf><pValidarAssinaturaDigital>" + flag(ValidarAssinaturaDigital) +
           "</pValidarAssinaturaDigital>";
}

TTransmitirArquivoBlocoX::TTransmitirArquivoBlocoX(TACBrBlocoX& pOwner)
    : TWebServiceBlocoX(pOwner), FRet(std::make_unique<TRetTransmitirBlocoX>()) {
    // The base class starts with the reception endpoint, so requests of the other one must switch
    // in their constructor.
    URLWebService = TACBrBlocoX_URLWebService::wsBlocoX;
}

void TTransmitirArquivoBlocoX::Clear() {
    TWebServiceBlocoX::Clear();
    Recibo.clear();
    SituacaoProcCod = 0;
    SituacaoProcStr.clear();
    Mensagem.clear();
    FRet = std::make_unique<TRetTransmitirBlocoX>();
}

std::string TTransmitirArquivoBlocoX::DadosMsg() const {
    return "<pXmlCompactado>" + FXml.Zipado(Operacao()) + "</pXmlCompactado>";
}

void TTransmitirArquivoBlocoX::LerResposta(const std::string& pTexto) {
    FRet->Leitor.SetArquivo(pTexto);
    FRet->LerXml();
    Recibo = FRet->Recibo;
    SituacaoProcCod = FRet->SituacaoProcCod;
    SituacaoProcStr = FRet->SituacaoProcStr;
    Mensagem = FRet->Mensagem;
}

template <class TRet> void TManutencaoBlocoX<TRet>::LerResposta(const std::string& pTexto) {
    FRet->Leitor.SetArquivo(pTexto);
    LerRet(*FRet);
    SituacaoOperCod = FRet->SituacaoOperCod;
    SituacaoOperStr = FRet->SituacaoOperStr;
    Recibo = FRet->Recibo;
    SituacaoProcCod = FRet->SituacaoProcCod;
    SituacaoProcStr = FRet->SituacaoProcStr;
}

// The body of LerResposta is visible only here, so each result type used with the template needs a
// line in this list, or linking fails.
template class TManutencaoBlocoX<TRetConsultaArquivoBlocoX>;
template class TManutencaoBlocoX<TRetCancelarBlocoX>;
template class TManutencaoBlocoX<TRetReprocessarBlocoX>;

// An empty Arquivo returns the empty text at once and leaves FileName untouched.
std::string TDownloadArquivoBlocoX::ExtrairArquivo(const std::string& FileName) const {
    if (Arquivo.empty())
        return std::string();
    std::string conteudo;
    try {
        const auto zip = DecodeBase64Bytes(Trim(Arquivo));
        if (zip) {
            // A copy, so that setting the total for this download does not alter the shared
            // settings.
            TZipLimits limites = Enderecos(FOwner).Descompactacao;
            limites.MaxTotalSize = Enderecos(FOwner).LimiteArquivoExtraido;
            conteudo = ZipBytesFirstEntry(*zip, limites);
        }
        // Runs even if the Base64 could not be decoded; the content is then empty and the check
        // below reports it.
        WriteFileBytes(FileName, conteudo);
    } catch (const std::exception& e) {
        return std::string("Não foi possível extrair os dados retornados.\r\nErro: ") + e.what();
    }
    if (conteudo.empty())
        return "O seu compilador não tem suporte nativo a ZipFile.\r\nNão foi possível descompactar os dados "
               "retornados.";
    return std::string();
}

// Each request keeps a reference to pOwner, which must outlive this object.
TACBrBlocoX_WebServices::TACBrBlocoX_WebServices(TACBrBlocoX& pOwner)
    : EnviarBlocoX(pOwner), ConsultarBlocoX(pOwner), ValidarBlocoX(pOwner), TransmitirArquivoBlocoX(pOwner),
      ConsultarProcessamentoArquivoBlocoX(pOwner), ConsultarHistoricoArquivoBlocoX(pOwner),
      ListarArquivosBlocoX(pOwner), DownloadArquivoBlocoX(pOwner), CancelarArquivoBlocoX(pOwner),
      ReprocessarArquivoBlocoX(pOwner), ConsultarPendenciasContribuinteBlocoX(pOwner),
      ConsultarPendenciasDesenvolvedorPafEcfBlocoX(pOwner) {}

TACBrBlocoX_WebServices::~TACBrBlocoX_WebServices() = default;
