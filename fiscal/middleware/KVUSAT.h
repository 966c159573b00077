#pragma once

#include <memory>
#include <vector>

// A SAT device allowed for an operation.
class TSAT {
public:
    int NumeroSerie = 0;
};

using TListaSAT = std::vector<std::unique_ptr<TSAT>>;
