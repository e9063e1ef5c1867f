/*
 * Converts between seconds since 1904 and calendar dates, and formats dates and times as text.
 * Conversions pass through a day count: SecondsOf turns date fields into days and then seconds,
 * and FillLongDate splits seconds into days and time of day and rebuilds the fields. The 32-bit
 * functions narrow these 64-bit results, and DateString and TimeString format what SecondsToDate
 * returns. Only GetDateTime, ReadDateTime and GetTime read the clock.
 */
#include "toolbox/base/DateTimeUtils.h"

#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr SInt64 kSecondsPerDay = 86400;
// Days from 0000-03-01 (proleptic Gregorian) to 1904-01-01.
constexpr SInt64 kEpochDays = 695361;
// Counts from 1 = Sunday, so Friday is 6; WeekdayOf takes 1 off for its own numbering from 0.
constexpr int kEpochDayOfWeek = 6; // 1904-01-01 was a Friday

const char* const kDayNames[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
const char* const kMonthNames[] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };

// C++ division truncates toward zero; taking 1 off an inexact negative quotient rounds it down,
// which dates before the epoch need: FloorDiv(-1, 86400) is -1 and FloorMod(-1, 86400) is 86399.
SInt64 FloorDiv(SInt64 a, SInt64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

SInt64 FloorMod(SInt64 a, SInt64 b)
{
    return a - FloorDiv(a, b) * b;
}

// 0 = Sunday, for days since 1904-01-01.
int WeekdayOf(SInt64 days)
{
    return int(FloorMod(days + kEpochDayOfWeek - 1, 7));
}

// Days since 0000-03-01 of a date in the proleptic Gregorian calendar; month is 1-12.
SInt64 DaysFromCivil(SInt64 year, int month, SInt64 day)
{
    // Years begin in March here, which puts the leap day at the very end: January and February
    // belong to the year before.
    year -= month <= 2;
    SInt64 era = FloorDiv(year, 400);
    SInt64 yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m, counted from March = 0: April (1)
    // gives 31, May (2) gives 61.
    SInt64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    SInt64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

struct CivilDate {
    SInt64 year;
    int month;
    int day;
};

CivilDate CivilFromDays(SInt64 days)
{
    SInt64 era = FloorDiv(days, 146097);
    SInt64 dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365; the last term keeps the era's final day,
    // 146096, in year 399 instead of 400.
    SInt64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    SInt64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula: day 305 gives 9, December, and day 306 gives 10, January.
    SInt64 mp = (5 * dayOfYear + 2) / 153;
    int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    int month = int(mp < 10 ? mp + 3 : mp - 9);
    return { yearOfEra + era * 400 + (month <= 2), month, day };
}

// Mac seconds of a date whose fields may be out of range.
SInt64 SecondsOf(SInt64 year, SInt64 month, SInt64 day, SInt64 hour, SInt64 minute, SInt64 second)
{
    SInt64 monthIndex = month - 1;
    // Months carry into the year first, then the day is added to the first of that month, so both
    // may be out of range: month 0 becomes December of the year before.
    SInt64 days
        = DaysFromCivil(year + FloorDiv(monthIndex, 12), int(FloorMod(monthIndex, 12) + 1), 1) + day - 1 - kEpochDays;
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

void FillLongDate(LongDateTime seconds, LongDateRec* date)
{
    std::memset(date, 0, sizeof *date);
    SInt64 days = FloorDiv(seconds, kSecondsPerDay);
    SInt64 timeOfDay = FloorMod(seconds, kSecondsPerDay);
    CivilDate civil = CivilFromDays(days + kEpochDays);
    SInt64 firstOfYear = DaysFromCivil(civil.year, 1, 1) - kEpochDays;
    date->ld.year = short(civil.year);
    date->ld.month = short(civil.month);
    date->ld.day = short(civil.day);
    date->ld.hour = short(timeOfDay / 3600);
    date->ld.minute = short(timeOfDay / 60 % 60);
    date->ld.second = short(timeOfDay % 60);
    date->ld.dayOfWeek = short(WeekdayOf(days) + 1);
    date->ld.dayOfYear = short(days - firstOfYear + 1);
    // Weeks start on Sunday and January 1 is in week 1: in 1904, which began on a Friday, January
    // 3 gives (2 + 5) / 7 + 1 = 2.
    date->ld.weekOfYear = short((days - firstOfYear + WeekdayOf(firstOfYear)) / 7 + 1);
    date->ld.pm = date->ld.hour >= 12;
}

void SetPascal(Str255 result, const std::string& text)
{
    size_t length = text.size() < 255 ? text.size() : 255;
    std::memcpy(result + 1, text.data(), length);
    result[0] = UInt8(length);
}

std::string Abbreviation(const char* name)
{
    return std::string(name, 3);
}

} // namespace

void GetDateTime(UInt32* secs)
{
    if (secs)
        *secs = toolbox::ClockDateTime();
}

OSErr ReadDateTime(UInt32* time)
{
    if (!time)
        return paramErr;
    *time = toolbox::ClockDateTime();
    return noErr;
}

void GetTime(DateTimeRec* d)
{
    SecondsToDate(toolbox::ClockDateTime(), d);
}

void SecondsToDate(UInt32 secs, DateTimeRec* d)
{
    if (!d)
        return;
    LongDateRec date;
    FillLongDate(secs, &date);
    d->year = date.ld.year;
    d->month = date.ld.month;
    d->day = date.ld.day;
    d->hour = date.ld.hour;
    d->minute = date.ld.minute;
    d->second = date.ld.second;
    d->dayOfWeek = date.ld.dayOfWeek;
}

void DateToSeconds(const DateTimeRec* d, UInt32* secs)
{
    // The cast keeps the low 32 bits: 1903-12-31 23:59:59 is -1 and becomes 4294967295.
    if (d && secs)
        *secs = UInt32(SecondsOf(d->year, d->month, d->day, d->hour, d->minute, d->second));
}

void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate)
{
    if (lSecs && lDate)
        FillLongDate(*lSecs, lDate);
}

void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs)
{
    if (lDate && lSecs)
        *lSecs = SecondsOf(
            lDate->ld.year, lDate->ld.month, lDate->ld.day, lDate->ld.hour, lDate->ld.minute, lDate->ld.second);
}

void DateString(long dateTime, DateForm longFlag, Str255 result, Handle /*intlHandle*/)
{
    DateTimeRec date;
    SecondsToDate(UInt32(dateTime), &date);
    // dayOfWeek and month start at 1, the name tables at 0.
    const char* dayName = kDayNames[date.dayOfWeek - 1];
    const char* monthName = kMonthNames[date.month - 1];
    char text[64];
    if (longFlag == longDate)
        std::snprintf(text, sizeof text, "%s, %s %d, %d", dayName, monthName, date.day, date.year);
    else if (longFlag == abbrevDate)
        std::snprintf(text, sizeof text, "%s, %s %d, %d", Abbreviation(dayName).c_str(),
            Abbreviation(monthName).c_str(), date.day, date.year);
    else
        std::snprintf(text, sizeof text, "%d/%d/%02d", date.month, date.day, date.year % 100);
    SetPascal(result, text);
}

void TimeString(long dateTime, Boolean wantSeconds, Str255 result, Handle /*intlHandle*/)
{
    DateTimeRec date;
    SecondsToDate(UInt32(dateTime), &date);
    // Hours 0 and 12 both show as 12, and 15 as 3.
    int hour = date.hour % 12 == 0 ? 12 : date.hour % 12;
    const char* suffix = date.hour < 12 ? "AM" : "PM";
    char text[32];
    if (wantSeconds)
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, date.minute, date.second, suffix);
    else
        std::snprintf(text, sizeof text, "%d:%02d %s", hour, date.minute, suffix);
    SetPascal(result, text);
}
