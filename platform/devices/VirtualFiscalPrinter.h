#pragma once

#include "platform/devices/FiscalPrinterDriver.h"
#include "platform/devices/VirtualPrinterFiles.h"

#include <string>

// A fiscal printer of our own that keeps its memory in files of its folder (VirtualPrinterFiles.h).
// Every command reads the script file first, runs, and is written to the journal with the time-out
// and message setting in force and its outcome.
//
// Script lines, each used once and then removed from the file:
//   FALHA <command> <answer>   the next command of that name is refused with that answer
//   POUCOPAPEL                 the next command reports little paper
//   ESTADO <state name>        the printer is in that state from the next command on
class TVirtualFiscalPrinter final : public TFiscalPrinterDriver {
public:
    TVirtualFiscalPrinter(const TFiscalPrinterProperties& properties, const TFiscalPrinterDriverSettings& settings);

    void Ativar() override;
    void Desativar() override;
    bool EmLinha(int timeOutSeconds) override;
    TFiscalPrinterState Estado() override;
    void DefinePathDLL(const std::string& folder) override;
    std::string RespostaComando() const override { return resposta_; }
    void Espera(int milliseconds) override;

    // The printer's clock: the fixed moment of the settings, else now.
    TDateTime Agora() const;
    const std::string& Folder() const { return folder_; }

private:
    std::string File(std::string_view name) const { return folder_ + std::string(name); }
    // Runs the script, then the command; journals the outcome. A refusal raises.
    template <typename Command> void Run(const std::string& name, TVirtualRecord details, Command command);
    void Journal(const std::string& name, const std::string& outcome, const TVirtualRecord& details,
                 bool lowPaper) const;
    void SaveState() const;

    const TFiscalPrinterProperties& props_;
    std::string folder_;
    std::optional<TDateTime> fixedClock_;
    bool recordWaits_;
    TVirtualPrinterState state_;
    bool loaded_ = false;
    std::string resposta_;
};
