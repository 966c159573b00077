#pragma once

#include <string>

// CF-e SAT data of a vault row.
class TGuardaSAT {
public:
    int NumeroSessao() const noexcept { return FNumeroSessao; }
    // The device numbers sessions 0 to 999999; anything else is stored as 0.
    void SetNumeroSessao(int Value) noexcept { FNumeroSessao = (Value > 999999 || Value < 0) ? 0 : Value; }
    int NumeroSerie = 0;
    int NumeroCFe = 0;
    std::string ReciboVenda;
    std::string ReciboCanc;

private:
    int FNumeroSessao = 0;
};
