#pragma once

#include <string>

// The vehicle search of the DAV screen: the active plates of KV_VEI, of the carrier when both carrier values
// are given and starting with the initial plate when one is given.
class TfrmLocalizaVeiculo {
public:
    // On OK the plate receives the first chosen plate; otherwise it is cleared.
    static void LocalizaVeiculo(const std::string& FilTransp, const std::string& CodTransp, std::string& Placa,
                                const std::string& PlacaInicial);
};
