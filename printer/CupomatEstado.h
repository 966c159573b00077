#pragma once

#include "platform/devices/FiscalPrinter.h"
#include "printer/CupomatConfiguracao.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

// The last-error record that the caller reads with Korvel_RetornoImpressora.
struct TRetornoImpressora {
    int Codigo = 0;
    std::string MensagemACBr;
    std::string MensagemIF;
    std::string Local;
};

// The library's process-wide state, one set per load; the caller runs one export at a time, so
// nothing here is locked.
struct TEstadoCupomat {
    std::unique_ptr<TFiscalPrinter> ECF;
    bool PortaAberta = false;
    int Velocidade = 0;
    TRetornoImpressora Retorno;
    // Set by Korvel_DefineModelo: the unload step then runs MyDLLProc.
    bool DescarregamentoInstalado = false;
    // Texts handed to the caller as results (Windows-1252), kept unchanged until unload; a text
    // already handed out is handed out again rather than copied.
    std::set<std::string> TextosDevolvidos;
    // Read on first use, never at load.
    std::optional<TConfiguracaoCupomat> Configuracao;
};

// The state, created on first use.
TEstadoCupomat& EstadoCupomat();
// The state when it was created, else null.
TEstadoCupomat* EstadoCupomatExistente();
// Frees the state (the component with it); the library's unload step calls it last.
void LiberaEstadoCupomat();
// The settings, read from the settings file on the first call of a load.
const TConfiguracaoCupomat& ConfiguracaoAtual();
