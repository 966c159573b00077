/*
 * Computes an item's commission as a percentage of a base amount: FormulaComissao picks which
 * percentages add up, and ComissaoSobre picks the base. The setters only accept known ordinals, so
 * the switch has a case for each value they can store.
 */
#include "shared/domain/KVUComissao.h"

void TComissao::SetComissaoSobre(int pComissaoSobre) {
    if (pComissaoSobre >= 0 && pComissaoSobre <= 8)
        ComissaoSobre = static_cast<TEnumComissaoSobre>(pComissaoSobre);
}

void TComissao::SetFormulaComissao(int pComissaoFormula) {
    if (pComissaoFormula >= 0 && pComissaoFormula <= 6)
        FormulaComissao = static_cast<TEnumFormulaComissao>(pComissaoFormula);
}

double TComissao::CalculaComissao(double pValorPropParcelas, double pValorPropEntrada, double pValorBrutoItem,
                                  double pValorLiqItem, double pValorCustoMarkup) const {
    // Only tfBrutoAoVender takes the gross value; the two markup choices start from the net value
    // and lose the cost at the end.
    const double valor = ComissaoSobre == TEnumComissaoSobre::tfBrutoAoVender ? pValorBrutoItem : pValorLiqItem;

    const Currency parcelas(PerComissaoParcelas);
    const Currency entrada(PerComissaoEntrada);
    double plano = PerComissaoEntrada;
    // A zero instalment percentage, or one equal to the down-payment's as Currency, leaves the
    // down-payment percentage for the whole plan. Otherwise both are weighed: 600 at 2% and 400 at
    // 5% on a net 1000 give (12 + 20) * 100 / 1000 = 3.2%.
    if (parcelas != Currency() && parcelas != entrada)
        plano = (pValorPropParcelas * PerComissaoParcelas / 100 + pValorPropEntrada * PerComissaoEntrada / 100) * 100 /
                pValorLiqItem;

    double percentual = 0;
    switch (FormulaComissao) {
    case TEnumFormulaComissao::fcVendedor:
        percentual = PerComissaoVendedor;
        break;
    case TEnumFormulaComissao::fcPlano:
        percentual = plano;
        break;
    case TEnumFormulaComissao::fcProduto:
        percentual = PerComissaoProduto;
        break;
    case TEnumFormulaComissao::fcPlanoVendedor:
        percentual = plano + PerComissaoVendedor;
        break;
    case TEnumFormulaComissao::fcVendedorProduto:
        percentual = PerComissaoProduto + PerComissaoVendedor;
        break;
    case TEnumFormulaComissao::fcPlanoProduto:
        percentual = plano + PerComissaoProduto;
        break;
    case TEnumFormulaComissao::fcVendedorPlanoProduto:
        percentual = PerComissaoProduto + plano + PerComissaoVendedor;
        break;
    }

    const bool sobreMarkup = ComissaoSobre == TEnumComissaoSobre::tfSobreMarkup ||
                             ComissaoSobre == TEnumComissaoSobre::tfMarkupNoMomentoDaVenda;
    // With 5%, a net value of 200 and a cost of 120, a markup base gives 4 and a plain one 10.
    return percentual * (sobreMarkup ? valor - pValorCustoMarkup : valor) / 100;
}

double TComissao::CalculaComissaoProSug(double pValorLiqItem) const {
    return pValorLiqItem * PerComissaoProdutoSugerido.ToDouble() / 100;
}
