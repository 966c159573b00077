#pragma once

#include <cstdint>

// Days since 1899-12-30; the fraction is the time of day; 0 is the zero date.
struct TDateTime {
    double Val = 0;

    constexpr TDateTime() = default;
    constexpr TDateTime(double v) : Val(v) {}
    constexpr operator double() const { return Val; }
};

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime dt);

// Encoding fails with EConvertError on an impossible date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& out);

void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeDate(TDateTime dt, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeTime(TDateTime dt, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);

// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);
// ISO: 1 = Monday .. 7 = Sunday.
int DayOfTheWeek(TDateTime dt);

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

// Month arithmetic keeps the time of day; a day past the month's end becomes its last day.
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncHour(TDateTime dt, int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, int64_t seconds = 1);
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt);
TDateTime RecodeTime(TDateTime dt, int hour, int min, int sec, int msec);

// Whole units between two moments, always non-negative.
int DaysBetween(TDateTime a, TDateTime b);
int64_t HoursBetween(TDateTime a, TDateTime b);
int64_t MinutesBetween(TDateTime a, TDateTime b);
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);

// Unix seconds (UTC) to and from local date-time.
TDateTime UnixToDateTime(int64_t secs);
