#pragma once

#include "platform/devices/FiscalPrinterDriver.h"

#include <memory>
#include <string>

// The fiscal-printer component: properties and events under the names its callers use, each
// command handed to the driver of the chosen model.
class TFiscalPrinter : public TFiscalPrinterProperties {
public:
    explicit TFiscalPrinter(TFiscalPrinterDriverSettings settings);
    // Closes an open port.
    ~TFiscalPrinter();
    TFiscalPrinter(const TFiscalPrinter&) = delete;
    TFiscalPrinter& operator=(const TFiscalPrinter&) = delete;

    // Choosing a model picks its driver; not while the port is open.
    TFiscalPrinterModel GetModelo() const { return Modelo; }
    void SetModelo(TFiscalPrinterModel model);
    std::string ModeloStr() const;

    bool Ativo() const { return ativo_; }
    // false closes an open port, true opens it.
    void SetAtivo(bool value);
    void Ativar();
    void Desativar();

    bool EmLinha(int timeOutSeconds);
    TFiscalPrinterState Estado();
    std::string RespostaComando() const;
    // Passes the folder on to the model's driver; raises for a model without one.
    void SetPathDLL(const std::string& folder);
    void Espera(int milliseconds);

private:
    TFiscalPrinterDriver& Driver() const;
    // One line of the component's own log in ArqLOG; a failing write is ignored.
    void Log(const std::string& command, const std::string& outcome) const;
    template <typename Command> auto Run(const std::string& name, Command command) -> decltype(command());

    using TFiscalPrinterProperties::Modelo;  // set through SetModelo
    using TFiscalPrinterProperties::PathDLL; // set through SetPathDLL

    TFiscalPrinterDriverSettings settings_;
    std::unique_ptr<TFiscalPrinterDriver> driver_;
    bool ativo_ = false;
};
