/*
 * Checks products with their units and packages: codes that read back empty when invalid,
 * formatting, package lists without repeats, validation and JSON. A product holds one base unit
 * plus a list of packages, and each package pairs a unit with a conversion factor. The JSON test
 * then combines these rules, since it writes a product with an invalid barcode, units and a
 * package, and reads it back.
 */
#include "shared/domain/KVUProdutoServico.h"
#include "shared/json/KVUJSON.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

TEST(TProdutoServicoTest, NcmAndBarcodeAreGivenOnlyWhenValid) {
    // The constructor takes a Variant, so a number works as a key too and is turned into text.
    TProdutoServico p(Variant("001000100"));
    EXPECT_EQ(p.Chave, "001000100");
    EXPECT_EQ(TProdutoServico(Variant(15)).Chave, "15");
    struct Ncm {
        const char* dado;
        const char* lido;
    };
    // Eight digits or two are accepted, seven and ten are not. An invalid code reads as empty and
    // does not bring back the valid one from the row before.
    for (const Ncm& c : {Ncm{"39241000", "39241000"}, Ncm{"39", "39"}, Ncm{"3924100", ""}, Ncm{"3924100000", ""}}) {
        p.SetCodNcm(c.dado);
        EXPECT_EQ(p.CodNcm(), c.lido) << c.dado;
    }
    struct Ean {
        const char* dado;
        bool valido;
    };
    // The check digit follows the GS1 scheme. For 7891000315507 the first twelve digits, weighted
    // 1 and 3 in turn, add up to 73, and 7 more reaches 80, so 8 as last digit fails. The code
    // starting with 2 has a correct check digit (2 + 3 = 5, and 5 more makes 10), so it is its
    // range that gets it refused.
    const Ean eans[] = {
        {"7891000315507", true},
        {"7891000315508", false}, // wrong check digit
        {"", false},
        {"   ", false},
        {"96385074", true},
        {"036000291452", true}, // GTIN-8 and GTIN-12
        {"17891000315504", true},
        {"2000000000015", false}, // restricted circulation
        {"78910003155A7", false},
    };
    for (const Ean& c : eans) {
        p.SetCodEan(c.dado);
        EXPECT_EQ(p.CodEan(), c.valido ? std::string(c.dado) : std::string()) << c.dado;
        p.SetCodEanTrib(c.dado);
        // The taxable barcode follows the same rule, so both getters must agree for valid and
        // invalid input alike.
        EXPECT_EQ(p.CodEanTrib(), p.CodEan());
    }
}

// The last two digits go after a dot, and codes of three digits first get a leading zero: 101
// becomes 0101 and then 01.01. Codes of two digits or fewer come back unchanged.
TEST(TProdutoServicoTest, FormattedServiceCode) {
    TProdutoServico p;
    struct Case {
        const char* codigo;
        const char* formatado;
    };
    for (const Case& c :
         {Case{"07", "07"}, Case{"", ""}, Case{"1401", "14.01"}, Case{"101", "01.01"}, Case{"123456", "1234.56"}}) {
        p.CodSrv = c.codigo;
        EXPECT_EQ(p.GetCodSrvFormatado(), c.formatado) << c.codigo;
    }
}

TEST(TProdutoServicoTest, AddEmbalagemSkipsTheOwnUnitAndRepeats) {
    TProdutoServico p;
    // The base unit has to be set before packages are added, because a package in that unit is
    // skipped.
    p.Medida = std::make_shared<TMedida>("UN");
    auto caixa = std::make_shared<TMedida>("CX");
    // Of the five calls, two add something. The repeat of CX with 12, the product's own unit and
    // the null unit are dropped, while CX with 2.5 counts as a new package because the factor is
    // part of the key.
    p.addEmbalagem(caixa, 12);
    p.addEmbalagem(caixa, 12);
    p.addEmbalagem(p.Medida, 1);
    p.addEmbalagem(nullptr, 3);
    p.addEmbalagem(caixa, 2.5);
    ASSERT_EQ(p.EmbalagemList().Count(), 2);
    EXPECT_EQ(p.EmbalagemList()[0]->Chave, "CX12");
    // The factor is written into the key with a decimal comma, so code that compares or builds
    // such keys must use the same form.
    EXPECT_EQ(p.EmbalagemList()[1]->Chave, "CX2,5");
    EXPECT_EQ(p.EmbalagemList()[1]->Medida, caixa);
}

// The two classes report success differently: a valid unit gives a null list, a valid package
// gives a list with no entries. Code that handles both has to accept either form.
TEST(TMedidaTest, ValidationOfUnitsAndPackages) {
    TMedida m("UN");
    EXPECT_EQ(m.UniMed, "UN");
    m.Desmed = "UN";
    auto erros = m.Validar();
    ASSERT_NE(erros, nullptr);
    ASSERT_EQ(erros->Count(), 1);
    EXPECT_EQ(erros->Items(0)->Mensagem, "A descrição da Unidade de Medida deve ser diferente da sigla.");
    EXPECT_EQ(erros->Items(0)->Identificacao, "(Sigla) Unidade de medida: UN/Descrição: UN");
    m.Desmed = "Unidade";
    EXPECT_EQ(m.Validar(), nullptr);

    TEmbalagem e("CX12");
    e.Medida = std::make_shared<TMedida>("CX");
    // Zero and negative factors are both refused. The error names the package by its unit, CX, and
    // not by its key CX12.
    for (double fator : {0.0, -1.0}) {
        e.FatconEmb = fator;
        auto lista = e.Validar();
        ASSERT_EQ(lista->Count(), 1);
        EXPECT_EQ(lista->Items(0)->Mensagem, "Fator de Conversão deve ser maior que zero.");
        EXPECT_EQ(lista->Items(0)->Identificacao, "Embalagem CX");
    }
    e.FatconEmb = 2.5;
    auto vazia = e.Validar();
    ASSERT_NE(vazia, nullptr);
    EXPECT_EQ(vazia->Count(), 0);
}

TEST(TProdutoServicoTest, JsonRoundTripWithUnitsAndPackages) {
    TProdutoServico p(Variant("001000100"));
    p.Codmat = "000100";
    p.SetCodEan("7891000315508"); // invalid: written empty
    p.CodFps = TEnumTipoItem::tiServicos;
    p.TipoTributacao = TEnumRegraTipoTributacao::TEnumRegraTipoTributacao_Substituido;
    p.OrigemProduto = TEnumOrigemProduto::TEnumOrigemProduto_2_EstMercInt;
    p.FatCon = 1.23456;
    p.Medida = std::make_shared<TMedida>("UN");
    p.SetMedidaVenda(std::make_unique<TMedida>("CX"));
    p.addEmbalagem(std::make_shared<TMedida>("PC"), 6);
    // Filled on purpose to show below that this field stays out of the JSON.
    p.NumeroFCIUltimaCompra = "not written";

    TJSONValue j = TProdutoServicoHelper::toJSON(&p);
    EXPECT_EQ(j["CodEan"], "");
    // Item type and tax type are written as text codes and the origin as a number, so a reader
    // must expect different JSON types. The factor 1.23456 is rounded to four decimals.
    EXPECT_EQ(j["CodFps"], "09");
    EXPECT_EQ(j["TipoTributacao"], "3");
    EXPECT_EQ(j["OrigemProduto"], 2);
    EXPECT_EQ(j["FatCon"], 1.2346);
    EXPECT_FALSE(j.contains("MedidaCompra"));
    EXPECT_EQ(j["Embalagem"].dump(), R"([{"FatconEmb":6,"Medida":{"UniMed":"PC","Desmed":"","Medati":false}}])");
    EXPECT_FALSE(j.contains("NumeroFCIUltimaCompra"));

    auto lido = TProdutoServicoHelper::fromJSON(&j);
    // The key does not survive the round trip, so the caller has to supply it again if it is
    // needed.
    EXPECT_EQ(lido->Chave, "");
    EXPECT_EQ(lido->CodFps, TEnumTipoItem::tiServicos);
    ASSERT_TRUE(lido->Medida);
    EXPECT_EQ(lido->Medida->UniMed, "UN");
    ASSERT_EQ(lido->EmbalagemList().Count(), 1);
    // Comparing the JSON of both objects covers the written fields at once, including the nested
    // unit and package.
    EXPECT_EQ(TProdutoServicoHelper::toJSON(lido.get()), j);

    // A missing CodFps reads as the code 99.
    const TJSONValue semCodFps = TJSONValue::parse(R"({"Chave": "001X"})");
    EXPECT_EQ(TProdutoServicoHelper::fromJSON(&semCodFps)->CodFps, TEnumTipoItem::tiOutras);

    TJSONValue lista = TJSONValue::object();
    // The null in the middle must be skipped, which leaves two products from three entries.
    lista["Produtos"] = TJSONValue::array({j, nullptr, j});
    auto produtos = TProdutoServicoHelper::ListaFromJSON(&lista, "Produtos");
    ASSERT_NE(produtos, nullptr);
    EXPECT_EQ(produtos->Count(), 2);
    // The key name is case sensitive, and a missing list is reported as null instead of an empty
    // list.
    EXPECT_EQ(TProdutoServicoHelper::ListaFromJSON(&lista, "produtos"), nullptr);
}

} // namespace
} // namespace korvel::test
