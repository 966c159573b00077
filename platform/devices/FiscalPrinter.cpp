#include "platform/devices/FiscalPrinter.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <fstream>
#include <type_traits>

TFiscalPrinter::TFiscalPrinter(TFiscalPrinterDriverSettings settings) : settings_(std::move(settings)) {}

TFiscalPrinter::~TFiscalPrinter() {
    if (!ativo_)
        return;
    try {
        Desativar();
    } catch (const std::exception&) {
        // a destructor cannot report; the port is released with the driver below
    }
}

void TFiscalPrinter::SetModelo(TFiscalPrinterModel model) {
    if (ativo_)
        throw Exception("Não é possível mudar o modelo com a impressora fiscal ativa");
    if (model == Modelo && driver_)
        return;
    driver_.reset();
    Modelo = model;
    driver_ = CreateFiscalPrinterDriver(*this, settings_);
}

std::string TFiscalPrinter::ModeloStr() const {
    return std::string(FiscalPrinterModelText(Modelo));
}

TFiscalPrinterDriver& TFiscalPrinter::Driver() const {
    if (!driver_)
        throw Exception(Format("Nenhum driver de impressora fiscal para o modelo %s", FiscalPrinterModelName(Modelo)));
    return *driver_;
}

void TFiscalPrinter::Log(const std::string& command, const std::string& outcome) const {
    if (ArqLOG.empty())
        return;
    std::ofstream out(ArqLOG, std::ios::binary | std::ios::app);
    out << FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) << " - " << command << " - " << outcome << "\r\n";
}

template <typename Command> auto TFiscalPrinter::Run(const std::string& name, Command command) -> decltype(command()) {
    try {
        if constexpr (std::is_void_v<decltype(command())>) {
            command();
            Log(name, "OK");
        } else {
            auto result = command();
            Log(name, "OK");
            return result;
        }
    } catch (const std::exception& e) {
        Log(name, std::string("ERRO - ") + e.what());
        throw;
    }
}

void TFiscalPrinter::SetAtivo(bool value) {
    if (value)
        Ativar();
    else
        Desativar();
}

void TFiscalPrinter::Ativar() {
    if (ativo_)
        return;
    Run("Ativar", [this] { Driver().Ativar(); });
    ativo_ = true;
}

void TFiscalPrinter::Desativar() {
    if (!ativo_)
        return;
    Run("Desativar", [this] { Driver().Desativar(); });
    ativo_ = false;
}

bool TFiscalPrinter::EmLinha(int timeOutSeconds) {
    if (!ativo_ || !driver_)
        return false;
    return Run("EmLinha", [&] { return driver_->EmLinha(timeOutSeconds); });
}

TFiscalPrinterState TFiscalPrinter::Estado() {
    if (!ativo_)
        return estNaoInicializada;
    return Run("Estado", [this] { return Driver().Estado(); });
}

std::string TFiscalPrinter::RespostaComando() const {
    return driver_ ? driver_->RespostaComando() : std::string();
}

void TFiscalPrinter::SetPathDLL(const std::string& folder) {
    Run("PathDLL", [&] { Driver().DefinePathDLL(folder); });
    PathDLL = folder;
}

void TFiscalPrinter::Espera(int milliseconds) {
    Driver().Espera(milliseconds);
}
