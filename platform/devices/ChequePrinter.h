#pragma once

#include "platform/devices/ChequePrinterKinds.h"
#include "platform/devices/SerialDevice.h"

#include <string>

// A cheque printer on a serial port. The printers' protocols are not offered here: ImprimirCheque raises.
class TACBrCHQ {
public:
    TACBrCHQModelo Modelo = TACBrCHQModelo::chqNenhuma;
    const std::string& Porta() const noexcept { return FDevice.Porta; }
    void SetPorta(const std::string& Value) { FDevice.Porta = Value; }
    TACBrDevice& Device() noexcept { return FDevice; }
    // The printer maker's settings file.
    std::string ArquivoBemaFiINI;

    void Ativar() { FDevice.Ativar(); }
    void Desativar() { FDevice.Desativar(); }
    bool Ativo() const noexcept { return FDevice.Ativo(); }
    void ImprimirCheque();

private:
    TACBrDevice FDevice;
};
