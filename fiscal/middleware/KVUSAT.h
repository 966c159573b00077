#pragma once

#include <memory>
#include <vector>

// A SAT device allowed for an operation.
class TSAT {
public:
    explicit TSAT(int pNumeroSerie = 0) : NumeroSerie(pNumeroSerie) {}

    int NumeroSerie;
};

using TListaSAT = std::vector<std::unique_ptr<TSAT>>;
