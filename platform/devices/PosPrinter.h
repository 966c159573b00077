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

enum class TACBrPosAlinhamento { alEsquerda, alCentro, alDireita };

// A POS printer's settings and its line (Device: speed and the pause between sent blocks). A receipt is
// built in a buffer of the model's commands and sent at once. Device().Porta names where it goes: "RAW:"
// followed by a print queue sends it as a raw job; a terminal (a serial port) is opened with the line
// settings; any other path (a printer's device file) is written as it is.
class TACBrPosPrinter {
public:
    TACBrPosPrinterModelo Modelo = TACBrPosPrinterModelo::ppTexto;
    TACBrPosPaginaCodigo PaginaDeCodigo = TACBrPosPaginaCodigo::pc850;
    TACBrConfigQRCode ConfigQRCode;
    TACBrConfigBarras ConfigBarras;
    int LinhasEntreCupons = 21;
    std::string ArqLOG;
    int Colunas = 48; // characters of a line in the normal font
    TACBrDevice& Device() noexcept { return FDevice; }

    // Starts a receipt: resets the printer and selects the code page.
    void Inicializa();
    // A line of UTF-8 text in the code page; expanded doubles width and height.
    void Linha(const std::string& pTexto, TACBrPosAlinhamento pAlinhamento = TACBrPosAlinhamento::alEsquerda,
               bool pNegrito = false, bool pExpandido = false);
    // pEsquerda and pDireita on one line, the gap filled with spaces (the left side cut when both do not fit).
    void LinhaDupla(const std::string& pEsquerda, const std::string& pDireita, bool pNegrito = false);
    // A line of the character across the paper.
    void Separador(char pCaractere = '-');
    // The printer's own QR code of the data, centred.
    void QRCode(const std::string& pDados);
    // The lines between coupons, then the cut.
    void Corta();
    const std::string& Buffer() const noexcept { return FBuffer; }
    void LimpaBuffer() noexcept { FBuffer.clear(); }
    // Sends the buffer and empties it; a device that cannot be reached raises an error naming it and keeps
    // the buffer.
    void Enviar();

private:
    std::string Codifica(const std::string& pTexto) const;
    void GravaLog(const std::string& pLinha) const;
    void EnviaFila(const std::string& pFila);
    void EnviaArquivo(const std::string& pCaminho);
    TACBrDevice FDevice;
    std::string FBuffer;
};
