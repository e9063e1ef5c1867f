/*
 * Checks the conversions between seconds since 1904 and calendar dates, the date and time texts
 * made from them, and the wall clock. The conversions are compared with fixed expected values at
 * leap days, at the 32-bit wrap and before the epoch. The clock tests change the time zone, the
 * virtual clock or the set date, which other tests share, and so they restore them.
 */
#include "toolbox/base/Clock.h"
#include "toolbox/base/DateTimeUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

std::string PascalText(ConstStr255Param text)
{
    // The first byte holds the length and the characters follow without a terminator.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The last field of date is the day of the week, counted from Sunday as 1, so the Friday of the
// epoch is 6.
struct DateCase {
    UInt32 seconds;
    DateTimeRec date;
};

// Hand-worked dates: the epoch, leap days, the last second before the 2040 wrap.
const DateCase kDates[] = {
    { 0, { 1904, 1, 1, 0, 0, 0, 6 } }, // a Friday
    { 5097600, { 1904, 2, 29, 0, 0, 0, 2 } },
    { 2082844800, { 1970, 1, 1, 0, 0, 0, 5 } },
    { 3034713599, { 2000, 2, 29, 23, 59, 59, 3 } },
    { 3066249600, { 2001, 3, 1, 0, 0, 0, 5 } },
    { 3880274829, { 2026, 12, 16, 14, 7, 9, 4 } },
    { 4294967295, { 2040, 2, 6, 6, 28, 15, 2 } },
};

TEST(DateTimeUtils, SecondsAndDatesBothWays)
{
    for (const DateCase& c : kDates) {
        DateTimeRec date {};
        SecondsToDate(c.seconds, &date);
        EXPECT_EQ(date.year, c.date.year) << c.seconds;
        EXPECT_EQ(date.month, c.date.month) << c.seconds;
        EXPECT_EQ(date.day, c.date.day) << c.seconds;
        EXPECT_EQ(date.hour, c.date.hour) << c.seconds;
        EXPECT_EQ(date.minute, c.date.minute) << c.seconds;
        EXPECT_EQ(date.second, c.date.second) << c.seconds;
        EXPECT_EQ(date.dayOfWeek, c.date.dayOfWeek) << c.seconds;
        // Starts at 1 because the first case expects 0, which an output left unwritten could
        // otherwise match.
        UInt32 seconds = 1;
        DateToSeconds(&c.date, &seconds);
        EXPECT_EQ(seconds, c.seconds);
    }
}

TEST(DateTimeUtils, DateToSecondsCarriesFieldsOver)
{
    struct Case {
        DateTimeRec date;
        UInt32 seconds;
    } cases[] = {
        { { 2001, 2, 29, 0, 0, 0, 0 }, 3066249600 }, // 2001 is no leap year: March 1
        { { 2000, 14, 1, 0, 0, 0, 0 }, 3063830400 }, // month 14 of 2000 is February 2001
        { { 2001, 3, 0, 24, 0, 0, 0 }, 3066249600 }, // day 0 is Feb 28, hour 24 the next day
        { { 2040, 2, 6, 6, 28, 16, 0 }, 0 }, // wraps
        { { 1903, 12, 31, 23, 59, 59, 0 }, 4294967295 },
    };
    // The count is taken modulo 2^32: 2040-02-06 06:28:16 is 2^32 seconds and gives 0, and one
    // second before the epoch gives 4294967295. The day of the week is 0 in these cases and has no
    // part in the result.
    for (const Case& c : cases) {
        UInt32 seconds = 1;
        DateToSeconds(&c.date, &seconds);
        EXPECT_EQ(seconds, c.seconds) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

TEST(DateTimeUtils, LongDatesReachPast2040)
{
    LongDateRec date {};
    date.ld.year = 2100;
    date.ld.month = 3;
    date.ld.day = 1;
    LongDateTime seconds = 0;
    LongDateToSeconds(&date, &seconds);
    // 196 years of 365 days are 71540, the leap days of 1904 to 2096 add 49, and January and
    // February of 2100 add 59.
    EXPECT_EQ(seconds, LongDateTime(71648) * 86400); // days from 1904-01-01 to 2100-03-01 (2100 is no leap year)
    LongDateRec back {};
    LongDateTime earlier = seconds - 1;
    LongSecondsToDate(&earlier, &back);
    EXPECT_EQ(back.ld.year, 2100);
    EXPECT_EQ(back.ld.month, 2);
    EXPECT_EQ(back.ld.day, 28);
    EXPECT_EQ(back.ld.hour, 23);
    EXPECT_EQ(back.ld.pm, 1);
    // 31 days of January and 28 of February.
    EXPECT_EQ(back.ld.dayOfYear, 59);

    // Long dates are signed, so a negative count lies before the epoch instead of wrapping to
    // 2040.
    LongDateTime before = -1; // 1903-12-31 23:59:59
    LongSecondsToDate(&before, &back);
    EXPECT_EQ(back.ld.year, 1903);
    EXPECT_EQ(back.ld.day, 31);
    EXPECT_EQ(back.ld.dayOfWeek, 5); // Thursday
}

TEST(DateTimeUtils, DateAndTimeTexts)
{
    // The texts use the low 32 bits of seconds, so 2^32 + 60 reads as one minute past midnight on
    // the first day. The cases at midnight and noon are there because both hours are written as
    // 12, one AM and the other PM.
    struct Case {
        long seconds;
        const char* shortText;
        const char* abbrevText;
        const char* longText;
        const char* timeText;
        const char* timeWithSeconds;
    } cases[] = {
        { 3880274829, "12/16/26", "Wed, Dec 16, 2026", "Wednesday, December 16, 2026", "2:07 PM", "2:07:09 PM" },
        { 3156105600, "1/5/04", "Mon, Jan 5, 2004", "Monday, January 5, 2004", "12:00 AM", "12:00:00 AM" },
        { 3156105600 + 12 * 3600 + 59, "1/5/04", "Mon, Jan 5, 2004", "Monday, January 5, 2004", "12:00 PM",
            "12:00:59 PM" },
        { 0, "1/1/04", "Fri, Jan 1, 1904", "Friday, January 1, 1904", "12:00 AM", "12:00:00 AM" },
        { -1, "2/6/40", "Mon, Feb 6, 2040", "Monday, February 6, 2040", "6:28 AM", "6:28:15 AM" }, // as unsigned
        { 4294967296L + 60, "1/1/04", "Fri, Jan 1, 1904", "Friday, January 1, 1904", "12:01 AM", "12:01:00 AM" },
    };
    for (const Case& c : cases) {
        Str255 text;
        DateString(c.seconds, shortDate, text, nil);
        EXPECT_EQ(PascalText(text), c.shortText);
        DateString(c.seconds, abbrevDate, text, nil);
        EXPECT_EQ(PascalText(text), c.abbrevText);
        DateString(c.seconds, longDate, text, nil);
        EXPECT_EQ(PascalText(text), c.longText);
        TimeString(c.seconds, false, text, nil);
        EXPECT_EQ(PascalText(text), c.timeText);
        TimeString(c.seconds, true, text, nil);
        EXPECT_EQ(PascalText(text), c.timeWithSeconds);
    }
}

// Sets the time zone for one test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        const char* old = std::getenv("TZ");
        mHad = old != nullptr;
        if (old)
            mOld = old;
        setenv("TZ", zone, 1);
        // Has the C library take up the new TZ at once.
        tzset();
    }
    // A variable that was not set before is removed again instead of being left empty, which is a
    // different setting.
    ~TimeZone()
    {
        if (mHad)
            setenv("TZ", mOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a TZ that was unset from one that was set to an empty text; mOld is empty for both.
    bool mHad = false;
    std::string mOld;
};

TEST(DateTimeUtils, WallClockIsLocalTime)
{
    // A date set earlier would hide the system's time.
    toolbox::ClearClockDateTime();
    struct Case {
        const char* zone;
        // Seconds to add to UTC. The sign is opposite to that in a POSIX zone text: "EST5" is five
        // hours behind UTC, so -18000.
        long offset;
    } cases[] = { { "UTC", 0 }, { "EST5", -5 * 3600 }, { "JST-9", 9 * 3600 } };
    for (const Case& c : cases) {
        // Lives for one turn of the loop, so the old zone is back before the next one is set.
        TimeZone zone(c.zone);
        UInt32 secs = 0;
        GetDateTime(&secs);
        // 2082844800 seconds lie between 1904, where the toolbox counts from, and 1970, where
        // time() does.
        long long expected = (long long)std::time(nullptr) + c.offset + 2082844800LL;
        // The second may turn between the two readings of the clock.
        EXPECT_NEAR(double(secs), double(expected), 1.0) << c.zone;
    }
}

TEST(DateTimeUtils, GetTimeReadsTheClock)
{
    // Time stands still on the virtual clock, so the second read below cannot have moved on from
    // 9.
    toolbox::UseVirtualClock(true);
    toolbox::SetClockDateTime(3880274829);
    DateTimeRec now {};
    GetTime(&now);
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.hour, 14);
    EXPECT_EQ(now.second, 9);
    // The expectations above do not end the test when they fail, so these two calls are reached in
    // either case.
    toolbox::ClearClockDateTime();
    toolbox::UseVirtualClock(false);
}

} // namespace
