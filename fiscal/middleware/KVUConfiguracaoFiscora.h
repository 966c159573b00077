#pragma once

#include "fiscal/middleware/KVUArquivoConfiguracaoFiscora.h"
#include "platform/db/DbTransport.h"
#include "platform/db/TDbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/Zip.h"

#include <memory>
#include <string>

KORVEL_EXCEPTION_CLASS(EConfiguracaoFiscora, Exception);

// The settings of the fiscal library: the fiscora.ini that CaminhoConfiguracaoFiscora() finds, in sections,
// read on first use, never at load, and again when that names another file. A missing file reads as empty:
// every setting with a default takes it, a setting without one is an error that names it.
class TConfiguracaoFiscora {
public:
    static constexpr const char* EnvironmentVariable = VariavelConfiguracaoFiscora;

    static std::shared_ptr<const TConfiguracaoFiscora> Atual();
    // Forgets the loaded file (tests switch files); a caller still holding the old settings keeps them.
    static void Recarrega();
    static std::string Caminho() { return CaminhoConfiguracaoFiscora(); }

    explicit TConfiguracaoFiscora(const std::string& pCaminho);

    // Without a default, an absent key raises "Configuração [section] key ausente em <file>"; a value that is
    // no integer (or no boolean: true, false or a number) raises naming it.
    std::string Texto(const std::string& pSecao, const std::string& pChave) const;
    std::string Texto(const std::string& pSecao, const std::string& pChave, const std::string& pPadrao) const;
    int Inteiro(const std::string& pSecao, const std::string& pChave) const;
    int Inteiro(const std::string& pSecao, const std::string& pChave, int pPadrao) const;
    bool Logico(const std::string& pSecao, const std::string& pChave) const;
    bool Logico(const std::string& pSecao, const std::string& pChave, bool pPadrao) const;

    // [Replicacao] MonitorHost (no default) and MonitorPorta (8080): the replication monitoring service.
    std::string MonitorReplicacaoHost() const;
    int MonitorReplicacaoPorta() const;
    // [Middleware] Senha: password of the middleware REST service's basic authentication ("590847").
    std::string MiddlewareSenha() const;
    // [NFe] TentativasRetorno (30) and PausaRetornoMs (3000): how often and how far apart the external
    // emitter's answer files are looked for.
    int TentativasRetornoNFe() const;
    int PausaRetornoNFeMs() const;
    // [BancoDados]: the waits of every connection the library opens. TempoConexao (seconds to connect, 10),
    // KeepAlive (on), KeepAliveOcioso (30), KeepAliveIntervalo (10), KeepAliveTentativas (3) and TempoComando
    // (the server's statement time-out in seconds, 120; 0 leaves the server's own) and MargemComando (seconds
    // past it before a silent server's statement is cancelled and its connection closed, 5). A negative value
    // keeps the default.
    TDbWaits EsperasBanco() const;
    // [BancoDados] transport, odbc_driver and dsn, as in a workstation's connection profile: an Oracle database is
    // reached through the ODBC driver registered under odbc_driver in odbcinst.ini (or the data source dsn); a
    // PostgreSQL one through libpq unless transport=odbc.
    TDbTransport TransporteBanco() const;
    // [Descompactacao]: the limits on unpacking what came from outside. LimiteTotal (bytes, 268435456),
    // LimiteEntradas (1000) and LimiteTaxa (200 times the packed size); a value not above 0 keeps the default.
    TZipLimits LimitesDescompactacao() const;

    const std::string& Arquivo() const noexcept { return FCaminho; }

private:
    bool Existe(const std::string& pSecao, const std::string& pChave) const;
    [[noreturn]] void Ausente(const std::string& pSecao, const std::string& pChave) const;
    [[noreturn]] void Invalida(const std::string& pSecao, const std::string& pChave, const std::string& pValor) const;

    std::string FCaminho;
    TIniFile FArquivo;
};

// The middleware client's password is [Middleware] Senha of these settings.
void UsaSenhaMiddlewareFiscora();
