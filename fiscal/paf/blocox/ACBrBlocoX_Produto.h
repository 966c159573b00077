#pragma once

#include "fiscal/paf/blocox/ACBrBlocoX_Colecao.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Enumeradores.h"

#include <string>

class TACBrBlocoX_Codigo {
public:
    TACBrBlocoX_TipoCodigo Tipo = TACBrBlocoX_TipoCodigo::tpcGTIN;
    std::string CodigoGTIN;
    std::string CodigoCEST;
    std::string CodigoNCMSH;
    std::string CodigoProprio;
};

// A goods item of a reduction Z totaliser or of the stock. Amounts are plain numbers: a fixed-point
// amount arrives as its value divided by 10000.
class TACBrBlocoX_Produto {
public:
    virtual ~TACBrBlocoX_Produto() = default;

    TACBrBlocoX_Codigo Codigo;
    std::string Descricao;
    std::string Unidade;
    double Quantidade = 0;
    double ValorUnitario = 0;
    double Aliquota = 0;
    double ValorDesconto = 0;
    double ValorAcrescimo = 0;
    double ValorCancelamento = 0;
    double ValorTotalLiquido = 0;
    double ValorTotalAquisicaoMercadoria = 0;
    double QuantidadeTotalAquisicaoMercadoria = 0;
    double ValorTotalICMSDebitoFornecedor = 0;
    double ValorBaseCalculoICMSST = 0;
    double ValorTotalICMSST = 0;
    bool IndicadorArredondamento = false;
    TACBrBlocoX_SitTributaria SituacaoTributaria = TACBrBlocoX_SitTributaria::stIsento;
    TACBrBlocoX_Ippt Ippt = TACBrBlocoX_Ippt::ipptProprio;
    std::string SituacaoEstoque; // the writer derives its own from the quantity
};

class TACBrBlocoX_Servico : public TACBrBlocoX_Produto {};

using TACBrBlocoX_Produtos = TACBrBlocoX_Colecao<TACBrBlocoX_Produto>;
using TACBrBlocoX_Servicos = TACBrBlocoX_Colecao<TACBrBlocoX_Servico>;
