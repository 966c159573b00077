/*
 * Checks, without a database, the default values and keyed lists behind delivery types and stock
 * validation. Both lists take ownership of an entry together with a key and later return a pointer
 * to the stored entry, or null when the key is absent.
 */
#include "sales/foundation/KVUTipoEntrega.h"
#include "sales/foundation/KVUValidacaoEstoque.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TipoEntrega, NovoTipoEFilialDeEntrega) {
    TTipoEntrega tipo("5");
    EXPECT_EQ(tipo.Chave, "5");
    EXPECT_EQ(tipo.Prazo, -1);
    EXPECT_EQ(tipo.PrazoTexto, "");
    EXPECT_EQ(tipo.EntregaFilial, 0);
    EXPECT_FALSE(tipo.Ativo);

    // Only 0, 1 and 2 are valid rules; anything else falls back to 0. The value 257 guards against
    // narrowing to one byte, where it would turn into 1.
    const std::pair<int, int> casos[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {256 + 1, 0}};
    for (auto [valor, esperado] : casos)
        EXPECT_EQ(TTipoEntrega::EntregaFilialDeInteiro(valor), esperado) << valor;
}

TEST(TipoEntrega, LocalizaPelaChaveDaInclusao) {
    TTipoEntregaList lista;
    auto tipo = std::make_unique<TTipoEntrega>("1");
    tipo->Descricao = "Entrega Direta";
    // The key is passed separately because tipo is empty once it has been moved into the list.
    lista.Adiciona(std::move(tipo), "1");
    lista.Adiciona(std::make_unique<TTipoEntrega>("0"), "0");

    ASSERT_NE(lista.Localiza("1"), nullptr);
    EXPECT_EQ(lista.Localiza("1")->Descricao, "Entrega Direta");
    EXPECT_EQ(lista.Localiza("0")->Chave, "0");
    EXPECT_EQ(lista.Localiza("9"), nullptr);
    EXPECT_EQ(lista.Localiza(""), nullptr);
}

TEST(ValidacaoEstoque, LinhasPelaChaveERetorno) {
    // The blanks are part of the key, which is compared as a whole: the last lookup below differs
    // only in its closing characters and finds nothing.
    const std::string chave = "00100123    1    2002   10"; // 26 characters
    TValidacaoEstoqueList lista;
    auto linha = std::make_unique<TValidacaoEstoque>(chave);
    EXPECT_EQ(linha->Quantidade, 0);
    EXPECT_EQ(linha->Saldo, 0);
    linha->Quantidade = 3;
    lista.Adiciona(std::move(linha), chave);

    ASSERT_NE(lista.Localiza(chave), nullptr);
    // Localiza returns the stored line itself, not a copy, so adding 2 to the 3 already there is
    // visible in the next lookup. This is how quantities can be summed per key.
    lista.Localiza(chave)->Quantidade += 2;
    EXPECT_DOUBLE_EQ(lista.Localiza(chave)->Quantidade, 5);
    EXPECT_EQ(lista.Localiza("00100123    1    2002    9"), nullptr);

    TValidacaoEstoqueRetorno retorno;
    // A fresh result counts as valid, so a check has to set Valido to false itself when it
    // refuses.
    EXPECT_TRUE(retorno.Valido);
    EXPECT_EQ(retorno.Mensagem, "");
}
