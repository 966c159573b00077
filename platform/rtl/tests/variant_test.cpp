/*
 * Checks the variant type: which tag each constructor gives, how values convert to other types,
 * and how mixed types compare. Conversions to and from text use the same comma and day-first forms
 * as the formatting functions, and impossible ones throw EVariantTypeCastError.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

TEST(Variant, TypesAndConversions) {
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant::Null().VarType(), varNull);
    EXPECT_EQ(Variant(5).VarType(), varInteger);
    EXPECT_EQ(Variant(int64_t(5)).VarType(), varInt64);
    EXPECT_EQ(Variant(1.5).VarType(), varDouble);
    EXPECT_EQ(Variant(Currency(1)).VarType(), varCurrency);
    EXPECT_EQ(Variant(EncodeDate(2024, 1, 2)).VarType(), varDate);
    EXPECT_EQ(Variant(true).VarType(), varBoolean);
    EXPECT_EQ(Variant("x").VarType(), varString);

    EXPECT_EQ(Variant(1.5).AsString(), "1,5");
    EXPECT_EQ(Variant(EncodeDate(2024, 1, 2)).AsString(), "02/01/2024");
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_EQ(Variant().AsString(), "");
    // VarToStr turns Null into an empty string, whereas AsString on Null throws; an empty Variant
    // gives "" either way it is read above.
    EXPECT_EQ(VarToStr(Variant::Null()), "");
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    // Halves go to the even integer here, 2.5 to 2 and 3.5 to 4, whereas FormatFloat gives 3 for
    // 2.5.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_DOUBLE_EQ(Variant("1,25").AsDouble(), 1.25);
    EXPECT_EQ(Variant("1,23456").AsCurrency().Raw(), 12346);
    // The day comes first: this is 5 March.
    EXPECT_EQ(Variant("05/03/2024").AsDateTime().Val, EncodeDate(2024, 3, 5).Val);
    EXPECT_TRUE(Variant("True").AsBoolean());
    EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(Variant("abc").AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
}

// Two strings compare as text, so "001" differs from "1" and "10" sorts before "2". A number
// against a string compares by value. Null equals Null but neither 0 nor "", while an empty
// Variant equals "".
TEST(Variant, Comparisons) {
    EXPECT_EQ(Variant("001"), Variant("001"));
    EXPECT_NE(Variant("001"), Variant("1"));
    EXPECT_EQ(Variant(1), Variant("1"));
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(Currency(1.5)), Variant(1.5));
    EXPECT_EQ(Variant::Null(), Variant::Null());
    EXPECT_NE(Variant::Null(), Variant(0));
    EXPECT_NE(Variant::Null(), Variant(""));
    EXPECT_EQ(Variant(), Variant(""));
    EXPECT_LT(Variant(2), Variant(10));
    EXPECT_LT(Variant("10"), Variant("2"));
    EXPECT_LT(Variant(int64_t(1) << 40), Variant((int64_t(1) << 40) + 1));
}
