/*
 * Holds the freight figures of an item, turns text codes into delivery and product types, and
 * sorts the owned items.
 */
#include "sales/foundation/KVUItemFrete.h"

#include <algorithm>

void TItemFrete::SetValorFrete(double valor) {
    FValorFrete = valor;
    // The first non-zero value stays here: after calls with 50 and then 30, FValorFrete is 30 and
    // ValorFreteSemSubsidio still 50.
    if (ValorFreteSemSubsidio == 0)
        ValorFreteSemSubsidio = valor;
}

uint8_t TItemFrete::TipoEntregaDeTexto(std::string_view texto) {
    // Only the first character counts; an empty text or another character gives 8.
    if (!texto.empty() && texto.front() >= '0' && texto.front() <= '7')
        return static_cast<uint8_t>(texto.front() - '0');
    return 8;
}

uint8_t TItemFrete::TipoProdutoDeTexto(std::string_view texto) {
    if (!texto.empty() && (texto.front() == '1' || texto.front() == '2'))
        return static_cast<uint8_t>(texto.front() - '0');
    return 0;
}

TItemFrete& TItemFreteList::Add(std::unique_ptr<TItemFrete> item) {
    FItens.push_back(std::move(item));
    return *FItens.back();
}

void TItemFreteList::Sort(const std::function<bool(const TItemFrete&, const TItemFrete&)>& vemAntes) {
    std::stable_sort(
        FItens.begin(), FItens.end(),
        [&](const std::unique_ptr<TItemFrete>& a, const std::unique_ptr<TItemFrete>& b) { return vemAntes(*a, *b); });
}
