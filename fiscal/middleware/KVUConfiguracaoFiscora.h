#pragma once

#include "platform/rtl/Exception.h"
#include "platform/rtl/NameValueFile.h"

#include <optional>
#include <string>

KORVEL_EXCEPTION_CLASS(EConfiguracaoFiscora, Exception);

// The deployment settings of the fiscal library: "fiscora.settings" beside the library, or the file that
// KORVEL_FISCORA_SETTINGS names, in "NAME=value" lines. Read on first use.
class TConfiguracaoFiscora {
public:
    static constexpr const char* EnvironmentVariable = "KORVEL_FISCORA_SETTINGS";
    static constexpr const char* FileName = "fiscora.settings";

    // Raises EConfiguracaoFiscora when the file is missing or unreadable (and tries again next time).
    static const TConfiguracaoFiscora& Atual();
    // Forgets the loaded file (tests switch files).
    static void Recarrega();
    static std::string Caminho();

    explicit TConfiguracaoFiscora(const std::string& pCaminho);

    // The replication monitoring service; the host has no default.
    std::string MonitorReplicacaoHost() const;
    int MonitorReplicacaoPorta() const;
    // Password of the middleware REST service's basic authentication; "590847" when not set.
    std::string MiddlewareSenha() const;
    // A setting that has no accessor of its own; none when the file lacks it.
    std::optional<std::string> Valor(const std::string& pNome) const { return FArquivo.Find(pNome); }
    const std::string& Arquivo() const noexcept { return FCaminho; }

private:
    std::string FCaminho;
    TNameValueFile FArquivo;
};
