/*
 * Checks two helpers: current values kept outside any object, set by one call and read by later
 * ones, and a text list of a record's fields.
 */
#include "platform/data/TDataSet.h"
#include "sales/foundation/ListaValoresCampos.h"
#include "sales/foundation/ValoresAtuais.h"

#include <gtest/gtest.h>

namespace {

TEST(ValoresAtuais, ProductAndPartnerAreHandedOnAndInvoiceStaysEmpty) {
    // Holds only while nothing earlier in the same process has set a product.
    EXPECT_EQ(ObtemProdutoAtual(), "");
    DefineProdutoAtual("REF-001");
    DefineParceiroAtual("001", "12345");
    EXPECT_EQ(ObtemProdutoAtual(), "REF-001");
    EXPECT_EQ(ObtemFilialParceiroAtual(), "001");
    EXPECT_EQ(ObtemCodigoParceiroAtual(), "12345");
    EXPECT_EQ(ObtemFilialNotaAtual() + ObtemSerieNotaAtual() + ObtemECFNotaAtual() + ObtemNumeroNotaAtual(), "");
}

TEST(ListaValoresCampos, OneLinePerFieldOfTheCurrentRecord) {
    TDataSet ds;
    ds.AddField("CODCLI", ftInteger);
    ds.AddField("NOMCLI", ftString, 20);
    ds.AddField("OBS", ftString, 20);
    ds.Open();
    ds.Append();
    ds.FieldByName("CODCLI").SetAsInteger(7);
    ds.FieldByName("NOMCLI").SetAsString("Ana");
    ds.Post();
    ds.FieldByName("CODCLI").SetReadOnly(true);
    auto lista = ListaValoresCampos(ds);
    // Each line is name;value;flag; with T for a read-only field; OBS was never filled, so its
    // value is empty.
    EXPECT_EQ(lista->Items(), (std::vector<std::string>{"CODCLI;7;T;", "NOMCLI;Ana;F;", "OBS;;F;"}));
}

} // namespace
