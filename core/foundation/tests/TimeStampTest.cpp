/*
 * Checks the texts, clock readings, tick values and arithmetic of time stamps that count
 * microseconds since 1904. The fixture sets up the stamp class before each test and keeps the two
 * static standard formats, which the tests overwrite directly or through the time option and which
 * are put back afterwards. Tables pair a value and format flags with the expected text; one larger
 * set of cases goes out to a Python script through files, and its answers are matched to the cases
 * line by line. The last tests bracket the current time between two clock readings and do
 * arithmetic at the edges of 64 bits.
 */
#include "app/TimePreferences.h"
#include "foundation/CException.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Microseconds in one second. Its 64-bit type keeps products such as 3600 * kSecond * 12345 from
// overflowing, since the multiplication is already 64 bits wide at its first step.
constexpr SInt64 kSecond = 1000000;

// Microseconds since 1904 of a local date and time.
SInt64 LocalTime(short year, short month, short day, short hour, short minute, short second, SInt64 micro)
{
    // The empty braces zero the fields that are not set below.
    LongDateRec date {};
    date.ld.year = year;
    date.ld.month = month;
    date.ld.day = day;
    date.ld.hour = hour;
    date.ld.minute = minute;
    date.ld.second = second;
    LongDateTime seconds = 0;
    LongDateToSeconds(&date, &seconds);
    // The microseconds are added even before 1904: half a second before the epoch is second -1
    // plus 500000, so -500000.
    return seconds * kSecond + micro;
}

// Computed during static initialisation, so LocalTime must not depend on what SetUp prepares. The
// quarter second shows as .250 with three digits and .250000 with six.
const SInt64 kAfternoon = LocalTime(2026, 12, 16, 14, 7, 9, 250000);

std::string Absolute(SInt64 value, UInt32 flags)
{
    // The old content proves that the formatter replaces the text it is given and does not append
    // to it.
    CBetterString out("left over");
    CTimeStamp::FormatAbsTimeString(value, out, flags);
    return std::string(out.View());
}

std::string Relative(SInt64 value, UInt32 flags)
{
    // Filled beforehand for the same reason as in Absolute.
    CBetterString out("left over");
    CTimeStamp::FormatRelTimeString(value, out, flags);
    return std::string(out.View());
}

// One line of the script's input. Its position in the vector is what ties it to the answer, so
// both sides must keep the order.
struct FormatCase {
    SInt64 value;
    UInt32 flags;
};

class TimeStampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Initialisation comes before the saving, so that the saved formats are the ones an
        // initialised class holds.
        CTimeStamp::InitTimeStamps();
        savedAbs = CTimeStamp::standardAbsFormat;
        savedRel = CTimeStamp::standardRelFormat;
    }
    // Runs after a failed assertion too, so a test may leave its own formats behind.
    void TearDown() override
    {
        CTimeStamp::standardAbsFormat = savedAbs;
        CTimeStamp::standardRelFormat = savedRel;
    }

    UInt32 savedAbs = 0;
    UInt32 savedRel = 0;
};

// Values are cut and not rounded: 3723456789 is 1 h 2 min 3.456789 s and shows .45 with two
// digits. 450061 s is 125 h and 61 s, hence 125:01:01. 93784 s is one day and 10024 s, which reads
// 1d 2h 3m 4s with days and 26 hours without. Zero has no sign. INT64_MIN has no positive
// counterpart in 64 bits, yet its 2562047788 whole hours must come out.
TEST_F(TimeStampTest, WorkedValuesOfRelativeDurations)
{
    struct {
        SInt64 value;
        UInt32 flags;
        const char* text;
    } cases[] = {
        { 3723500000, 0x0AE0, "+001:02:03.500" },
        { -45000000, 0x0AE0, "-000:00:45.000" },
        { 0, 0x0AE0, "000:00:00.000" },
        { 450061000000, 0x0AE0, "+125:01:01.000" },
        { 3723456789, 0x09E0, "+001:02:03.45" },
        { 3723500000, 0x0CC0, "+:02:03.500000" },
        { 93784123456, 0x0AF0, "+1d 2h 3m 4.123s" },
        { 93784123456, 0x08F0, "+1d 2h 3m 4s" },
        { -93784123456, 0x08F0, "-1d 2h 3m 4s" },
        { 0, 0x08F0, "0d 0h 0m 0s" },
        // Hours are at least three digits, never cut.
        { 3600 * kSecond * 12345, 0x08E0, "+12345:00:00" },
        // Days only together with the relative bit.
        { 93784123456, 0x00F0, "+026:03:04" },
        // Hidden units are not carried: minutes within the hour, seconds within the minute.
        { 3723500000, 0x0880, "+:03" },
        // The most negative value shows its magnitude.
        { INT64_MIN, 0x0820, "-2562047788" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Relative(c.value, c.flags), c.text) << c.value << " flags " << std::hex << c.flags;
}

TEST_F(TimeStampTest, WorkedValuesOfAbsoluteTimes)
{
    Str255 date;
    // Whole seconds since 1904 go in, and a Pascal string comes back: its length is in byte 0, so
    // the text starts at byte 1.
    DateString(long(kAfternoon / kSecond), abbrevDate, date, nullptr);
    std::string abbreviated((const char*)date + 1, date[0]);
    EXPECT_EQ(abbreviated, "Wed, Dec 16, 2026");
    // The hour and minute appear even for flags 0, and a date joins them with " on " after the
    // time or " at " before it. Flags 0x0008 select no date but keep " at ", with its leading
    // space.
    struct {
        UInt32 flags;
        std::string text;
    } cases[] = {
        { 0x02E0, "14:07:09.250" },
        { 0x00E0, "14:07:09" },
        { 0x0060, "14:07" },
        { 0x0000, "14:07" },
        { 0x0020, "14:07" },
        { 0x0700, "14:07" },
        { 0x02E2, "14:07:09.250 on " + abbreviated },
        { 0x02EA, abbreviated + " at 14:07:09.250" },
        { 0x0008, " at 14:07" },
        { 0x0006, "14:07 on " + abbreviated },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Absolute(kAfternoon, c.flags), c.text) << std::hex << c.flags;
}

// The same texts computed apart from the C++ formatters, with Python's datetime on the 1904 epoch.
TEST_F(TimeStampTest, FormatsAgreeWithPythonDatetime)
{
    // A machine without a working python3 skips the comparison instead of failing it.
    if (std::system("python3 -c 'import datetime' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    // Chosen for their edges: the epoch itself, the last microsecond of a leap day, a fraction
    // with leading zeros (5000 is .005) and a date shortly before unsigned 32-bit seconds run out
    // in 2040.
    const SInt64 instants[] = {
        kAfternoon,
        LocalTime(1904, 1, 1, 0, 0, 0, 0),
        LocalTime(2024, 2, 29, 23, 59, 59, 999999),
        LocalTime(2000, 1, 1, 0, 0, 0, 5000),
        LocalTime(2039, 12, 31, 9, 5, 3, 120450),
    };
    // Beyond the 32-bit date texts only the time of day is shown.
    const SInt64 timesOnly[] = {
        LocalTime(2041, 3, 1, 6, 30, 15, 999),
        LocalTime(1903, 12, 31, 23, 59, 59, 500000),
    };
    const UInt32 absoluteFlags[] = { 0x02E0, 0x00E0, 0x0060, 0x02E2, 0x02EA, 0x0000, 0x0080, 0x0180, 0x0480, 0x0380,
        0x0001, 0x0004, 0x0007, 0x02E9, 0x00EC, 0x0008 };
    // Includes one microsecond on each side of zero, a value just under a second, and 1000 hours,
    // which need a fourth digit.
    const SInt64 durations[] = { 3723500000, -45000000, 0, 450061000000, 3723456789, 93784123456, -93784123456, 1, -1,
        999999, 59 * kSecond, 86400 * kSecond, 1000LL * 3600 * kSecond + 7, 40LL * 86400 * kSecond + 1234567 };
    const UInt32 relativeFlags[] = { 0x0800, 0x0820, 0x0840, 0x0880, 0x08E0, 0x09E0, 0x0AE0, 0x0CE0, 0x0CC0, 0x08A0,
        0x0810, 0x0830, 0x08F0, 0x09F0, 0x0AF0, 0x0CF0, 0x0890 };

    // 5 instants with 16 flags, 2 times with 4 and 14 durations with 17 make 80 + 8 + 238 = 326
    // cases.
    std::vector<FormatCase> cases;
    for (SInt64 value : instants)
        for (UInt32 flags : absoluteFlags)
            cases.push_back({ value, flags });
    for (SInt64 value : timesOnly)
        for (UInt32 flags : { 0x0000u, 0x0080u, 0x0480u, 0x0280u })
            cases.push_back({ value, flags });
    for (SInt64 value : durations)
        for (UInt32 flags : relativeFlags)
            cases.push_back({ value, flags });

    std::string folder = quorvex_test::TestHome().MakeFolder("time-texts");
    std::string input = folder + "/cases.txt";
    std::string output = folder + "/texts.txt";
    {
        // The block closes the file, which flushes it before the script reads it. Going back to
        // std::dec matters because std::hex would otherwise stick and turn the next value into
        // hexadecimal.
        std::ofstream out(input);
        for (const FormatCase& c : cases)
            out << c.value << ' ' << std::hex << c.flags << std::dec << '\n';
    }
    // LC_ALL=C keeps the user's locale out of the script's texts, and the quotes let the paths
    // contain spaces.
    std::string command
        = "LC_ALL=C python3 '" + quorvex_test::TestDataPath("time_texts.py") + "' < '" + input + "' > '" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ifstream texts(output);
    std::string line;
    for (const FormatCase& c : cases) {
        // Stops at the first missing answer, since later cases would be compared with a stale
        // line.
        ASSERT_TRUE(std::getline(texts, line));
        CBetterString ours;
        CTimeStamp::FormatTimeString(c.value, ours, c.flags);
        // The script puts its texts between bars, so leading or trailing spaces and empty texts
        // show up in the comparison.
        EXPECT_EQ("|" + std::string(ours.View()) + "|", line) << c.value << " flags " << std::hex << c.flags;
    }
    // A surplus line would mean that cases and answers had slipped apart.
    EXPECT_FALSE(std::getline(texts, line));
}

TEST_F(TimeStampTest, StandardFormatsFollowTheTimeOption)
{
    // Options outside 1 to 4, here 0 and 99, give the formats of option 2.
    struct {
        SInt32 option;
        UInt32 absolute;
        UInt32 relative;
    } cases[] = {
        { 1, 0x04E0, 0x04E0 },
        { 2, 0x02E0, 0x02E0 },
        { 3, 0x00E0, 0x00E0 },
        { 4, 0x006C, 0x00F0 },
        { 0, 0x02E0, 0x02E0 },
        { 99, 0x02E0, 0x02E0 },
    };
    for (const auto& c : cases) {
        SetGlobalTimeOption(c.option);
        EXPECT_EQ(CTimeStamp::standardAbsFormat, c.absolute) << c.option;
        EXPECT_EQ(CTimeStamp::standardRelFormat, c.relative) << c.option;
    }

    CBetterString out;
    SetGlobalTimeOption(1);
    // With kTimeStandard the formatter takes its layout from the static format that the option has
    // just set.
    CTimeStamp::FormatTimeString(kAfternoon, out, kTimeStandard);
    EXPECT_EQ(out, "14:07:09.250000");
    // The relative standard of option 1 lacks the relative bit, so only the caller's bit makes it relative.
    CTimeStamp::FormatTimeString(3723500000, out, kTimeStandard | kTimeRelative);
    EXPECT_EQ(out, "+001:02:03.500000");
    SetGlobalTimeOption(4);
    CTimeStamp::FormatTimeString(3723500000, out, kTimeStandard | kTimeRelative);
    // The half second of 3723.5 s is dropped, because this layout ends at whole seconds.
    EXPECT_EQ(out, "+0d 1h 2m 3s");
}

TEST_F(TimeStampTest, RelativeTextsBetweenStamps)
{
    CTimeStamp base(kAfternoon);
    // 3723.5 s after base. The sign is that of the receiver minus the argument, so swapping the
    // two stamps turns plus into minus.
    CTimeStamp later(kAfternoon + 3723500000);
    CBetterString out("left over");
    later.GetRelTimeString(out, base, 0);
    // With no unit selected only the sign is left, and equal stamps give no text at all.
    EXPECT_EQ(out, "+");
    base.GetRelTimeString(out, base, 0);
    EXPECT_EQ(out, "");
    base.GetRelTimeString(out, later, 0x00E0);
    EXPECT_EQ(out, "-001:02:03");
    CTimeStamp::standardRelFormat = 0x0CC0;
    later.GetRelTimeString(out, base, kTimeStandard);
    EXPECT_EQ(out, "+:02:03.500000");

    // The length-prefixed forms carry the same text.
    Str255 text;
    later.GetRelTimeString(text, base, 0x02E0);
    EXPECT_EQ(std::string((const char*)text + 1, text[0]), "+001:02:03.500");
    later.GetTimeString(text, 0x02E0);
    // 14:07:09.250 plus 1:02:03.500.
    EXPECT_EQ(std::string((const char*)text + 1, text[0]), "15:09:12.750");
}

TEST_F(TimeStampTest, CurrentTimeAndTicksFollowTheClocks)
{
    // Reading the clock before and after brackets the stamp; one second of slack on each side
    // allows for clocks that change their second at slightly different moments.
    UInt32 before = 0;
    ReadDateTime(&before);
    CTimeStamp now;
    UInt32 after = 0;
    ReadDateTime(&after);
    EXPECT_GE(now.GetTimeDate() + 1, before);
    EXPECT_LE(now.GetTimeDate(), after + 1);

    CTimeStamp back(SInt64(0));
    // Going through ticks drops the part of a tick already elapsed, so back is never later than
    // now and at most 16666 microseconds earlier.
    back.SetDatum(now.GetAbsTime());
    SInt64 first = 0, second = 0;
    now.GetMicroseconds(&first);
    back.GetMicroseconds(&second);
    EXPECT_LE(second, first);
    EXPECT_LT(first - second, kSecond / 60 + 1);
    EXPECT_EQ(now.GetRelTime(), now.GetAbsTime());

    // Ticks are taken toward zero on both sides of the start of the up-time clock, and a datum set in ticks gives
    // back the same ticks from the start of that tick.
    CTimeStamp early(CTimeStamp::startupMS - 25000);
    // 25000 microseconds are one and a half ticks, and -1.5 goes to -1.
    EXPECT_EQ(early.GetAbsTime(), -1);
    // A tick is 16666.67 microseconds and is rounded away from zero. One tick must become 16667,
    // because 16666 would be cut back to tick 0.
    const struct {
        SInt32 ticks;
        SInt64 microseconds;
    } data[] = { { 0, 0 }, { 1, 16667 }, { -1, -16667 }, { 2, 33334 }, { 3, 50000 }, { 60, 1000000 },
        { -61, -1016667 }, { 3600 * 60 * 24, 86400000000 } };
    for (const auto& datum : data) {
        early.SetDatum(datum.ticks);
        SInt64 value = 0;
        early.GetMicroseconds(&value);
        EXPECT_EQ(value - CTimeStamp::startupMS, datum.microseconds) << datum.ticks;
        EXPECT_EQ(early.GetAbsTime(), datum.ticks);
    }

    // A stamp made through the class registry is the current time.
    _TCLForceReferenceCTimeStamp();
    // The caller owns the new object, hence the delete below.
    auto* made = static_cast<CTimeStamp*>(TCL_CClassInfo::NewByName("CTimeStamp"));
    ASSERT_NE(made, nullptr);
    EXPECT_LE(made->GetTimeDate() - now.GetTimeDate(), 1u);
    delete made;
}

TEST_F(TimeStampTest, ArithmeticOnTheRawValues)
{
    // Averaging the stamps of merged layers: sum, then divide by the count.
    CTimeStamp sum = CTimeStamp(SInt64(10)) + CTimeStamp(SInt64(20)) + CTimeStamp(SInt64(31));
    CTimeStamp average = sum / CTimeStamp(SInt64(3));
    SInt64 value = 0;
    average.GetMicroseconds(&value);
    EXPECT_EQ(value, 20);
    (CTimeStamp(SInt64(-7)) / CTimeStamp(SInt64(2))).GetMicroseconds(&value);
    // -3.5 goes toward zero, not down to -4.
    EXPECT_EQ(value, -3);
    (CTimeStamp(INT64_MAX) * CTimeStamp(SInt64(2))).GetMicroseconds(&value);
    // The product wraps around in 64 bits instead of stopping at the largest value.
    EXPECT_EQ(value, -2);
    (CTimeStamp(INT64_MIN) / CTimeStamp(SInt64(-1))).GetMicroseconds(&value);
    // The true quotient, 2^63, does not fit, and a plain C++ division would be undefined here; the
    // stamp keeps INT64_MIN.
    EXPECT_EQ(value, INT64_MIN);

    CTimeStamp stamp(SInt64(100));
    stamp -= CTimeStamp(SInt64(150));
    stamp *= CTimeStamp(SInt64(3));
    stamp.GetRelativeMicroseconds(value, CTimeStamp(SInt64(-50)));
    // 100 - 150 = -50, times 3 is -150, and seen from -50 that is -100.
    EXPECT_EQ(value, -100);

    // Dividing by zero is refused and changes nothing.
    CTimeStamp kept(SInt64(42));
    try {
        kept /= CTimeStamp(SInt64(0));
        ADD_FAILURE() << "dividing by zero did not fail";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, paramErr);
    }
    kept.GetMicroseconds(&value);
    EXPECT_EQ(value, 42);
}

} // namespace
