#pragma once

#include "platform/data/TDbDataSet.h"
#include "platform/rtl/Currency.h"

#include <string>
#include <vector>

// What the DAV pricing hands to the agreement search: the customer, the item's product, entry value and cell,
// the product's classes, the selling branch and the DAV's plan. Blank texts add no condition.
struct TFiltroAcordo {
    std::string FILCLI, CODCLI;
    Currency VLRVEN;
    std::string FILMAT, CODMAT, CODCOR, CODTAM;
    std::string CLASS1, CLASS2, CLASS3, CLASS4;
    std::string FILVEN, FILPGT, CODPGT;
};

// The agreements of customers (KV_DESXCLI) on the general connection.
class TdmAchaAcordoComercial {
public:
    TdmAchaAcordoComercial();

    // TIPACO, ACORDO, FILPGT, CODPGT, DESTIPACO, DESPGT of the agreements that apply.
    TDbDataSet qrDXC;

    // The statement of qrDXC with every value as a named parameter.
    void MontaSQLAcordo(const TFiltroAcordo& pFiltro);
    std::vector<TDataSet*> DataSets() { return {&qrDXC}; }
};

TdmAchaAcordoComercial& dmAchaAcordoComercial();
