#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <string>

// Entry or exit, as an operation nature tells it.
enum class TEnumTipoOperacao : uint8_t { toEntrada, toSaida };

// The operation nature of a tax calculation.
class TImpostosNatureza {
public:
    TEnumTipoNatureza TipoNatureza = TEnumTipoNatureza::TEnumTipoNatureza_Venda;
    std::string NaturezaDentro; // four-digit CFOP and two-character variation ("510200")
    std::string NaturezaFora;
    bool CalcTribut = true;
    std::string SerieVinculada;
    std::string CSTProdutosNormais;
    std::string CSTProdutosST;
    std::string CSTPIS;
    std::string CSTCOFINS;
    bool GeraFinanceiro = false;
    bool ConsumoLocal = false;
    bool ConsumoFinal = false;

    TEnumTipoOperacao IndicadorOperacao() const;
    bool Valida() const;
};
