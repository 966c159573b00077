/*
 * Hands the items of a freight calculation to the list that holds them and later reads each item's
 * freight back by scanning that list for its key.
 */
#include "sales/foundation/KVUDadosFrete.h"

#include <memory>

TItemFrete& TDadosFrete::AdicionaItem(std::string_view pChave, std::string_view pTipoEntrega,
                                      std::string_view pTipoProduto, double pQuantidade,
                                      double pPercentualSubsidioValorProduto, double pPercentualSubsidioCustoFrete,
                                      double pValorItem, double pPeso, double pPercentualAcrescimoFrete,
                                      double pQuantidadeEntrega, double pValorIsencaoICMS) {
    auto item = std::make_unique<TItemFrete>();
    item->Chave = std::string(pChave);
    // TipoControle is read at this moment, so it has to be set before the items are added;
    // changing it later leaves the items already in the list with the type they got.
    item->TipoEntrega = TipoControle != 0 ? 8 : TItemFrete::TipoEntregaDeTexto(pTipoEntrega);
    item->TipoProduto = TItemFrete::TipoProdutoDeTexto(pTipoProduto);
    item->Quantidade = pQuantidade;
    item->PercentualSubsidioValorProduto = pPercentualSubsidioValorProduto;
    item->PercentualSubsidioCustoFrete = pPercentualSubsidioCustoFrete;
    item->ValorItem = pValorItem;
    item->Peso = pPeso;
    item->PercentualAcrescimoFrete = pPercentualAcrescimoFrete;
    item->QuantidadeEntrega = pQuantidadeEntrega;
    item->ValorIsencaoICMS = pValorIsencaoICMS;
    return Itens.Add(std::move(item));
}

// The loop runs to the end without an early exit, which is what lets the last match win: with keys
// A, B, A the third item's freight is returned.
double TDadosFrete::ValorFreteItem(std::string_view pChave) const {
    double valor = 0;
    for (int i = 0; i < Itens.Count(); ++i)
        if (Itens[i].Chave == pChave)
            valor = Itens[i].ValorFrete();
    return valor;
}

double TDadosFrete::ValorFreteSemSubsidioItem(std::string_view pChave) const {
    double valor = 0;
    for (int i = 0; i < Itens.Count(); ++i)
        if (Itens[i].Chave == pChave)
            valor = Itens[i].ValorFreteSemSubsidio;
    return valor;
}
