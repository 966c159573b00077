/*
 * Links counts to their cash closing and totals them. Each total is summed afresh on every call,
 * so it follows later changes to the counts.
 */
#include "shared/domain/KVUFechaCaixa.h"

#include "platform/rtl/Exception.h"

TContagem::TContagem(const Variant& pChave, TFechaCaixa* pFechaCaixa)
    : TKorvelObject(VarToStr(pChave)), FFechaCaixa(pFechaCaixa) {
    // The pointer is not owned, so the closing must outlive the count.
    if (!pFechaCaixa)
        throw Exception("TContagem.Create - Fechamento de caixa não informado");
}

TKorvelObject* TContagem::FechaCaixa() const {
    return FFechaCaixa;
}

TFechaCaixa::TFechaCaixa(const Variant&) {}

void TFechaCaixa::AssumeUsuario(std::unique_ptr<TUsuario> Value) {
    // Destroys any user handed over before, so Usuario must be repointed straight after. A null
    // value clears both.
    FUsuarioProprio = std::move(Value);
    Usuario = FUsuarioProprio.get();
}

Currency TFechaCaixa::TotalValorApurado() const {
    Currency total;
    for (const auto& c : CaixaContagens)
        total += c->ValorApurado;
    return total;
}

Currency TFechaCaixa::TotalValorCancelado() const {
    Currency total;
    for (const auto& c : CaixaContagens)
        total += c->ValorCancelado;
    return total;
}

Currency TFechaCaixa::TotalValorContado() const {
    Currency total;
    for (const auto& c : CaixaContagens)
        total += c->ValorContado;
    return total;
}
