#include "platform/rtl/TDateTime.h"
#include "shared/json/KVUJSON.h"
#include "shared/json/KVUJSONUtil.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

TEST(TJSONUtilTest, KeysAreFoundAsGivenThenLowerThenUpperCase) {
    struct Case {
        const char* json;
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {R"({"codigo": 1})", "Codigo", 1},
        {R"({"CODIGO": 2})", "Codigo", 2},
        {R"({"Codigo": 3})", "Codigo", 3},
        {R"({"Codigo": 4})", "codigo", -1},   // a mixed-case member only under its own spelling
        {R"({"Codigo": "5"})", "Codigo", -1}, // a string is no number
        {R"({"Codigo": "5", "codigo": 6})", "Codigo", 6},
        {R"({"Codigo": 7, "codigo": 8})", "Codigo", 7},
    };
    for (const Case& c : cases) {
        const TJSONValue obj = TJSONValue::parse(c.json);
        EXPECT_EQ(TJSONUtil::GetInt(&obj, c.key, -1), c.expected) << c.json << " " << c.key;
    }
    EXPECT_EQ(TJSONUtil::GetInt(nullptr, "Codigo", -1), -1);
    // Numbers that do not fit the type asked give the default.
    const TJSONValue grandes =
        TJSONValue::parse(R"({"i": 3000000000, "f": 1e300, "c": 2.9, "u": 18446744073709551615})");
    EXPECT_EQ(TJSONUtil::GetInt(&grandes, "i", -1), -1);
    EXPECT_EQ(TJSONUtil::GetInt64(&grandes, "i", -1), 3000000000LL);
    EXPECT_EQ(TJSONUtil::GetInt(&grandes, "f", -1), -1);
    EXPECT_EQ(TJSONUtil::GetInt(&grandes, "c", -1), 2);
    EXPECT_EQ(TJSONUtil::GetInt64(&grandes, "u", -1), -1);
    EXPECT_EQ(TJSONUtil::GetCurr(&grandes, "f", Currency(1)), Currency(1));
    const TJSONValue array = TJSONValue::parse("[1]");
    EXPECT_EQ(TJSONUtil::GetInt(&array, "Codigo", -1), -1);
}

TEST(TJSONUtilTest, TypedReadsFallBackToTheDefaultOnAnotherType) {
    const TJSONValue obj = TJSONValue::parse(R"({"s": "x", "n": 12.345678, "i": 9000000000, "b": true,
        "o": {"a": 1}, "d": "25/12/2023 13:45:10", "dbad": "32/13/2023", "dblank": "  ", "arr": ["a", 1, "b\tc"]})");
    EXPECT_EQ(TJSONUtil::GetStr(&obj, "n", "def"), "def");
    EXPECT_EQ(TJSONUtil::GetStr(&obj, "s", "def"), "x");
    EXPECT_EQ(TJSONUtil::GetCurr(&obj, "n", Currency(0)), Currency::FromRaw(123457));
    EXPECT_EQ(TJSONUtil::GetCurr(&obj, "s", Currency(3)), Currency(3));
    EXPECT_EQ(TJSONUtil::GetInt64(&obj, "i", 0), 9000000000LL);
    EXPECT_DOUBLE_EQ(TJSONUtil::GetDoub(&obj, "n", 0), 12.345678);
    EXPECT_TRUE(TJSONUtil::GetBool(&obj, "s", true));
    EXPECT_EQ(TJSONUtil::GetObj(&obj, "s"), nullptr);
    ASSERT_NE(TJSONUtil::GetObj(&obj, "o"), nullptr);
    EXPECT_EQ(TJSONUtil::GetInt(TJSONUtil::GetObj(&obj, "o"), "a", 0), 1);
    EXPECT_NE(TJSONUtil::GetValue(&obj, "s"), nullptr);
    EXPECT_EQ(TJSONUtil::GetValue(&obj, "zz"), nullptr);

    EXPECT_DOUBLE_EQ(TJSONUtil::GetDateTime(&obj, "d", TDateTime(7)).Val,
                     EncodeDateTime(2023, 12, 25, 13, 45, 10, 0).Val);
    EXPECT_DOUBLE_EQ(TJSONUtil::GetDateTime(&obj, "dbad", TDateTime(7)).Val, 7);
    EXPECT_DOUBLE_EQ(TJSONUtil::GetDateTime(&obj, "dblank", TDateTime(7)).Val, 7);
    EXPECT_DOUBLE_EQ(TJSONUtil::GetDateTime(&obj, "n", TDateTime(7)).Val, 7);

    auto lista = TJSONUtil::GetStrList(&obj, "arr");
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ((*lista)[1], "bc");
    EXPECT_EQ(TJSONUtil::GetStrList(&obj, "s"), nullptr);
}

TEST(TJSONUtilTest, TrueUnderAnySpellingWinsOverFalse) {
    const TJSONValue obj = TJSONValue::parse(R"({"ativo": false, "ATIVO": true})");
    EXPECT_TRUE(TJSONUtil::GetBool(&obj, "ativo", false));
    const TJSONValue soFalso = TJSONValue::parse(R"({"ATIVO": false})");
    EXPECT_FALSE(TJSONUtil::GetBool(&soFalso, "ativo", true));
    const TJSONValue texto = TJSONValue::parse(R"({"ativo": "true"})");
    EXPECT_TRUE(TJSONUtil::GetBool(&texto, "ativo", true));
    EXPECT_FALSE(TJSONUtil::GetBool(&texto, "ativo", false));
}

TEST(TJSONUtilTest, TextsKeepOnlyTheValidCharacters) {
    EXPECT_EQ(TJSONUtil::SetStr("a\tñb").get<std::string>(), "añb");
    EXPECT_EQ(TJSONUtil::LimpaString("Ação: R$ 10,00 ª º § ¹²³ £¢¬ ´¨ ~^`"), "Ação: R$ 10,00 ª º § ¹²³ £¢¬ ´¨ ~^`");
    // A character outside the 8-bit code page arrives as '?', which is kept; the euro sign is
    // in the code page but not in the list.
    EXPECT_EQ(TJSONUtil::LimpaString("x€y☃z\r\n"), "xy?z");
    const TJSONValue obj = TJSONValue::parse(R"({"s": "a\u0007b"})");
    EXPECT_EQ(TJSONUtil::GetStr(&obj, "s"), "ab");
}

TEST(TJSONUtilTest, LineBreakTreatmentRoundTrips) {
    const TJSONValue escrito = TJSONUtil::SetStr("a\r\nb", true);
    EXPECT_EQ(escrito.get<std::string>(), "a\\nb");
    EXPECT_EQ(TJSONUtil::SetStr("a\r\nb", false).get<std::string>(), "ab");
    TJSONValue obj = TJSONValue::object();
    obj["t"] = escrito;
    EXPECT_EQ(TJSONUtil::GetStr(&obj, "t", "", true), "a\r\nb");
    EXPECT_EQ(TJSONUtil::GetStr(&obj, "t", "", false), "a\\nb");
}

TEST(TJSONUtilTest, WritesNumbersDatesAndLists) {
    EXPECT_EQ(TJSONUtil::SetCurr(Currency(100)).dump(), "100");
    EXPECT_EQ(TJSONUtil::SetCurr(Currency::FromRaw(333300)).dump(), "33.33");
    EXPECT_EQ(TJSONUtil::SetCurr(Currency::FromRaw(-12345)).dump(), "-1.2345");
    EXPECT_EQ(TJSONUtil::SetCurr(Currency::FromRaw(1)).dump(), "0.0001");
    EXPECT_EQ(TJSONUtil::SetDateTime(TDateTime(0), FormatoDataHoraJSON, true).get<std::string>(),
              "0000-00-00 00:00:00");
    EXPECT_EQ(TJSONUtil::SetDateTime(TDateTime(0), FormatoDataHoraJSON, false).get<std::string>(),
              "30/12/1899 00:00:00");
    EXPECT_EQ(TJSONUtil::SetDateTime(EncodeDateTime(2024, 2, 29, 7, 5, 9, 0), "yyyy-mm-dd hh:nn:ss").get<std::string>(),
              "2024-02-29 07:05:09");
    EXPECT_EQ(TJSONUtil::SetStrList(nullptr).dump(), "[]");
    TStringList l;
    l.Add("x");
    l.Add("y\tz");
    EXPECT_EQ(TJSONUtil::SetStrList(&l).dump(), R"(["x","yz"])");
}

TEST(TJSONUtilTest, Vazio) {
    const TJSONValue nulo;
    const TJSONValue textoVazio = "";
    const TJSONValue objetoVazio = TJSONValue::object();
    const TJSONValue texto = "a";
    EXPECT_TRUE(TJSONUtil::Vazio(nullptr));
    EXPECT_TRUE(TJSONUtil::Vazio(&nulo));
    EXPECT_TRUE(TJSONUtil::Vazio(&textoVazio));
    EXPECT_FALSE(TJSONUtil::Vazio(&objetoVazio));
    EXPECT_FALSE(TJSONUtil::Vazio(&texto));
}

class Publicado : public IPropriedadesPublicadas {
public:
    std::vector<TPropriedadePublicada> GetPropriedadesPublicadas() const override {
        return {{"Inteiro", Variant(7)},
                {"Grande", Variant(static_cast<long long>(9000000000LL))},
                {"Valor", Variant(Currency::FromRaw(15000))},
                {"Fator", Variant(0.123456)},
                {"Data", Variant(TDateTime(45000.5))},
                {"Ativo", Variant(true)},
                {"Texto", Variant(std::string("a\tb"))}};
    }
};

TEST(TJSONUtilTest, ToJSONObjectWritesEachPublishedPropertyByItsKind) {
    EXPECT_EQ(TJSONUtil::ToJSONObject(Publicado()).dump(),
              R"({"Inteiro":7,"Grande":"9000000000","Valor":1.5,"Fator":0.1235,"Data":45000.5,"Ativo":true,)"
              R"("Texto":"ab"})");
}

} // namespace
} // namespace korvel::test
