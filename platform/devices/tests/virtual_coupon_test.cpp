/*
 * Checks the arithmetic of a virtual coupon, its text file, and the search for payment methods by
 * description. The first two tests work on TVirtualCoupon values directly, and the second also
 * writes one to disk and reads it back. The last goes through TFiscalPrinter, which takes its
 * payment methods from an estado.txt placed in the virtual folder before activation.
 */
#include "platform/devices/FiscalPrinter.h"
#include "platform/devices/VirtualCoupon.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/TempFile.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Discount and cancellation keep their defaults here; a test sets them on the item afterwards.
TVirtualCouponItem Item(int numero, const char* aliquota, double quantidade, double valor) {
    TVirtualCouponItem item;
    item.Numero = numero;
    item.Codigo = std::to_string(numero);
    item.Descricao = "ITEM";
    item.Aliquota = aliquota;
    item.Quantidade = Currency(quantidade);
    item.ValorUnitario = Currency(valor);
    return item;
}

// 1.5 x 2.99 is 4.485 and must give 4.48, where rounding would give 4.49; 0.333 x 3 is 0.999 and
// gives 0.99.
TEST(VirtualCoupon, ItemAmountsAreCutToTheCentFromTheExactProduct) {
    const struct {
        double quantidade, valor, bruto;
    } casos[] = {
        {1.5, 2.99, 4.48},
        {0.333, 3, 0.99},
        {0.002, 4.975, 0}, // 0.00995: rounding to four decimals first would make it a cent
        {1000, 12.345, 12345},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Item(1, "T01", c.quantidade, c.valor).Bruto(), Currency(c.bruto)) << c.quantidade << " x " << c.valor;
}

TEST(VirtualCoupon, TheCouponAdjustmentIsSharedByTaxCodeAndTheFileRoundTrips) {
    TVirtualCoupon c;
    c.COO = 42;
    c.CCF = 31;
    c.Nome = "MARIA";
    c.Itens = {Item(1, "T01", 1, 10), Item(2, "FF", 2, 10), Item(3, "T02", 1, 10)};
    c.Itens[0].Desconto = Currency(1);
    c.Itens[2].Cancelado = true;
    c.AjusteSubtotal = Currency(-1);
    c.Pagamentos = {{"02", Currency(20)}, {"01", Currency(10)}};

    // The first item gives 10 - 1 = 9, the second 2 x 10 = 20, and the cancelled third nothing:
    // 29. The adjustment of -1 makes 28, and the payments of 30 leave 2 as change.
    EXPECT_EQ(c.Subtotal(), Currency(29));
    EXPECT_EQ(c.Total(), Currency(28));
    EXPECT_EQ(c.Troco(), Currency(2));
    const auto totals = c.TotalPorAliquota();
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals.at("FF"), Currency(19.31)); // 20 - 20/29
    EXPECT_EQ(totals.at("T01"), Currency(8.69)); // the last code takes what is left
    c.AjusteSubtotal = Currency(2);
    // With a surcharge of 2, FF takes 20 x 2 / 29 = 1.38 and T01 the remaining 0.62, so the codes
    // still add up to the total of 31.
    EXPECT_EQ(c.TotalPorAliquota().at("FF"), Currency(21.38));
    EXPECT_EQ(c.TotalPorAliquota().at("T01"), Currency(9.62));

    TTempDirectory dir("cupomvirtual");
    const std::string path = dir.Path() + "cupom.txt";
    // A file that does not exist gives an empty result, not an exception.
    EXPECT_FALSE(ReadVirtualCoupon(path));
    WriteVirtualCoupon(path, c);
    const auto back = ReadVirtualCoupon(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->COO, 42);
    EXPECT_EQ(back->Nome, "MARIA");
    EXPECT_EQ(back->Total(), c.Total());
    ASSERT_EQ(back->Itens.size(), 3u);
    EXPECT_TRUE(back->Itens[2].Cancelado);
    EXPECT_EQ(back->Itens[0].Desconto, Currency(1));
    EXPECT_EQ(back->Pagamentos[0].Indice, "02");

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(path) << "REGISTRO=ITEM\tNUMERO=1\n";
    EXPECT_THROW(ReadVirtualCoupon(path), EConvertError);
}

TEST(VirtualCoupon, PaymentMethodsAreFoundByTheBeginningOfTheirDescription) {
    TTempDirectory dir("cupomformas");
    // The literals are split after \xA9 because the next letter, b or d, is a hexadecimal digit
    // and would be taken into the escape.
    std::ofstream(dir.Path() + "estado.txt") << "FORMAPAGAMENTO=Dinheiro|F\nFORMAPAGAMENTO=Cart\xC3\xA3o D\xC3\xA9"
                                                "bito|T\nFORMAPAGAMENTO=Cart\xC3\xA3o Cr\xC3\xA9"
                                                "dito|T\n";
    TFiscalPrinterDriverSettings settings;
    settings.VirtualFolder = dir.Path();
    TFiscalPrinter ecf(settings);
    ecf.SetModelo(ecfBematech);
    EXPECT_THROW(ecf.AbreCupom(), Exception); // the port is closed
    ecf.Ativar();

    const struct {
        const char* texto;
        bool exata, ignoraCase, ignoraAcentos;
        const char* indice; // null: none
    } casos[] = {
        {"dinheiro", false, true, false, "01"},
        {" Din ", false, true, false, "01"},
        {"CART\xC3\x83O", false, true, false, "02"},
        {"cartao", false, true, false, nullptr},
        {"cartao cr", false, true, true, "03"},
        {"cart\xC3\xA3o", false, false, false, nullptr},
        {"Cart\xC3\xA3o", true, true, false, nullptr},
        {"cart\xC3\xA3o cr\xC3\xA9"
         "dito",
         true, true, false, "03"},
        {"", false, true, false, nullptr},
        {"Cheque", false, true, false, nullptr},
    };
    // Blanks around the text are ignored, and the first method in file order wins: "CARTÃO" gives
    // 02 though 03 begins alike. Accents count unless ignoraAcentos is set, and an empty text
    // finds nothing although every description begins with it.
    for (const auto& c : casos) {
        const auto* forma = ecf.AchaFPGDescricao(c.texto, c.exata, c.ignoraCase, c.ignoraAcentos);
        // A missing method is reported without ending the test, so the remaining cases still run
        // and the null pointer is not read.
        if (c.indice == nullptr)
            EXPECT_EQ(forma, nullptr) << c.texto;
        else if (forma == nullptr)
            ADD_FAILURE() << c.texto;
        else
            EXPECT_EQ(forma->Indice, c.indice) << c.texto;
    }
    EXPECT_EQ(ecf.FormasPagamento().size(), 3u);
}

} // namespace
