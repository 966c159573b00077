/*
 * Checks the conversions between PostgreSQL's text values and the program's types: currency,
 * dates, numbers, booleans and bytes. The first tests call the pgtext functions directly, in one
 * or both directions. The later ones go through the classes that use such texts: TDbParam, which
 * must keep its text in step with the last setter called, and TDbField, which reads a column
 * through a cursor over rows held in memory.
 */
#include "platform/db/PgValues.h"

#include "platform/db/TDbField.h"
#include "platform/db/TDbParam.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PgValues, CurrencyReadsExactlyAndRoundsAtTheFourthDecimal) {
    // The raw value is the amount times 10000. Ties round away from zero: 0.00005 is half a unit
    // and gives 1, -0.00005 gives -1, whereas 1.23449999 is 12344.9999 units and gives 12345.
    const struct {
        const char* text;
        int64_t raw;
    } cases[] = {
        {"0", 0},
        {"12.5", 125000},
        {"-12.5", -125000},
        {"0.00005", 1},
        {"0.00004", 0},
        {"-0.00005", -1},
        {"1.23449999", 12345},
        {"922337203685477.5807", INT64_MAX},
        {"3000000000", 30000000000000LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pgtext::ToCurrency(c.text).Raw(), c.raw) << c.text;
    // One unit above the largest raw value, INT64_MAX, must raise an overflow instead of wrapping
    // round; malformed text raises a different exception.
    EXPECT_THROW(pgtext::ToCurrency("922337203685477.5808"), EOverflow);
    EXPECT_THROW(pgtext::ToCurrency("12,5"), EConvertError);
    EXPECT_EQ(pgtext::FromCurrency(Currency::FromRaw(-125001)), "-12.5001");
    EXPECT_EQ(pgtext::FromCurrency(Currency::FromRaw(5)), "0.0005");
}

TEST(PgValues, DatesAndTimesRoundTrip) {
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 45, 10, 123);
    EXPECT_EQ(pgtext::FromDateTime(dt), "2024-02-29 13:45:10.123");
    EXPECT_EQ(pgtext::FromDate(dt), "2024-02-29");
    EXPECT_EQ(pgtext::FromDateTime(EncodeDateTime(1, 1, 2, 3, 4, 5, 6)), "0001-01-02 03:04:05.006");
    EXPECT_DOUBLE_EQ(pgtext::ToDateTime("2024-02-29 13:45:10.123").Val, dt.Val);
    // The zone offset is accepted but not applied: the clock time stays 13:45:10.123.
    EXPECT_DOUBLE_EQ(pgtext::ToDateTime("2024-02-29 13:45:10.123-03").Val, dt.Val);
    EXPECT_DOUBLE_EQ(pgtext::ToDateTime("2024-02-29").Val, EncodeDate(2024, 2, 29).Val);
    EXPECT_DOUBLE_EQ(pgtext::ToDateTime("1899-12-30").Val, 0);
    // A time without a date is a fraction of the day: 6 of 24 hours is 0.25.
    EXPECT_DOUBLE_EQ(pgtext::ToDateTime("06:00:00").Val, 0.25);
    // before the zero date the time of day still counts forward
    EXPECT_DOUBLE_EQ(pgtext::ToDateTime("1899-12-29 06:00:00").Val, -1.25);
    EXPECT_THROW(pgtext::ToDateTime("2023-02-29"), EConvertError);
    EXPECT_THROW(pgtext::ToDateTime("infinity"), EConvertError);
}

TEST(PgValues, NumbersAndBytes) {
    EXPECT_EQ(pgtext::ToInt64("3000000000"), 3000000000LL);
    EXPECT_EQ(pgtext::ToInt32("12.5"), 12); // half to even
    EXPECT_EQ(pgtext::ToInt32("13.5"), 14);
    EXPECT_THROW(pgtext::ToInt32("3000000000"), EConvertError);
    EXPECT_THROW(pgtext::ToInt64("12abc"), EConvertError);
    EXPECT_EQ(pgtext::FromDouble(0.1), "0.1");
    EXPECT_DOUBLE_EQ(pgtext::ToDouble(pgtext::FromDouble(1.0 / 3)), 1.0 / 3);
    // The expected string needs its explicit length of 3 because it starts with a zero byte, and
    // the literal is split so that "A" is not read as another digit of \xff.
    EXPECT_EQ(pgtext::ByteaToBytes("\\x00ff41"), std::string("\0\xff"
                                                             "A",
                                                             3));
    EXPECT_TRUE(pgtext::ToBoolean("t"));
    EXPECT_FALSE(pgtext::ToBoolean("F"));
}

TEST(PgValues, DoublesWriteTheShortestFormThatReadsBack) {
    // Amounts of up to four decimals take a short way; every value must still read as fmt's shortest form.
    const double cases[] = {
        0.0,  -0.0, 0.25, -0.25, 1.0,  100000.0,  0.0001,  -0.0001,        0.00005,          1.1,   2.675, 1234.5678,
        1e10, 1e11, 1e15, 1e16,  1e-5, 0.1 + 0.2, 1.0 / 3, 123456789.0123, 99999999999.9999, -42.5, 1e300, 5e-324};
    for (const double v : cases)
        EXPECT_EQ(pgtext::FromDouble(v), fmt::format("{}", v)) << fmt::format("{:.17g}", v);
    // Walks amounts from -3 to 2.9997 in steps of 0.0007, so the fourth decimal takes every digit
    // with either sign.
    for (int64_t r = -30000; r <= 30000; r += 7)
        EXPECT_EQ(pgtext::FromDouble(r / 10000.0), fmt::format("{}", r / 10000.0)) << r;
}

// A setter may skip its work only if the text still comes from the same value and the same setter.
// Each step here repeats a value after something else changed the text, so a stale comparison
// would leave the wrong text behind.
TEST(PgValues, ParametersRewriteTheirTextWhenAnotherSetterCameBetween) {
    TDbParam p("V");
    p.SetAsFloat(1.5);
    p.SetAsString("x");
    p.SetAsFloat(1.5);
    EXPECT_EQ(p.Raw(), "1.5");
    p.SetAsFloat(0.0);
    // 0.0 and -0.0 compare equal, so a plain == against the previous value would miss this change
    // and keep "0".
    p.SetAsFloat(-0.0);
    EXPECT_EQ(p.Raw(), "-0");
    p.SetRaw("7", false);
    p.SetAsFloat(-0.0);
    EXPECT_EQ(p.Raw(), "-0");
    const TDateTime momento = EncodeDateTime(2026, 3, 15, 10, 20, 30, 0);
    p.SetAsDateTime(momento);
    p.SetAsDate(momento);
    EXPECT_EQ(p.Raw(), "2026-03-15");
    p.Clear();
    // The date is the same as before Clear, yet setting it must also end the null state.
    p.SetAsDate(momento);
    EXPECT_FALSE(p.IsNull());
    EXPECT_EQ(p.Raw(), "2026-03-15");
    // Same moment as before, but the text last came from SetAsDate, so the time and the field type
    // must both return.
    p.SetAsDateTime(momento);
    EXPECT_EQ(p.Raw(), "2026-03-15 10:20:30.000");
    EXPECT_EQ(p.DataType(), ftDateTime);
}

// One text column of the given texts.
class TTextRows final : public TDbRows {
public:
    explicit TTextRows(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    bool HasResultSet() const noexcept override { return true; }
    int RowsAffected() const noexcept override { return 0; }
    int Rows() const noexcept override { return static_cast<int>(texts_.size()); }
    int Columns() const noexcept override { return 1; }
    TDbColumn Column(int) const override { return {}; }
    bool IsNull(int, int) const noexcept override { return false; }
    // The view points into texts_, so it is valid only while this object lives; the row is not
    // range-checked.
    std::string_view Value(int row, int) const noexcept override { return texts_[static_cast<size_t>(row)]; }

private:
    std::vector<std::string> texts_;
};

// A date, time or timestamp field reads as the workstation's date and time texts would write it.
TEST(PgValues, DateFieldTextsAreTheWorkstations) {
    // Two of the texts lie 0.4 ms from midnight, one on each side, where rounding to the
    // millisecond reaches the day boundary; another lies before the zero date.
    const std::vector<std::string> texts = {"2024-02-29 13:45:10.123",  "2024-03-01 00:00:00",
                                            "0001-01-01 08:05:09",      "2023-12-31 23:59:59.9996",
                                            "2024-03-01 00:00:00.0004", "1899-12-29 06:00:00"};
    TTextRows rows(texts);
    TDbCursor cursor{&rows, 0, rows.Rows()};
    // All three fields read column 0 through the same cursor, so moving cursor.Row moves them
    // together and one text is read as three types.
    const TDbField date(&cursor, 0, "D", TDbColumn{"D", ftDate});
    const TDbField time(&cursor, 0, "T", TDbColumn{"T", ftTime});
    const TDbField stamp(&cursor, 0, "S", TDbColumn{"S", ftDateTime});
    for (; cursor.Row < cursor.Rows; ++cursor.Row) {
        const TDateTime v = pgtext::ToDateTime(texts[static_cast<size_t>(cursor.Row)]);
        EXPECT_EQ(date.AsString(), DateToStr(v)) << texts[static_cast<size_t>(cursor.Row)];
        EXPECT_EQ(time.AsString(), TimeToStr(v)) << texts[static_cast<size_t>(cursor.Row)];
        EXPECT_EQ(stamp.AsString(), DateTimeToStr(v)) << texts[static_cast<size_t>(cursor.Row)];
    }
    cursor.Row = 0;
    // The loop compares two conversions with each other; these literals pin the actual format. A
    // stamp at exactly midnight shows the date alone.
    EXPECT_EQ(stamp.AsString(), "29/02/2024 13:45:10");
    cursor.Row = 1;
    EXPECT_EQ(stamp.AsString(), "01/03/2024");
}

} // namespace
