/*
 * Accepts a new GTIN only after its check passes.
 */
#include "fiscal/paf/blocox/KVUProdutoServicoBlocoX.h"

#include "platform/rtl/DocumentValidator.h"

void TProdutoServicoBlocoX::SetCodigoGTIN(const std::string& Value) {
    if (GtinValid(Value))
        FCodigoGTIN = Value;
}
