#pragma once

#include "platform/dfe/DFeConfiguration.h"
#include "platform/rtl/Currency.h"

#include <string>

// What the SAT component writes into each CF-e and how it reaches the device.
struct TSATConfig {
    TDFeEnvironment Ambiente = TDFeEnvironment::Production;
    std::string EmitenteCNPJ;
    int PaginaDeCodigo = 0; // code page of the device's texts when they are not UTF-8
    bool EhUTF8 = true;
    Currency VersaoDadosEnt = Currency::FromRaw(700); // layout version of the input data (versaoDadosEnt), 0,07
};

// Where the SAT component keeps what it sends and receives.
struct TSATConfigArquivos {
    bool SalvarCFe = false;
    bool SalvarCFeCanc = false;
    bool SalvarEnvio = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    bool SepararPorMes = false;
    bool SepararPorDia = false;
    std::string PastaEnvio;
    std::string PastaCFeVenda;
    std::string PastaCFeCancelamento;
};
