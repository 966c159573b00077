/*
 * Checks bar codes with the runtime's validators; ValidaGTIN turns the first failed test into a
 * message.
 */
#include "platform/rtl/DocumentValidator.h"
#include "platform/rtl/StrUtils.h"
#include "shared/base/KVUFuncoes.h"

bool ValidaEAN13(const std::string& pTexto) {
    return Ean13Valid(pTexto);
}

std::string ValidaGTIN(const std::string& pTexto) {
    if (Trim(pTexto).empty())
        return "GTIN não informado.";
    if (!IsDigitText(pTexto))
        return "GTIN deve conter apenas dígitos.";
    // The digit test comes first, so the size in bytes is also the number of digits.
    const size_t n = pTexto.size();
    if (n != 8 && n != 12 && n != 13 && n != 14)
        return "GTIN deve ter 8, 12, 13 ou 14 dígitos.";
    if (!GtinValid(pTexto))
        return "Dígito verificador do GTIN inválido.";
    return {};
}
