#pragma once

#include "platform/data/TDbDataSet.h"

#include <vector>

// The data module of the similar-products search: the products registered as similar to a reference.
class TdmAchaSimilar {
public:
    TdmAchaSimilar();

    // KV_SIM with the product (REFPRO, DESMAT, ...) and the similar product (SIMREFPRO, SIMDESMAT, ...); parameter
    // REFPRO. On the main window's Geral connection.
    TDbDataSet Similares;

    std::vector<TDataSet*> DataSets() { return {&Similares}; }
};

TdmAchaSimilar& dmAchaSimilar();
