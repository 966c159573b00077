#pragma once

#include <array>
#include <cstddef>

// One line of an ordered rule table: when it applies, and what it gives.
template <class Ctx, class R> struct TLinhaRegra {
    bool (*Aplica)(const Ctx&);
    R (*Valor)(const Ctx&);
};

// The value of the first line that applies, or pPadrao when none does.
template <class Ctx, class R, std::size_t N>
R PrimeiraQueAplica(const std::array<TLinhaRegra<Ctx, R>, N>& pTabela, const Ctx& pCtx, R pPadrao) {
    for (const auto& linha : pTabela)
        if (linha.Aplica(pCtx))
            return linha.Valor(pCtx);
    return pPadrao;
}
