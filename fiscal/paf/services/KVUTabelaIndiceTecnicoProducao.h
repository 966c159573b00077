#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUMedida.h"

#include <string>

// One input of one own product of the technical production index, keyed by the product reference; it holds
// the input's unit (a member, so a list of many inputs costs one allocation per input).
class TTabelaIndiceTecnicoProducao : public TKorvelObject {
public:
    explicit TTabelaIndiceTecnicoProducao(const std::string& pChave = std::string()) : TKorvelObject(pChave) {}

    std::string ReferenciaProduto;
    std::string DescricaoProduto;
    std::string ReferenciaIsumo;
    std::string DescricaoIsumo;
    Currency QuantidadeIsumo;
    TMedida UnidadeMedidaIsumo;
};
