/*
 * Holds serial port settings as plain values, without checking them or tying one to another:
 * HandShake, SoftFlow and HardFlow are set independently, and a new object has no port name.
 */
#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <string>

// The settings of a serial device (scale, cheque printer).
class TCfgDevice {
public:
    std::string Porta;
    std::string ArqLOG;
    int Baud = 0;
    int Data = 0;
    int MaxBandwidth = 0;
    int SendBytesCount = 0;
    int SendBytesInterval = 0;
    int TimeOut = 0;
    TEnumSerialParity Parity = TEnumSerialParity::TEnumSerialParity_None;
    TEnumSerialStop Stop = TEnumSerialStop::TEnumSerialStop_1;
    TEnumHandShake HandShake = TEnumHandShake::TEnumHandShake_Nenhum;
    bool SoftFlow = false;
    bool HardFlow = false;
};
