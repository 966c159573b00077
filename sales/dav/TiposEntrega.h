#pragma once

#include "shared/enums/KVUEnumeradores.h"

#include <array>
#include <cstddef>
#include <string>

// The code an item's or a DAV's delivery kind (TIPENT, cb_Transpor) stores, by the enumeration's name.
inline const std::string& CodigoEntrega(TEnumTipoEntregaItemOrc pTipo) {
    constexpr std::size_t quantos = static_cast<std::size_t>(TEnumTipoEntregaItemOrc::teVendaSobEncomenda) + 1;
    static const std::array<std::string, quantos> codigos = [] {
        std::array<std::string, quantos> c;
        for (std::size_t i = 0; i < c.size(); ++i)
            c[i] = TEnum::TipoEntregaItemOrcToStr(static_cast<TEnumTipoEntregaItemOrc>(i));
        return c;
    }();
    return codigos.at(static_cast<std::size_t>(pTipo));
}
