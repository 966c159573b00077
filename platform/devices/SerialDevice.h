#pragma once

#include "platform/devices/SerialKinds.h"

#include <string>
#include <termios.h>

// A serial port driven through termios. The settings take effect when the port is opened (Ativar); a
// port that cannot be opened or set raises an error naming it.
class TACBrDevice {
public:
    TACBrDevice() = default;
    ~TACBrDevice();
    TACBrDevice(const TACBrDevice&) = delete;
    TACBrDevice& operator=(const TACBrDevice&) = delete;

    std::string Porta;
    int Baud = 9600;
    int Data = 8; // data bits, 5 to 8
    TACBrSerialParity Parity = TACBrSerialParity::pNone;
    TACBrSerialStop Stop = TACBrSerialStop::s1;
    TACBrHandShake HandShake = TACBrHandShake::hsNenhum;
    bool SoftFlow = false;
    bool HardFlow = false;
    int MaxBandwidth = 0;      // bytes per second; 0: no limit
    int SendBytesCount = 0;    // bytes per block; 0: all at once
    int SendBytesInterval = 0; // milliseconds between blocks
    int TimeOut = 3;           // seconds a read waits
    std::string ArqLOG;        // empty: no log

    // Opens and sets the port; a blank port raises "Porta não informado!".
    void Ativar();
    void Desativar();
    bool Ativo() const noexcept { return FHandle >= 0; }
    // The open port's descriptor; -1 while closed.
    int Handle() const noexcept { return FHandle; }

    // Writes the bytes in blocks of SendBytesCount with SendBytesInterval between them, within MaxBandwidth.
    void EnviaString(const std::string& pDados);
    // Up to pMaximo bytes, waiting at most TimeOut seconds for the first; empty when none came.
    std::string LeString(int pMaximo);

    // The line settings written into t (speed, data bits, parity, stop bits, flow), raw mode; a speed termios
    // does not know raises. A pseudo-terminal keeps only some of them.
    void Atributos(termios& t) const;

private:
    void Configura();
    void GravaLog(const std::string& pLinha) const;
    [[noreturn]] void Falha(const std::string& pOperacao, int pErro) const;
    int FHandle = -1;
};
