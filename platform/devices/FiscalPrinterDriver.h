#pragma once

#include "platform/devices/FiscalPrinterTypes.h"

#include <memory>
#include <string>

// One printer behind the fiscal-printer component. A command that the printer refuses raises an
// Exception with the printer's answer in RespostaComando.
class TFiscalPrinterDriver {
public:
    virtual ~TFiscalPrinterDriver() = default;

    // Opens the port and greets the printer.
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;
    // Whether the printer answers within the time-out (seconds); never raises.
    virtual bool EmLinha(int timeOutSeconds) = 0;
    virtual TFiscalPrinterState Estado() = 0;
    // The folder of the maker's own library, used by file downloads.
    virtual void DefinePathDLL(const std::string& folder) = 0;
    // The printer's raw answer to the last command.
    virtual std::string RespostaComando() const = 0;
    // Waits between printer readings.
    virtual void Espera(int milliseconds) = 0;
};

// The driver that serves the model under the settings; none for a model without a driver.
// An unknown driver name raises.
std::unique_ptr<TFiscalPrinterDriver> CreateFiscalPrinterDriver(const TFiscalPrinterProperties& properties,
                                                                const TFiscalPrinterDriverSettings& settings);
