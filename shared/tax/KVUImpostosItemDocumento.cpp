/*
 * Keeps the three basic figures of an item above zero and derives discount, gross and total values
 * from them. The setters leave the old figure in place on bad input, so a figure that was never
 * accepted stays 0. PrecoVenda is the price of the whole line, not of one unit, and the derived
 * values rely on that.
 */
#include "shared/tax/KVUImpostosItemDocumento.h"

#include "shared/taxrecords/KVUImpostosValidacao.h"

void TImpostosItemDocumento::SetPrecoVenda(double pValor) {
    // Written as a negation so that NaN is refused along with zero and negatives.
    if (!(pValor > 0)) {
        RegistraErroImpostos("É obrigatório informar o Preço de Venda. |TImpostosItemDocumento.SetPrecoVenda|.");
        return;
    }
    FPrecoVenda = pValor;
}

void TImpostosItemDocumento::SetQuantidadeVendida(double pValor) {
    if (!(pValor > 0)) {
        RegistraErroImpostos(
            "É obrigatório informar a Quantidade Vendida. |TImpostosItemDocumento.SetQuantidadeVendida|.");
        return;
    }
    FQuantidadeVendida = pValor;
}

void TImpostosItemDocumento::SetPrecoUnitarioSemVariacoes(double pValor) {
    if (!(pValor > 0)) {
        RegistraErroImpostos("É obrigatório informar o Preço Unitário sem Variações. "
                             "|TImpostosItemDocumento.SetPrecoUnitarioSemVariacoes|.");
        return;
    }
    FPrecoUnitarioSemVariacoes = pValor;
}

// The derived value is negative for a discount: a line sold at 90 with 10 units at a list price of
// 10 gives 90 - 100 = -10. A stored 0 counts as no stored discount.
double TImpostosItemDocumento::DescontoItem() const {
    if (FDescontoItem != 0)
        return FDescontoItem;
    return FPrecoVenda - FPrecoUnitarioSemVariacoes * FQuantidadeVendida;
}

// Subtracting the signed discount restores the list value: 90 - (-10) = 100, before the
// apportioned share is added and the IPI taken out.
double TImpostosItemDocumento::ValorBruto() const {
    return FPrecoVenda - DescontoItem() + DescAcrescRateado - ValorIPI;
}

// The apportioned discount or surcharge carries its sign and is simply added; ValorIPI and
// ValorDespAduaneiras are not part of this total.
double TImpostosItemDocumento::PrecoTotal() const {
    return FPrecoVenda + DescAcrescRateado + ValorFreteRateado + ValorSeguroRateado + OutrasTaxasRateado;
}

bool TImpostosItemDocumento::Valida(TRevisaoImpostos pRevisao) const {
    if (pRevisao == TRevisaoImpostos::Vendalo)
        return true;
    bool ok = true;
    if (!(FQuantidadeVendida > 0)) {
        RegistraErroImpostos("É obrigatório informar a Quantidade Vendida. |TImpostosItemDocumento.Valida|.");
        ok = false;
    }
    if (!ProdutoServico) {
        RegistraErroImpostos("É obrigatório informar o objeto Produto/Serviço. |TImpostosItemDocumento.Valida|.");
        ok = false;
    }
    return ok;
}

// Takes ownership and returns a pointer that stays valid until the item is removed, since growing
// the vector moves the owning pointers and not the items.
TImpostosItemDocumento* TImpostosItemDocumentoList::Add(std::unique_ptr<TImpostosItemDocumento> pItem) {
    FItens.push_back(std::move(pItem));
    return FItens.back().get();
}

TImpostosItemDocumento* TImpostosItemDocumentoList::Novo() {
    return Add(std::make_unique<TImpostosItemDocumento>());
}
