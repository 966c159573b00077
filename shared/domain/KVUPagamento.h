/*
 * Holds one payment as public fields and works out its net value from the two amounts.
 */
#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/enums/KVUEnumeradores.h"

#include <string>

// A payment of a sale as the electronic documents report it.
class TPagamento : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    TEnumIndicadorPagamento IndicadorPagamento = TEnumIndicadorPagamento::TEnumIndicadorPagamento_NaoInformado;
    TEnumTipoPagamento TipoPagamento = TEnumTipoPagamento{};
    Currency ValorPagamento;
    Currency ValorTroco;
    std::string CNPJCredenciadoraCartao;
    std::string CodigoCredenciadoraCartao;
    TEnumBandeiraCartao BandeiraCartao = TEnumBandeiraCartao::bcVazio;
    std::string AutorizacaoCartao;
    TEnumTipoIntegracaoPagamento TipoIntegracao = TEnumTipoIntegracaoPagamento::tiVazio;

    // Computed on each call, so it follows later changes to either field: 100.00 paid with 20.00
    // of change gives 80.00.
    Currency GetValorSemTroco() const { return ValorPagamento - ValorTroco; }
};
