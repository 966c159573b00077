/*
 * Checks dates kept as a count of days, in which 30 December 1899 is day 0, along with their
 * calendar arithmetic and their texts. Parts are encoded into a value and then decoded, shifted or
 * printed, and the outcome is compared with a known number, date or text. The tests set no format
 * settings, so the day-first texts rest on the defaults.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TDateTime.h"

#include <gtest/gtest.h>

TEST(TDateTime, EncodeDecodeRoundTrip) {
    EXPECT_EQ(EncodeDate(1899, 12, 30).Val, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).Val, 2);
    EXPECT_EQ(EncodeDate(2024, 2, 29).Val, 45351);
    // Dates before day 0 count downwards.
    EXPECT_EQ(EncodeDate(1899, 12, 29).Val, -1);
    // The years take in both ends of the range, 1900 without a leap day and 2000 with one. The
    // last day of each month is used because a wrong month length shows there.
    for (int y : {1, 1600, 1899, 1900, 2000, 2024, 9999})
        for (int m = 1; m <= 12; ++m) {
            int d = DaysInAMonth(y, m);
            int yy, mm, dd;
            DecodeDate(EncodeDate(y, m, d), yy, mm, dd);
            // Packs the parts into one number, so 29 February 2024 becomes 20240229 and a single
            // comparison covers all three.
            EXPECT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d);
        }
    TDateTime t = EncodeDateTime(2024, 3, 1, 13, 45, 10, 250);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 134510250);
    // 2023 has no leap day, and hour 24 is refused instead of rolling over to the next day.
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(TDateTime, MonthsAndWeekdays) {
    // A day that the target month lacks is pulled back to its last day, and the leap year decides
    // between 29 and 28.
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31)).Val, EncodeDate(2024, 2, 29).Val);
    EXPECT_EQ(IncMonth(EncodeDate(2023, 1, 31)).Val, EncodeDate(2023, 2, 28).Val);
    EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 15)).Val, EncodeDate(2025, 1, 15).Val);
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 15), -2).Val, EncodeDate(2023, 11, 15).Val);
    TDateTime withTime = EncodeDateTime(2024, 1, 31, 10, 30, 0, 0);
    // The time of day must survive the move to another month.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", IncMonth(withTime)), "29/02/2024 10:30");
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 6, 2)), 1); // a Sunday
    // The two functions number the week differently: DayOfWeek starts with Sunday as 1,
    // DayOfTheWeek with Monday as 1, so the same Sunday gives 1 and 7.
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 6, 2)), 7);
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);
    // 31 days of January plus 29 of February.
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1)), 60);
    EXPECT_EQ(SecondsBetween(EncodeDateTime(2024, 1, 1, 0, 0, 0, 0), EncodeDateTime(2024, 1, 1, 0, 1, 5, 0)), 65);
    // The values are compared exactly, so adding seconds across midnight must give the same number
    // as encoding the result directly.
    EXPECT_EQ(IncSecond(EncodeDateTime(2024, 1, 1, 23, 59, 59, 0), 2).Val, EncodeDateTime(2024, 1, 2, 0, 0, 1, 0).Val);
    TDateTime now = Now();
    EXPECT_EQ(DateOf(now).Val, Date().Val);
    EXPECT_GT(now.Val, EncodeDate(2020, 1, 1).Val);
}

TEST(TDateTime, FormatAndParse) {
    TDateTime dt = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
    EXPECT_EQ(DateToStr(dt), "05/03/2024");
    EXPECT_EQ(TimeToStr(dt), "07:08:09");
    EXPECT_EQ(DateTimeToStr(dt), "05/03/2024 07:08:09");
    // A value at midnight prints as the date alone.
    EXPECT_EQ(DateTimeToStr(DateOf(dt)), "05/03/2024");
    EXPECT_EQ(FormatDateTime("yyyymmdd", dt), "20240305");
    EXPECT_EQ(FormatDateTime("d/m/yy h:n:s.zzz", dt), "5/3/24 7:8:9.045");
    // Right after hours, mm means minutes: the result is 07:08, whereas the month would give
    // 07:03.
    EXPECT_EQ(FormatDateTime("hh:mm", dt), "07:08");
    // Text in single quotes is copied as it stands, so its letters are not taken for format codes.
    EXPECT_EQ(FormatDateTime("dddd, d 'de' mmmm", dt), "terça-feira, 5 de março");
    EXPECT_EQ(FormatDateTime("DD/MM/YYYY HH:NN:SS", dt), "05/03/2024 07:08:09");
    EXPECT_EQ(StrToDate("05/03/2024").Val, EncodeDate(2024, 3, 5).Val);
    EXPECT_EQ(StrToDateTime("29/02/2024 13:45:10").Val, EncodeDateTime(2024, 2, 29, 13, 45, 10, 0).Val);
    EXPECT_EQ(StrToTime("13:45").Val, EncodeTime(13, 45, 0, 0).Val);
    // Refused in turn: a day that April lacks, year-first order, and an empty text.
    EXPECT_THROW(StrToDate("31/04/2024"), EConvertError);
    EXPECT_THROW(StrToDate("2024-03-05"), EConvertError);
    EXPECT_THROW(StrToDate(""), EConvertError);
}
