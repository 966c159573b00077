#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// The codes of a document kind whose values run from 0, in declaration order: KindCodes<E, N>(...) with
// the kind's last value checks at compile time that the table has one code per value.
template <typename E, std::size_t N> struct TKindCodes {
    std::array<std::string_view, N> Codigos;
    const char* Tipo;

    constexpr bool Cobre(E pUltimo) const { return static_cast<std::size_t>(pUltimo) + 1 == N; }

    std::string operator()(E pValor) const {
        const auto i = static_cast<std::size_t>(pValor);
        if (i >= N || Codigos[i].data() == nullptr) {
            throw std::invalid_argument(std::string("Valor sem código em ") + Tipo + ".");
        }
        return std::string(Codigos[i]);
    }
};
