#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// The data of the tinting sheet: one row per active component of every tint item of a DAV.
class TdmImpressaoOrdemTingimento {
public:
    explicit TdmImpressaoOrdemTingimento(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_OrdemTingimento;

    // Opens the rows of the DAV's items that are not cancelled and carry a tint manufacturing; QTDITE with
    // 4 decimals and QTDDPS with 2, both allowing negatives.
    void PreparaOrdemTingimento(const std::string& pCodFil, const std::string& pTipPed, const std::string& pNumPed);

    std::vector<TDataSet*> DataSets() { return {&qr_OrdemTingimento}; }
};

// The application's instance (registered on first use when the start-up has not).
TdmImpressaoOrdemTingimento& dmImpressaoOrdemTingimento();
void RegistraModuloImpressaoOrdemTingimento();
