/*
 * Checks the bank account record: its initial values, the normalisation of the bank number and the
 * calculated account digit. Each test builds its own accounts in memory, so the tests share no
 * state and can run in any order.
 */
#include "fiscal/edocs/components/KVUContaBancaria.h"

#include <gtest/gtest.h>

TEST(TContaBancaria, Defaults) {
    TContaBancaria conta("001-1234");
    EXPECT_EQ(conta.Chave, "001-1234");
    EXPECT_EQ(conta.Titular(), nullptr);
    EXPECT_EQ(conta.CodigoBanco(), "");
    EXPECT_EQ(conta.CodigoGeracao, "3");
    EXPECT_EQ(conta.CodigoCarteira, 0);
    EXPECT_EQ(conta.CaracteristicaCarteira, TEnumCaracteristicaCarteira::TEnumCaracteristicaCarteira_Simples);
    EXPECT_EQ(conta.TipoDocumento, TEnumTipoDocumentoTituloBancario::TEnumTipoDocumentoTituloBancario_Escritural);
    EXPECT_EQ(conta.TipoCarteira, TEnumTipoCarteiraTituloBancario::TEnumTipoCarteiraTituloBancario_Registrada);
    EXPECT_EQ(conta.ResponEmissao, TEnumResponEmissaoTituloBancario::TEnumResponEmissaoTituloBancario_CliEmite);
    EXPECT_EQ(conta.LayoutBoleto, TEnumLayoutBoleto::TEnumLayoutBoleto_Padrao);
    EXPECT_EQ(conta.LayoutRemessa, TEnumLayoutRemessa::TEnumLayoutRemessa_400);
    EXPECT_EQ(conta.DistribuicaoBoleto, TEnumDistribuicaoBoleto::TEnumDistribuicaoBoleto_NaoInformado);

    // The account takes ownership of the holder, which was null until now. The code "001123" is
    // expected back as "123", without its leading zeros.
    conta.SetTitular(std::make_unique<TParceiro>("001123"));
    EXPECT_EQ(conta.Titular()->CodCli, "123");
}

TEST(TContaBancaria, BankNumberIsPaddedToThreeDigits) {
    TContaBancaria conta;
    conta.SetCodigoBanco(" 1 ");
    EXPECT_EQ(conta.CodigoBanco(), "001");
    // Padding sets a minimum length, not a maximum: four digits are kept, not cut to three.
    conta.SetCodigoBanco("1234");
    EXPECT_EQ(conta.CodigoBanco(), "1234");
    conta.SetCodigoBanco("341");
    EXPECT_EQ(conta.CodigoBanco(), "341");
}

TEST(TContaBancaria, AnXDigitCountsAsZero) {
    const struct {
        const char* Digito;
        const char* Calculado;
    } casos[] = {{"X", "0"}, {" X ", "0"}, {"x", "x"}, {"7", "7"}, {"", ""}};
    for (const auto& c : casos) {
        TContaBancaria conta;
        conta.DigitoContaCorrente = c.Digito;
        EXPECT_EQ(conta.DigitoContaCorrenteCalc(), c.Calculado) << '"' << c.Digito << '"';
        // The calculation must leave the stored digit as entered, so " X " keeps its blanks.
        EXPECT_EQ(conta.DigitoContaCorrente, c.Digito);
    }
}
