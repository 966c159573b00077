/*
 * Maps a stored freight kind to its enum value by the first letter, case-sensitively: "Peso" gives
 * tcfPorPeso, "peso" and empty text give tcfValorVenda.
 */
#include "sales/foundation/KVUPoliticaFrete.h"

namespace vendalo {

TEnumTipoCobrancaFrete TPoliticaFrete::TipoPoliticaDeTexto(std::string_view texto) {
    if (texto.empty())
        return tcfValorVenda;
    switch (texto.front()) {
    case 'E':
        return tcfPorEntrega;
    case 'P':
        return tcfPorPeso;
    case 'Q':
        return tcfPorQuantidade;
    case 'R':
        return tcfPorRegiao;
    default:
        return tcfValorVenda;
    }
}

} // namespace vendalo
