#pragma once

#include "platform/rtl/Currency.h"
#include "shared/base/KVUKorvelObject.h"
#include "shared/domain/KVUMedida.h"

#include <memory>
#include <string>

// One input of one own product of the technical production index, keyed by the product reference; it owns
// the input's unit.
class TTabelaIndiceTecnicoProducao : public TKorvelObject {
public:
    explicit TTabelaIndiceTecnicoProducao(const std::string& pChave = std::string())
        : TKorvelObject(pChave), UnidadeMedidaIsumo(std::make_unique<TMedida>()) {}

    std::string ReferenciaProduto;
    std::string DescricaoProduto;
    std::string ReferenciaIsumo;
    std::string DescricaoIsumo;
    Currency QuantidadeIsumo;
    std::unique_ptr<TMedida> UnidadeMedidaIsumo;
};
