#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

// The criteria of a vehicle search; a blank text adds no condition.
struct TCriteriosVeiculo {
    std::string Placa, FilTransp, CodTransp, Marca, Modelo;
    // Only vehicles whose owner has the carrier role.
    bool SomenteTransportadora = false;
    // Sorted by the plate, else by the carrier's name.
    bool OrdemPlaca = false;
};

// The active vehicles of partners (KV_VEI) and the carriers, on the main window's database.
class TdmLocalizaVeiculo {
public:
    TdmLocalizaVeiculo();

    TDbDataSet qr_Vei, qr_Transp;

    void MontaVeiculos(const TCriteriosVeiculo& pCriterios);
    void AbreTransportadora(const std::string& pFilCli, const std::string& pCodCli);
    std::vector<TDataSet*> DataSets() { return {&qr_Vei, &qr_Transp}; }
};

TdmLocalizaVeiculo& dmLocalizaVeiculo();
