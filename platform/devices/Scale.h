#pragma once

#include "platform/devices/ScaleKinds.h"
#include "platform/devices/SerialDevice.h"

#include <string>

// A scale on a serial port. The weighing protocols are not offered here: LePeso raises.
class TACBrBAL {
public:
    TACBrBALModelo Modelo = TACBrBALModelo::balNenhum;
    // The device's port.
    const std::string& Porta() const noexcept { return FDevice.Porta; }
    void SetPorta(const std::string& Value) { FDevice.Porta = Value; }
    TACBrDevice& Device() noexcept { return FDevice; }

    void Ativar() { FDevice.Ativar(); }
    void Desativar() { FDevice.Desativar(); }
    bool Ativo() const noexcept { return FDevice.Ativo(); }
    double LePeso(int pMillisecTimeOut);

private:
    TACBrDevice FDevice;
};
