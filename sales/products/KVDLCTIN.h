#pragma once

#include "platform/data/TDbDataSet.h"

#include <string>
#include <vector>

class TDbConnection;

// The data module of the tint formula search.
class TdmAchaTinta {
public:
    explicit TdmAchaTinta(TDbConnection* pConexao = nullptr);

    // The result: VIRTUAL ('T' ticked), QTDITE, PRECOV_TIN and the formula's columns with its derived values.
    TDbDataSet qr_Tinta;
    // The grade reference of the default tint product.
    TDbDataSet qr_Padrao;

    // The available formulas (FLGEST 'A') whose DESMAT, upper-cased, starts with pInicia and contains pContem (an
    // empty text takes no part), priced in the table FILPRE, CODPRE, every row starting at pQuantidade; by DESMAT.
    void MontaPesquisa(const std::string& pInicia, const std::string& pContem, double pQuantidade,
                       const std::string& pFilPre, const std::string& pCodPre);
    // Empty without a configured default tint product.
    std::string ReferenciaPadrao();

    std::vector<TDataSet*> DataSets() { return {&qr_Tinta, &qr_Padrao}; }
};

// The application's instance (registered on first use when the start-up has not).
TdmAchaTinta& dmAchaTinta();
void RegistraModuloAchaTinta();
