#pragma once

#include "shared/tax/KVUImpostosConfiguracoes.h"
#include "shared/tax/KVUImpostosDocumento.h"
#include "shared/tax/KVUImpostosRevisao.h"

#include <initializer_list>
#include <string>
#include <string_view>

// What the sale rules read of one item, gathered once per item (CF, DE, CT: the document's
// final-consumer, within-the-state and contributor rules; TM: goods-transport setting).
struct TContextoItemVenda {
    const TImpostosDocumento& Doc;
    const TImpostosConfiguracoes& Cfg;
    TImpostosItemDocumento& Item;
    TImpostosProdutoServico& Prod;
    TImpostosEstaduais& O;
    TImpostosEstaduais& D;
    const TImpostosUF& UO;
    const TImpostosUF& UD;
    TRevisaoImpostos Revisao;
    bool CF, DE, CT, TM;

    TEnumTipoParceiro TipoParceiro() const { return Doc.Parceiro->TipoParceiro; }
    TEnumTipoNatureza TipoNatureza() const { return Doc.Natureza->TipoNatureza; }
    TEnumRegraTipoTributacao SIT() const { return Item.RegraTipoTributacao; }
    bool Substituido() const { return SIT() == TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido; }
    bool Produto() const { return Item.EhProduto(); }
    bool Importado() const {
        using enum TEnumOrigemProduto;
        const TEnumOrigemProduto o = Prod.OrigemProduto;
        return o == TEnumOrigemProduto_1_EstImpDir || o == TEnumOrigemProduto_2_EstMercInt ||
               o == TEnumOrigemProduto_3_NacSup40;
    }
};

TContextoItemVenda ContextoItemVenda(const TImpostosDocumento& pDoc, const TImpostosConfiguracoes& pCfg,
                                     TImpostosItemDocumento& pItem, TRevisaoImpostos pRevisao);

// A value given "to four decimals", as the fixed-point fields hold it.
double QuatroCasas(double pValor);

bool TextoEm(std::string_view pTexto, std::initializer_list<std::string_view> pLista);

// A transfer between two substitute branches of different companies.
bool TransferenciaEntreSubstitutas(const TImpostosDocumento& pDoc);
