#pragma once

#include "sales/foundation/KVUItemFrete.h"

#include <cstdint>
#include <string>
#include <string_view>

// Input and result of one freight calculation.
class TDadosFrete {
public:
    TItemFreteList Itens;
    double ValorTotalFrete = 0;
    double ValorTotalItens = 0;
    double PesoBruto = 0;
    double QtdEntrega = 0;
    double QuantidadeTotalItens = 0; // TOTQTDITE
    int Regiao = 0;                  // EENT_REGIAO; 0 = none
    double ValorTotalSubsidioValorProduto = 0;
    double ValorTotalSubsidioCustoFrete = 0;
    int CodigoFrete = 0;          // CODFRE
    uint8_t TipoControle = 0;     // the DAV screen sets 0
    double PesoMaximoVeiculo = 0; // PESMAX; 0 = unlimited

    // Appends an item; a non-zero TipoControle gives every item delivery type 8.
    TItemFrete& AdicionaItem(std::string_view pChave, std::string_view pTipoEntrega, std::string_view pTipoProduto,
                             double pQuantidade, double pPercentualSubsidioValorProduto,
                             double pPercentualSubsidioCustoFrete, double pValorItem, double pPeso,
                             double pPercentualAcrescimoFrete, double pQuantidadeEntrega, double pValorIsencaoICMS);

    // Results per item key: the last item with the key wins; 0 when none has it.
    double ValorFreteItem(std::string_view pChave) const;
    double ValorFreteSemSubsidioItem(std::string_view pChave) const;

    double ValorTotalSubsidio() const { return ValorTotalSubsidioValorProduto + ValorTotalSubsidioCustoFrete; }
};
