// Bar-code checks: the GTIN answers and the EAN-13 test.
#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A valid code with its last digit moved on by one, so that its check digit is wrong.
std::string DigitoTrocado(std::string g) {
    g.back() = static_cast<char>('0' + (g.back() - '0' + 1) % 10);
    return g;
}

TEST(Gtin, ValidCodesOfEachLengthAndTheirWrongCheckDigit) {
    for (const char* g : {"96385074", "036000291452", "7891000315507", "17891000315504"}) {
        const std::string valido = g;
        EXPECT_EQ(ValidaGTIN(valido), "") << valido;
        EXPECT_EQ(ValidaGTIN(DigitoTrocado(valido)), "Dígito verificador do GTIN inválido.") << valido;
        EXPECT_EQ(ValidaEAN13(valido), valido.size() == 13) << valido;
        EXPECT_FALSE(ValidaEAN13(DigitoTrocado(valido))) << valido;
    }
}

TEST(Gtin, MessagesInTheirOrder) {
    const struct {
        const char* Codigo;
        const char* Mensagem;
    } casos[] = {
        {"", "GTIN não informado."},
        {"   ", "GTIN não informado."},
        {"78910003155A7", "GTIN deve conter apenas dígitos."},
        {"7891000315A", "GTIN deve conter apenas dígitos."},
        {"78910003155", "GTIN deve ter 8, 12, 13 ou 14 dígitos."},
        {"789100031550789", "GTIN deve ter 8, 12, 13 ou 14 dígitos."},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(ValidaGTIN(caso.Codigo), caso.Mensagem) << "[" << caso.Codigo << "]";
        EXPECT_FALSE(ValidaEAN13(caso.Codigo)) << "[" << caso.Codigo << "]";
    }
}

} // namespace
