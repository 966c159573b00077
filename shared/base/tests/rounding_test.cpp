#include "shared/base/KVUFuncoes.h"

#include <gtest/gtest.h>

namespace {

struct RoundCase {
    double value;
    int places;
    double expected;
};

} // namespace

TEST(ArredondaValor, HalfUpThroughTheAddend) {
    const RoundCase cases[] = {
        {1.005, 2, 1.01},     {2.345, 2, 2.35},
        {-2.345, 2, -2.34},   {0.125, 2, 0.13},
        {1.115, 2, 1.12},     {10.0, 2, 10.0},
        {0.0, 2, 0.0},        {2.5, 0, 3.0},
        {3.5, 0, 4.0},        {-2.5, 0, -2.0},
        {1.23456, 4, 1.2346}, {1.0005, 3, 1.001},
        {0.333333, 3, 0.333}, {123456.785, 2, 123456.79},
        {-0.005, 2, 0.0},     {99.995, 2, 100.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ArredondaValor(c.value, c.places), c.expected) << c.value << " @" << c.places;
}

TEST(ArredondaValor, ExactHalvesWithoutAddendEffectGoToEven) {
    // at places = 0 the addend is far below the half: 0.5 + 1e-11 still rounds up,
    // while a fraction just under a half stays down
    EXPECT_DOUBLE_EQ(ArredondaValor(0.49999999998, 0), 0.0);
    EXPECT_DOUBLE_EQ(ArredondaValor(0.5, 0), 1.0);
    EXPECT_DOUBLE_EQ(ArredondaValor(-0.5, 0), 0.0);
}

TEST(TruncaValor, CutsTowardZero) {
    const RoundCase cases[] = {
        {2.999, 2, 2.99}, {-2.999, 2, -2.99}, {1.005, 2, 1.0},        {5.0, 2, 5.0},
        {7.89, 0, 7.0},   {-7.89, 0, -7.0},   {0.1234567, 4, 0.1234},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TruncaValor(c.value, c.places), c.expected) << c.value << " @" << c.places;
}

TEST(ArredondaValor, CurrencyOverloads) {
    EXPECT_EQ(ArredondaValor(Currency(2.345), 2), Currency(2.35));
    EXPECT_EQ(ArredondaValor(Currency(-2.345), 2), Currency(-2.34));
    EXPECT_EQ(ArredondaValor(Currency(1.005), 2), Currency(1.01));
    // the half of an amount of millions, which a double no longer holds exactly
    EXPECT_EQ(ArredondaValor(Currency::FromRaw(10000000650), 2), Currency::FromRaw(10000000700));
    EXPECT_EQ(TruncaValor(Currency(2.9999), 2), Currency(2.99));
    // Exact on the stored decimals: amounts on a cent boundary stay on it, whatever their double looks like.
    for (const int64_t centavos : {29, 57, 58, 115, 1013, 100000001})
        EXPECT_EQ(TruncaValor(Currency::FromRaw(centavos * 100), 2), Currency::FromRaw(centavos * 100)) << centavos;
    EXPECT_EQ(TruncaValor(Currency::FromRaw(2899), 2), Currency::FromRaw(2800));
    EXPECT_EQ(TruncaValor(Currency::FromRaw(-2899), 2), Currency::FromRaw(-2800));
    EXPECT_EQ(TruncaValor(Currency::FromRaw(12345), 4), Currency::FromRaw(12345));
    EXPECT_EQ(TruncaValor(Currency::FromRaw(12345), 0), Currency(1));
}
