#pragma once

#include "platform/rtl/Currency.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>

// Which percentages add up to an item's commission.
enum class TEnumFormulaComissao : uint8_t {
    fcVendedor,
    fcPlano,
    fcProduto,
    fcPlanoVendedor,
    fcVendedorProduto,
    fcPlanoProduto,
    fcVendedorPlanoProduto
};

// The commission rule of one document item.
class TComissao {
public:
    TEnumComissaoSobre ComissaoSobre = TEnumComissaoSobre::tfLiquidoAoVender;
    TEnumFormulaComissao FormulaComissao = TEnumFormulaComissao::fcVendedor;
    double PerComissaoVendedor = 0;
    double PerComissaoProduto = 0;
    double PerComissaoEntrada = 0;
    double PerComissaoParcelas = 0;
    Currency PerComissaoProdutoSugerido;

    // By ordinal (0 to 8, and 0 to 6); any other number leaves the value unchanged.
    void SetComissaoSobre(int pComissaoSobre);
    void SetFormulaComissao(int pComissaoFormula);

    // The commission amount, not rounded. pValorLiqItem must be above zero when the plan has
    // different down-payment and instalment percentages (it weighs them).
    double CalculaComissao(double pValorPropParcelas, double pValorPropEntrada, double pValorBrutoItem,
                           double pValorLiqItem, double pValorCustoMarkup) const;
    double CalculaComissaoProSug(double pValorLiqItem) const;
};
