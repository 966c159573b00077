/*
 * Converts between calendar dates, clock times and one double that counts days from 1899-12-30,
 * with the time of day as its fraction. Encoding checks the fields, gets a day number from
 * DaysFromCivil and joins date and time in Combine. Decoding splits the value with DatePart and
 * TimeMs, which round to the same millisecond so that the halves agree. Below zero the fraction
 * still counts forward from midnight, so the second-based steps and the differences between
 * moments go through MsOf, a linear millisecond count.
 */
#include "platform/rtl/TDateTime.h"

#include "platform/rtl/Exception.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr int64_t DateDelta = 693594;

// Month m must be 1 to 12, as it indexes the table unchecked; TryEncodeDate tests it first. For
// 1899-12-30 the sum is 692770 + 474 - 18 + 4 + 334 + 30 = 693594, which equals DateDelta, so that
// date encodes as 0.
int64_t DaysFromCivil(int y, int m, int d) {
    // Proleptic Gregorian day number counting 0001-01-01 as 1.
    int64_t yy = y - 1;
    int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
    static constexpr int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    days += cum[m - 1] + d;
    if (m > 2 && IsLeapYear(y))
        days += 1;
    return days;
}

// Inverse of DaysFromCivil for n of 1 or more; DecodeDate screens out smaller values. It peels off
// whole blocks of 400, 100, 4 and 1 years, then walks the months with the days left.
void CivilFromDays(int64_t n, int& y, int& m, int& d) {
    // n: days since 0001-01-01 as 1.
    int64_t t = n - 1;
    int64_t y400 = t / 146097;
    t %= 146097;
    int64_t y100 = t / 36524;
    // The last day of a 400-year cycle would otherwise open a fifth century. n = 146097 gives t =
    // 146096 and y100 = 4; with this and y1 below both held at 3, the result is 0400-12-31.
    if (y100 == 4)
        y100 = 3;
    t -= y100 * 36524;
    int64_t y4 = t / 1461;
    t %= 1461;
    int64_t y1 = t / 365;
    if (y1 == 4)
        y1 = 3;
    t -= y1 * 365;
    y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    m = 1;
    for (;;) {
        int dim = DaysInAMonth(y, m);
        // t is zero-based here, so t equal to dim is already the first of the next month.
        if (t < dim)
            break;
        t -= dim;
        ++m;
    }
    d = static_cast<int>(t) + 1;
}

// Milliseconds of the time part; the sign of the date does not affect the time.
int64_t TimeMs(double dt) {
    if (!std::isfinite(dt))
        return 0;
    double frac = std::fabs(dt - std::trunc(dt));
    // Rounding can reach a full 86400000, which the remainder turns into midnight. DatePart tests
    // the same rounded figure and moves the day, so 1.9999999999 reads as day 2 at 00:00.
    return std::llround(frac * MSecsPerDay) % static_cast<int64_t>(MSecsPerDay);
}

// Whole days, with the time rounding up to midnight carried into the date.
int64_t DatePart(double dt) {
    // beyond any date the calendar can hold
    if (!std::isfinite(dt) || std::fabs(dt) > 1e9)
        return 0;
    double frac = std::fabs(dt - std::trunc(dt));
    int64_t days = static_cast<int64_t>(std::trunc(dt));
    if (std::llround(frac * MSecsPerDay) >= static_cast<int64_t>(MSecsPerDay))
        days += dt < 0 ? -1 : 1;
    return days;
}

// Combines a date and a time the way negative dates store them (time subtracted).
double Combine(double date, double time) {
    // Day -1 at 06:00 is stored as -1 - 0.25 = -1.25. The time passed in must be a non-negative
    // fraction, as TryEncodeTime and TimeOf yield it.
    return date < 0 ? date - time : date + time;
}

// Linear milliseconds of a moment (negative dates hold their time as a positive fraction).
int64_t MsOf(double dt) {
    // -1.25 gives -86400000 + 21600000 = -64800000, which is 18 hours before day 0. Raw doubles
    // would place -1.25 after -1.75, although the latter is 18:00 of the same day.
    return DatePart(dt) * static_cast<int64_t>(MSecsPerDay) + TimeMs(dt);
}

double Span(TDateTime a, TDateTime b) {
    return std::fabs(static_cast<double>(MsOf(a) - MsOf(b)));
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A date before year 1 decodes to month 0, so DaysInMonth returns 0 for it.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(TDateTime dt) {
    return DaysInAMonth(YearOf(dt), MonthOf(dt));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    // These tests must precede DaysFromCivil, which trusts its month. On failure out is left
    // untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    out = static_cast<double>(DaysFromCivil(year, month, day) - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& out) {
    TDateTime d, t;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t))
        return false;
    out = Combine(d, t);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    return Combine(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    int64_t n = DatePart(dt) + DateDelta;
    // Day numbers below 1 lie before 0001-01-01 and come back as all zeros, which EncodeDate would
    // refuse.
    if (n <= 0) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(n, year, month, day);
}

void DecodeDate(TDateTime dt, uint16_t& year, uint16_t& month, uint16_t& day) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    year = static_cast<uint16_t>(y);
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    int64_t ms = TimeMs(dt);
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeTime(TDateTime dt, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    hour = static_cast<uint16_t>(h);
    min = static_cast<uint16_t>(n);
    sec = static_cast<uint16_t>(s);
    msec = static_cast<uint16_t>(z);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

int YearOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}
int MonthOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}
int DayOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}
int HourOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return h;
}
int MinuteOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return n;
}
int SecondOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return s;
}

int DayOfWeek(TDateTime dt) {
    // 1899-12-30 was a Saturday.
    int64_t n = (DatePart(dt) + DateDelta) % 7;
    // The remainder keeps the sign of a day number before year 1, so it is shifted into 0 to 6.
    // Day 0 gives 693594 % 7 = 6, hence 7 for Saturday.
    if (n < 0)
        n += 7;
    return static_cast<int>(n) + 1;
}

int DayOfTheWeek(TDateTime dt) {
    int d = DayOfWeek(dt) - 1;
    return d == 0 ? 7 : d;
}

TDateTime Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm counts years from 1900 and months from 0. The fields are local time, and the milliseconds
    // come from the same clock reading as the seconds.
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

TDateTime Date() {
    return DateOf(Now());
}
TDateTime Time() {
    return TimeOf(Now());
}
TDateTime DateOf(TDateTime dt) {
    return static_cast<double>(DatePart(dt));
}
TDateTime TimeOf(TDateTime dt) {
    // The fraction is non-negative even for a negative date, as Combine expects.
    return static_cast<double>(TimeMs(dt)) / MSecsPerDay;
}

TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // A zero-based month lets one division carry the year. November 2023 plus 3 is 2023 * 12 + 10
    // + 3 = 24289, which splits into year 2024 and remainder 1, February.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    if (d > DaysInAMonth(y, m))
        d = DaysInAMonth(y, m);
    // EncodeDate throws EConvertError when the shifted year leaves 1 to 9999.
    return Combine(EncodeDate(y, m, d), TimeOf(dt));
}

TDateTime IncYear(TDateTime dt, int years) {
    return IncMonth(dt, years * 12);
}
TDateTime IncDay(TDateTime dt, int days) {
    return dt.Val + days;
}

TDateTime IncHour(TDateTime dt, int64_t hours) {
    return IncSecond(dt, hours * 3600);
}
TDateTime IncMinute(TDateTime dt, int64_t minutes) {
    return IncSecond(dt, minutes * 60);
}
TDateTime IncSecond(TDateTime dt, int64_t seconds) {
    int64_t ms = MsOf(dt) + seconds * 1000;
    int64_t perDay = static_cast<int64_t>(MSecsPerDay);
    int64_t day = ms / perDay;
    int64_t rest = ms % perDay;
    // Division truncates toward zero, but the time must count forward from midnight. One hour
    // before day 0 is -3600000 ms, giving day 0 and rest -3600000, corrected to day -1 at 23:00.
    if (rest < 0) {
        rest += perDay;
        --day;
    }
    return Combine(static_cast<double>(day), static_cast<double>(rest) / MSecsPerDay);
}

TDateTime StartOfTheMonth(TDateTime dt) {
    return EncodeDate(YearOf(dt), MonthOf(dt), 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
    int y = YearOf(dt), m = MonthOf(dt);
    // The last millisecond of the month, so a value within it compares as not later.
    return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

TDateTime RecodeTime(TDateTime dt, int hour, int min, int sec, int msec) {
    return Combine(DateOf(dt), EncodeTime(hour, min, sec, msec));
}

int DaysBetween(TDateTime a, TDateTime b) {
    // Counts full 24-hour spans, not calendar days: 23:00 to 01:00 the next morning gives 0.
    return static_cast<int>(Span(a, b) / MSecsPerDay);
}
int64_t HoursBetween(TDateTime a, TDateTime b) {
    return static_cast<int64_t>(Span(a, b) / 3600000.0);
}
int64_t MinutesBetween(TDateTime a, TDateTime b) {
    return static_cast<int64_t>(Span(a, b) / 60000.0);
}
int64_t SecondsBetween(TDateTime a, TDateTime b) {
    return static_cast<int64_t>(Span(a, b) / 1000.0);
}
int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    return static_cast<int64_t>(Span(a, b));
}

bool SameDate(TDateTime a, TDateTime b) {
    return DatePart(a) == DatePart(b);
}

TDateTime UnixToDateTime(int64_t secs) {
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
}
