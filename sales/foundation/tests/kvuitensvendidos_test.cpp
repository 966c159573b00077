/*
 * Checks the fixed-width text key of a sold item and the list that sums quantities by it.
 * MontaChave joins branch, product, colour and size, and the TItensVendidos constructor cuts the
 * key apart again by position alone. Acumula and Localiza work on the same key, so two items are
 * one entry when their keys are equal.
 */
#include "sales/foundation/KVUItensVendidos.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ItensVendidos, MontaChaveEPartesDaChave) {
    struct Caso {
        const char* filial;
        const char* produto;
        int cor, tamanho;
        const char* chave;
        const char* filMat;
        const char* codMat;
        int codCor, codTam;
    } casos[] = {
        {"1", "123", 2, 10, "001  123    2   10", "001", "  123", 2, 10},
        {" 12 ", " 12345 ", 0, 99999, "01212345    099999", "012", "12345", 0, 99999},
        // A part longer than its width is kept whole, so the parts after it shift.
        {"1234", "1", 1, 1, "1234    1    1    1", "123", "4    ", 0, 0},
    };
    // The widths are 3, 5, 5 and 5. In the last case the four-character branch pushes all else one
    // place right: colour is cut as "1" with four trailing blanks, which does not count as a
    // number and gives 0.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        const std::string chave = TItensVendidosHelper::MontaChave(c.filial, c.produto, c.cor, c.tamanho);
        EXPECT_EQ(chave, c.chave);
        TItensVendidos item(chave);
        EXPECT_EQ(item.Chave, chave);
        EXPECT_EQ(item.FilMat, c.filMat);
        EXPECT_EQ(item.CodMat, c.codMat);
        EXPECT_EQ(item.CodCor, c.codCor);
        EXPECT_EQ(item.CodTam, c.codTam);
        EXPECT_EQ(item.Quantidade, 0);
    }
    EXPECT_EQ(TItensVendidosHelper::MontaChave("1", "123", 2, 10).size(), 18u);

    // Colour and size that are not numbers read as 0.
    TItensVendidos curto("001  123  x");
    EXPECT_EQ(curto.CodCor, 0);
    // The key ends inside the colour part, so there is no text left for the size.
    EXPECT_EQ(curto.CodTam, 0);
}

TEST(ItensVendidos, AcumulaSomaPorCelulaDaGrade) {
    TItensVendidosList lista;
    const std::string a = TItensVendidosHelper::MontaChave("1", "123", 2, 10);
    const std::string b = TItensVendidosHelper::MontaChave("1", "123", 2, 11);
    for (auto [chave, quantidade] : {std::pair{a, 2.0}, std::pair{b, 1.5}, std::pair{a, 3.0}}) {
        auto item = std::make_unique<TItensVendidos>(chave);
        item->Quantidade = quantidade;
        // The list takes ownership and may merge the item into an earlier one, so results are read
        // through Localiza: 2 + 3 = 5 for a.
        lista.Acumula(std::move(item));
    }
    ASSERT_EQ(lista.Count(), 2);
    ASSERT_NE(lista.Localiza(a), nullptr);
    EXPECT_DOUBLE_EQ(lista.Localiza(a)->Quantidade, 5);
    EXPECT_DOUBLE_EQ(lista.Localiza(b)->Quantidade, 1.5);
    EXPECT_EQ(lista.Localiza(TItensVendidosHelper::MontaChave("1", "123", 3, 10)), nullptr);
}
