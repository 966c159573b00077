#pragma once

#include "platform/data/TDbDataSet.h"

#include <vector>

class TDbConnection;

// The data module of the product search. Its stock-balance query has no statement of its own: the DAV screen's
// balance panel sets one and opens it.
class TdmAchaPro {
public:
    explicit TdmAchaPro(TDbConnection* pConexao = nullptr);

    TDbDataSet qr_Saldo;

    std::vector<TDataSet*> DataSets() { return {&qr_Saldo}; }
};

// The application's instance (registered on first use when the start-up has not).
TdmAchaPro& dmAchaPro();
void RegistraModuloAchaPro();
