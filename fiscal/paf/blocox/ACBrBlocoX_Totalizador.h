#pragma once

#include "fiscal/paf/blocox/ACBrBlocoX_Colecao.h"
#include "fiscal/paf/blocox/ACBrBlocoX_Produto.h"

#include <string>

// A partial totaliser of a reduction Z with the goods and services sold under it.
class TACBrBlocoX_Totalizador {
public:
    std::string Identificacao;
    double Valor = 0;
    TACBrBlocoX_Produtos Produtos;
    TACBrBlocoX_Servicos Servicos;
};

using TACBrBlocoX_Totalizadores = TACBrBlocoX_Colecao<TACBrBlocoX_Totalizador>;
