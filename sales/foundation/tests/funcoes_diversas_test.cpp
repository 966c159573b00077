/*
 * Pins the exact results of the date, time, plate and number-in-words helpers. The functions take
 * their input as arguments and the cases share no state, so they can run in any order. Many
 * expected texts carry odd spacing or commas on purpose: they are compared character by character,
 * and a tidier output would fail.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "sales/foundation/FuncoesDiversas.h"

#include <gtest/gtest.h>

// Adding a month keeps the day where the next month has it and otherwise takes that month's last
// day: 31 January gives 29 February in 2024 and 28 in 2023. 30 November gives 30 December, not 31,
// so the end of a month is not sticky. The time of day survives both functions.
TEST(FuncoesDiversas, MonthArithmetic) {
    struct Case {
        TDateTime in, expected;
    } cases[] = {
        {EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},  {EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 15)},  {EncodeDate(2024, 11, 30), EncodeDate(2024, 12, 30)},
        {EncodeDate(2024, 12, 31), EncodeDate(2025, 1, 31)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncrementaMes(c.in).Val, c.expected.Val) << DateToStr(c.in);
    TDateTime comHora = EncodeDateTime(2024, 2, 10, 15, 30, 0, 0);
    EXPECT_EQ(DateTimeToStr(UltimoDiaDoMes(comHora)), "29/02/2024 15:30:00");
    EXPECT_EQ(DateTimeToStr(IncrementaMes(EncodeDateTime(2024, 1, 31, 8, 0, 0, 0))), "29/02/2024 08:00:00");
}

TEST(FuncoesDiversas, TypedTimes) {
    // Missing minutes are filled on the right, so "7:5" means 7:50 and not 7:05; a missing hour
    // becomes 0.
    const std::pair<const char*, const char*> normaliza[] = {
        {"5", "5:00"},    {"7:", "7:00"}, {"7:5", "7:50"},   {":3", "0:30"},
        {"7:45", "7:45"}, {"", "0:00"},   {" 12 ", "12:00"},
    };
    for (auto [in, out] : normaliza)
        EXPECT_EQ(NormalizaHora(in), out) << in;
    // Minutes above 59 are refused, but hours may pass 24, so these values work as durations as
    // well as clock times. Blank text is not a valid time here, although NormalizaHora and
    // HoraParaMinutos read it as zero.
    EXPECT_FALSE(HoraValida("10:75"));
    EXPECT_TRUE(HoraValida("25:30"));
    EXPECT_FALSE(HoraValida(""));
    EXPECT_TRUE(HoraValida("10"));
    EXPECT_EQ(MinutosParaHora(125), "2:05");
    EXPECT_EQ(MinutosParaHora(120), "2:00");
    // The sign is written once in front and the rest comes from the magnitude: 90 is 1 hour and 30
    // minutes.
    EXPECT_EQ(MinutosParaHora(-90), "-1:30");
    EXPECT_EQ(MinutosParaHora(610), "10:10");
    // under an hour the sign stays in front
    EXPECT_EQ(MinutosParaHora(-30), "-0:30");
    EXPECT_EQ(MinutosParaHora(0), "0:00");
    EXPECT_EQ(HoraParaMinutos("2:05"), "125");
    EXPECT_EQ(HoraParaMinutos("3"), "180");
    EXPECT_EQ(HoraParaMinutos(" "), "0");
    EXPECT_THROW(HoraParaMinutos("x:10"), EConvertError);
}

TEST(FuncoesDiversas, DigitsAndPlates) {
    EXPECT_TRUE(ContemApenasDigitos(""));
    EXPECT_TRUE(ContemApenasDigitos("0123"));
    EXPECT_FALSE(ContemApenasDigitos("12a"));
    EXPECT_TRUE(ValidaPlacaVeiculo("abc1234"));
    // Characters after the first seven do not matter; those seven must be three letters, in either
    // case, and four digits.
    EXPECT_TRUE(ValidaPlacaVeiculo("ABC1234X"));
    EXPECT_FALSE(ValidaPlacaVeiculo("AB12345"));
    EXPECT_FALSE(ValidaPlacaVeiculo("ABC123"));
    EXPECT_FALSE(ValidaPlacaVeiculo("ABC1D23"));
}

TEST(FuncoesDiversas, NumbersInWords) {
    // The trailing space is part of the result. Millions end in a comma, with a space after it
    // only when more words follow. "e" joins words within a group of three digits but not the
    // groups themselves: 100100 gives "cem mil cem ".
    const std::pair<const char*, const char*> masculino[] = {
        {"1234", "um mil duzentos e trinta e quatro "},
        {"15", "quinze "},
        {"10", "dez "},
        {"100", "cem "},
        {"101", "cento e um "},
        {"199", "cento e noventa e nove "},
        {"100100", "cem mil cem "},
        {"2000000", "dois milhoes,"},
        {"1000000", "um milhao,"},
        {"1002003", "um milhao, dois mil tres "},
        {"2000100", "dois milhoes, cem "},
        {"1200000", "um milhao, duzentos mil "},
        {"1234567", "um milhao, duzentos e trinta e quatro mil quinhentos e sessenta e sete "},
        {"0", ""},
    };
    for (auto [in, out] : masculino)
        EXPECT_EQ(NumeroPorExtenso(in, true), out) << in;
    // The second argument selects the gender. It changes one and two, also at the end of a
    // compound such as 21, but not the hundreds: 200 is "duzentos " either way.
    EXPECT_EQ(NumeroPorExtenso("2", false), "duas ");
    EXPECT_EQ(NumeroPorExtenso("21", false), "vinte e uma ");
    EXPECT_EQ(NumeroPorExtenso("100", false), "cem ");
    EXPECT_EQ(NumeroPorExtenso("200", true), "duzentos ");
    EXPECT_EQ(NumeroPorExtenso("200", false), "duzentos ");
}

TEST(FuncoesDiversas, AmountsInWords) {
    TNomesMoeda reais{"real", "reais", "centavo", "centavos"};
    EXPECT_EQ(ValorPorExtenso("1,00", reais, true), "um real");
    EXPECT_EQ(ValorPorExtenso("2,01", reais, true), "dois reais e um centavo");
    EXPECT_EQ(ValorPorExtenso("1234,56", reais, true),
              "um mil duzentos e trinta e quatro reais e cinquenta e seis centavos");
    // The minus sign is not spoken, and the digits after the comma are read as a plain number, so
    // ",5" is five cents and not fifty.
    EXPECT_EQ(ValorPorExtenso("-3,5", reais, true), "tres reais e cinco centavos");
    // With empty names only the number remains, with its trailing space.
    EXPECT_EQ(ValorPorExtenso("12", TNomesMoeda{}, true), "doze ");
    // A part equal to zero is dropped together with its currency name and the joining "e", so 0,00
    // gives an empty text.
    const std::pair<const char*, const char*> valores[] = {
        {"0,50", "cinquenta centavos"},
        {"0,01", "um centavo"},
        {"0,00", ""},
        {"100,00", "cem reais"},
        {"1000000,00", "um milhao, reais"},
        {"1234567,89", "um milhao, duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e oitenta e "
                       "nove centavos"},
    };
    for (auto [in, out] : valores)
        EXPECT_EQ(ValorPorExtenso(in, reais, true), out) << in;
}
