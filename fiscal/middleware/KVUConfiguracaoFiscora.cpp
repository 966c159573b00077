/*
 * Reads the fiscal library's settings from an ini file and gives them out as typed values. Atual
 * returns the shared current settings, reloading them when the file's path has changed. The named
 * settings each fix a section, a key and, where there is one, a default, and go through Texto,
 * Inteiro or Logico, which raise errors naming the key and the file. Loading the library also
 * registers the source of the middleware password.
 */
#include "fiscal/middleware/KVUConfiguracaoFiscora.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/SettingsHolder.h"
#include "platform/rtl/StrUtils.h"
#include "shared/json/KVUClientWS.h"

namespace {

// A static inside a function is built on first use, so it is ready even when another file's static
// initialiser asks for it. The class has a member of the same name, hence the leading :: in the
// calls below.
TSettingsHolder<TConfiguracaoFiscora>& Atual() {
    static TSettingsHolder<TConfiguracaoFiscora> atual;
    return atual;
}

// Every program that links the fiscal library's settings authenticates its middleware client with them,
// also before the library's start-up has run (the tests).
[[maybe_unused]] const bool gSenhaMiddleware = (UsaSenhaMiddlewareFiscora(), true);

} // namespace

void UsaSenhaMiddlewareFiscora() {
    // A function is registered, not the password itself: registering at static initialisation
    // reads no file, and each call of it uses the settings then in force.
    TClientWS::DefineFonteSenha([] { return TConfiguracaoFiscora::Atual()->MiddlewareSenha(); });
}

std::shared_ptr<const TConfiguracaoFiscora> TConfiguracaoFiscora::Atual() {
    // The library may outlive its unloading (a thread's values keep it mapped) and be loaded again under another
    // KORVEL_FISCORA_SETTINGS: the file named now is the one read.
    std::shared_ptr<const TConfiguracaoFiscora> atual = ::Atual().Current(Caminho);
    // If the settings were read from one path and Caminho now gives another, the held copy is
    // dropped and the new file read. Callers still holding the earlier pointer keep valid
    // settings.
    if (atual->Arquivo() != Caminho()) {
        ::Atual().Reload();
        atual = ::Atual().Current(Caminho);
    }
    return atual;
}

void TConfiguracaoFiscora::Recarrega() {
    ::Atual().Reload();
}

TConfiguracaoFiscora::TConfiguracaoFiscora(const std::string& pCaminho) : FCaminho(pCaminho), FArquivo(pCaminho) {}

// The key's existence, not its content, decides between file and default.
bool TConfiguracaoFiscora::Existe(const std::string& pSecao, const std::string& pChave) const {
    return FArquivo.ValueExists(pSecao, pChave);
}

void TConfiguracaoFiscora::Ausente(const std::string& pSecao, const std::string& pChave) const {
    throw EConfiguracaoFiscora("Configuração [" + pSecao + "] " + pChave + " ausente em " + FCaminho);
}

void TConfiguracaoFiscora::Invalida(const std::string& pSecao, const std::string& pChave,
                                    const std::string& pValor) const {
    throw EConfiguracaoFiscora("Configuração [" + pSecao + "] " + pChave + " inválida em " + FCaminho + ": " + pValor);
}

std::string TConfiguracaoFiscora::Texto(const std::string& pSecao, const std::string& pChave) const {
    if (!Existe(pSecao, pChave))
        Ausente(pSecao, pChave);
    return FArquivo.ReadString(pSecao, pChave, "");
}

std::string TConfiguracaoFiscora::Texto(const std::string& pSecao, const std::string& pChave,
                                        const std::string& pPadrao) const {
    return Existe(pSecao, pChave) ? FArquivo.ReadString(pSecao, pChave, "") : pPadrao;
}

// Blanks around the number are accepted: " 30 " reads as 30.
int TConfiguracaoFiscora::Inteiro(const std::string& pSecao, const std::string& pChave) const {
    const std::string valor = Trim(Texto(pSecao, pChave));
    int numero = 0;
    if (!TryStrToInt(valor, numero))
        Invalida(pSecao, pChave, valor);
    return numero;
}

// The default stands in for an absent key only. A MonitorPorta of "abc" raises and does not fall
// back to 8080.
int TConfiguracaoFiscora::Inteiro(const std::string& pSecao, const std::string& pChave, int pPadrao) const {
    return Existe(pSecao, pChave) ? Inteiro(pSecao, pChave) : pPadrao;
}

bool TConfiguracaoFiscora::Logico(const std::string& pSecao, const std::string& pChave) const {
    const std::string valor = Trim(Texto(pSecao, pChave));
    bool logico = false;
    if (!TryStrToBool(valor, logico))
        Invalida(pSecao, pChave, valor);
    return logico;
}

bool TConfiguracaoFiscora::Logico(const std::string& pSecao, const std::string& pChave, bool pPadrao) const {
    return Existe(pSecao, pChave) ? Logico(pSecao, pChave) : pPadrao;
}

std::string TConfiguracaoFiscora::MonitorReplicacaoHost() const {
    return Texto("Replicacao", "MonitorHost");
}

int TConfiguracaoFiscora::MonitorReplicacaoPorta() const {
    // Accepts 1 to 65535; 0 or 65536 raises with the value in the message.
    const int porta = Inteiro("Replicacao", "MonitorPorta", 8080);
    if (porta <= 0 || porta > 65535)
        Invalida("Replicacao", "MonitorPorta", std::to_string(porta));
    return porta;
}

std::string TConfiguracaoFiscora::MiddlewareSenha() const {
    return Texto("Middleware", "Senha", TClientWS::SenhaPadrao);
}

int TConfiguracaoFiscora::TentativasRetornoNFe() const {
    return Inteiro("NFe", "TentativasRetorno", 30);
}

int TConfiguracaoFiscora::PausaRetornoNFeMs() const {
    return Inteiro("NFe", "PausaRetornoMs", 3000);
}

TDbWaits TConfiguracaoFiscora::EsperasBanco() const {
    // Only negative values fall back: a TempoConexao of -5 gives 10, while 0 stays 0. Text that is
    // no integer still raises.
    const auto naoNegativo = [this](const char* pChave, int pPadrao) {
        const int valor = Inteiro("BancoDados", pChave, pPadrao);
        return valor < 0 ? pPadrao : valor;
    };
    TDbWaits e;
    e.ConnectTimeout = naoNegativo("TempoConexao", 10);
    e.KeepAlives = Logico("BancoDados", "KeepAlive", true);
    e.KeepAliveIdle = naoNegativo("KeepAliveOcioso", 30);
    e.KeepAliveInterval = naoNegativo("KeepAliveIntervalo", 10);
    e.KeepAliveCount = naoNegativo("KeepAliveTentativas", 3);
    e.StatementTimeout = naoNegativo("TempoComando", 120);
    e.StatementMargin = naoNegativo("MargemComando", 5);
    return e;
}

TDbTransport TConfiguracaoFiscora::TransporteBanco() const {
    TDbTransport t;
    t.Transport = Trim(Texto("BancoDados", "transport", ""));
    t.OdbcDriver = Trim(Texto("BancoDados", "odbc_driver", ""));
    t.Dsn = Trim(Texto("BancoDados", "dsn", ""));
    return t;
}

TZipLimits TConfiguracaoFiscora::LimitesDescompactacao() const {
    TZipLimits limites;
    // pValor comes in holding the limit that TZipLimits starts with and is overwritten only by a
    // value above 0. An absent key reads as 0 and so leaves it alone. The test must precede the
    // cast, since a negative number turned into size_t would become an enormous limit.
    const auto le = [this](const char* pChave, size_t& pValor) {
        const int lido = Inteiro("Descompactacao", pChave, 0);
        if (lido > 0)
            pValor = static_cast<size_t>(lido);
    };
    le("LimiteTotal", limites.MaxTotalSize);
    le("LimiteEntradas", limites.MaxEntries);
    le("LimiteTaxa", limites.MaxRatio);
    return limites;
}
