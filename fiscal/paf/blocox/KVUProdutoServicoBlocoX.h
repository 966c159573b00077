#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelList.h"
#include "shared/base/KVUKorvelObject.h"

#include <string>

// One good or service of a Bloco X document, keyed by its reference (REFPRO).
class TProdutoServicoBlocoX : public TKorvelObject {
public:
    using TKorvelObject::TKorvelObject;

    std::string CodigoProprio;
    std::string Descricao;
    Currency Quantidade;
    std::string Unidade;
    Currency ValorUnitario;
    std::string SituacaoTributaria; // one letter
    Currency Aliquota;
    bool IndicadorArredondamento = false;
    std::string Ippt;
    std::string TipoProduto; // "0" for goods
    Currency ValorDesconto;
    Currency ValorAcrescimo;
    Currency ValorCancelamento;
    Currency ValorTotalLiquido;
    std::string TotalizadorParcial;
    std::string CodigoNCMSH;
    std::string CodigoCEST;
    Currency ValorTotalAquisicaoMercadoria;
    Currency QuantidadeTotalAquisicaoMercadoria;
    Currency ValorTotalICMSDebitoFornecedor;
    Currency ValorBaseCalculoICMSST;
    Currency ValorTotalICMSST;

    const std::string& CodigoGTIN() const noexcept { return FCodigoGTIN; }
    // Kept only when it is a GTIN (8, 12, 13 or 14 digits with the right check digit); otherwise the code
    // stays as it was.
    void SetCodigoGTIN(const std::string& Value);

private:
    std::string FCodigoGTIN;
};

using TListaProdutoServicoBlocoX = TKorvelList<TProdutoServicoBlocoX>;
