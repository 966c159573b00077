#pragma once

#include "platform/rtl/Currency.h"
#include "shared/enums/KVUEnumeradores.h"

#include <cstdint>
#include <string>

// One request that reached a DAV or a pre-sale from an outside channel.
class TRequisicaoExternaPAF {
public:
    TEnumOrigemRequisicaoExterna Origem = TEnumOrigemRequisicaoExterna::TEnumOrigemRequisicaoExterna_NaoDefinido;
    TEnumStatusRequisicaoExterna Status = TEnumStatusRequisicaoExterna::TEnumStatusRequisicaoExterna_NaoDefinido;
    int64_t Codigo = 0;   // request number (CRE)
    std::string DAV;      // empty for a pre-sale
    std::string PreVenda; // empty for a DAV
    int32_t CCF = 0;      // fiscal coupon counter
    Currency ValorTotal;
    std::string ECFNumeroFabricacao;
};
