#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One DAV item in a freight calculation: inputs from the item row, results from the calculator.
class TItemFrete {
public:
    std::string Chave; // NUMITE
    double Quantidade = 0;
    uint8_t TipoEntrega = 8; // 0..7, 8 = none
    uint8_t TipoProduto = 0; // 0 material goods
    double PercentualSubsidioValorProduto = 0;
    double PercentualSubsidioCustoFrete = 0;
    double ValorItem = 0;
    double Peso = 0;
    double PercentualAcrescimoFrete = 0;
    double QuantidadeEntrega = 0;
    double ValorIsencaoICMS = 0;

    double ValorSubsidioValorProduto = 0;
    double ValorSubsidioCustoFrete = 0;
    double ValorFreteSemSubsidio = 0;

    double ValorFrete() const { return FValorFrete; }
    // Also fills ValorFreteSemSubsidio while that is still 0.
    void SetValorFrete(double valor);

    static uint8_t TipoEntregaDeTexto(std::string_view texto);
    static uint8_t TipoProdutoDeTexto(std::string_view texto);

private:
    double FValorFrete = 0;
};

// Owning list of freight items, appended to in the DAV's item order.
class TItemFreteList {
public:
    TItemFrete& Add(std::unique_ptr<TItemFrete> item);
    int Count() const { return static_cast<int>(FItens.size()); }
    TItemFrete& operator[](int index) const { return *FItens.at(static_cast<size_t>(index)); }

    // Stable, so that equal items keep their relative order.
    void Sort(const std::function<bool(const TItemFrete&, const TItemFrete&)>& vemAntes);

private:
    std::vector<std::unique_ptr<TItemFrete>> FItens;
};
