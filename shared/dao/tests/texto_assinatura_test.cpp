/*
 * Fixes the exact text forms that go into a signature, where one different character would give
 * another signature.
 */
#include "platform/rtl/TDateTime.h"
#include "shared/dao/KVUTextoAssinatura.h"

#include <gtest/gtest.h>

namespace {

TEST(TextoAssinatura, TextTrimsControlsAndUpperCasesOnlyAToZ) {
    // Control characters are trimmed like spaces, while inner spaces stay. The second input is
    // split in two literals because the a of "ação" would otherwise be read as part of the \x01
    // escape.
    const struct {
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {"  ab\t", "AB"},
        {"\r\n\x01"
         "ação São\x1f ",
         "AçãO SãO"},
        {"ÁÉÍ ü", "ÁÉÍ ü"},
        {"a  b", "A  B"},
        {"", ""},
        {" \t ", ""},
        {"x-1/z", "X-1/Z"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoParaAssinatura(c.entrada), c.esperado) << c.entrada;
}

TEST(TextoAssinatura, DatesNumbersAndIntegers) {
    EXPECT_EQ(DataHoraParaAssinatura(EncodeDateTime(2024, 3, 9, 18, 5, 7, 900)), "09/03/2024 18:05:07");
    EXPECT_EQ(DataHoraParaAssinatura(EncodeDate(1999, 12, 31)), "31/12/1999 00:00:00");
    EXPECT_EQ(DataHoraParaAssinatura(TDateTime()), "");

    // Values are scaled by 10000 and a remaining fraction follows a comma: 12.5 gives 125000 and
    // 0.00005 gives 0,5.
    const struct {
        double valor;
        const char* esperado;
    } valores[] = {
        {12.5, "125000"}, {0, "0"},
        {-0.0, "0"},      {-3.25, "-32500"},
        {0.1, "1000"},    {17, "170000"},
        {0.00005, "0,5"}, {1234567.891, "12345678910"},
        {0.3333, "3333"}, {2.0000125, "20000,125"},
    };
    for (const auto& v : valores)
        EXPECT_EQ(ValorParaAssinatura(v.valor), v.esperado) << v.valor;

    EXPECT_EQ(InteiroParaAssinatura(-42), "-42");
    // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would show.
    EXPECT_EQ(InteiroParaAssinatura(9007199254740993LL), "9007199254740993");
    // The zero date adds nothing between the user and the machine name.
    EXPECT_EQ(TextoAcessoAssinatura(5, " joão ", TDateTime(), "pc", 220, "7.00", "dllfiscora", 88),
              "5JOãOPC2207.00DLLFISCORA88");
}

} // namespace
