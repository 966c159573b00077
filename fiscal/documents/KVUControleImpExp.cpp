/*
 * Finds the Portuguese name of a table code by an exact, case-sensitive search: "INV" gives
 * "inventários", while "inv" matches no entry and comes back as "inv".
 */
#include "fiscal/documents/KVUControleImpExp.h"

#include <array>
#include <string_view>

namespace {

struct TDescricaoTabela {
    std::string_view Tabela;
    std::string_view Descricao;
};

constexpr std::array<TDescricaoTabela, 4> DescricoesTabela{{
    {"ROM", "romaneios"},
    {"SEP", "separações de mercadorias"},
    {"INV", "inventários"},
    {"IIN", "itens dos inventários"},
}};

} // namespace

std::string TControleImpExp::Descricao() const {
    for (const auto& d : DescricoesTabela)
        if (d.Tabela == Tabela())
            return std::string(d.Descricao);
    return Tabela();
}
