#pragma once

#include "platform/devices/SATKinds.h"
#include "platform/dfe/CFeDocument.h"
#include "platform/dfe/SATConfiguration.h"

#include <string>

// The CF-e SAT component: the sale and the cancellation it holds.
class TACBrSAT {
public:
    TCFe& CFe() { return FCFe; }
    TCFeCanc& CFeCanc() { return FCFeCanc; }

    TSATConfig& Config() { return FConfig; }
    TSATConfigArquivos& ConfigArquivos() { return FConfigArquivos; }
    TACBrSATModelo Modelo = TACBrSATModelo::satNenhum;
    std::string NomeDLL; // the device's library
    std::string ArqLOG;

private:
    TCFe FCFe;
    TCFeCanc FCFeCanc;
    TSATConfig FConfig;
    TSATConfigArquivos FConfigArquivos;
};
