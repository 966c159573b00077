#pragma once

#include "platform/devices/SerialDevice.h"

#include <string>

// The command set of a POS printer.
enum class TACBrPosPrinterModelo { ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma };
// The printer's code page.
enum class TACBrPosPaginaCodigo { pcNone, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

struct TACBrConfigQRCode {
    int Tipo = 2;
    int LarguraModulo = 4;
    int ErrorLevel = 0;
};

struct TACBrConfigBarras {
    bool MostrarCodigo = false;
    int LarguraLinha = 0; // 0: the printer's own
    int Altura = 0;
};

// A POS printer's settings and its line (Device: speed and the pause between sent blocks).
class TACBrPosPrinter {
public:
    TACBrPosPrinterModelo Modelo = TACBrPosPrinterModelo::ppTexto;
    TACBrPosPaginaCodigo PaginaDeCodigo = TACBrPosPaginaCodigo::pc850;
    TACBrConfigQRCode ConfigQRCode;
    TACBrConfigBarras ConfigBarras;
    int LinhasEntreCupons = 21;
    std::string ArqLOG;
    TACBrDevice& Device() noexcept { return FDevice; }

private:
    TACBrDevice FDevice;
};
