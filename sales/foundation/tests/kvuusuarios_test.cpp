// The older numeric password codes.
#include "sales/foundation/KVUUsuarios.h"

#include <gtest/gtest.h>

namespace {

// Expected values computed independently with 60-digit decimal arithmetic.
TEST(CodificaSenha, CodesOfBothVariants) {
    const struct {
        const char* filial;
        const char* codigo;
        const char* senha;
        const char* senha1;
        const char* senha2;
    } casos[] = {
        {"001", "000003", "Troco93", "8707228508", "6822883421"},
        {"001", "000004", "Velho71", "2383442973", "3328651845"},
        {"001", "000001", "abc", "1357099041", "2120574735"},
        // A code of nine digits has no zero in front.
        {"001", "000005", "Caixa2025", "257207058", "6275147481"},
        // Blanks around the password do not count; letters beyond ASCII count by their 8-bit code.
        {"010", "123456", "  Senha Á9 ", "1921074775", "1897145822"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CodificaSenha(c.filial, c.codigo, 1, c.senha), c.senha1) << c.senha;
        EXPECT_EQ(CodificaSenha(c.filial, c.codigo, 2, c.senha), c.senha2) << c.senha;
    }
}

TEST(CodificaSenha, EmptyPartsGiveNoCode) {
    EXPECT_EQ(CodificaSenha("001", "000003", 1, "   "), "");
    EXPECT_EQ(CodificaSenha("", "000003", 1, "Troco93"), "");
    EXPECT_EQ(CodificaSenha("001", " ", 2, "Troco93"), "");
}

} // namespace
