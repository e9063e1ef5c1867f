/*
 * Checks the clock behind the microsecond, tick and date calls, both as a virtual clock that moves
 * only when told to and as the real one. The tick conversions are tried by themselves, at the
 * edges where rounding matters. The choice of clock and the date set on it outlast a test, so the
 * fixture and the tests put them back.
 */
#include "toolbox/base/Clock.h"
#include "toolbox/base/DateTimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

UInt64 MicrosecondsNow()
{
    UnsignedWide now;
    Microseconds(&now);
    // The count comes in two 32-bit halves; the high one is widened first, or the shift would lose
    // it.
    return (UInt64(now.hi) << 32) | now.lo;
}

class VirtualClock : public testing::Test {
protected:
    void SetUp() override { toolbox::UseVirtualClock(true); }
    void TearDown() override { toolbox::UseVirtualClock(false); }
};

TEST_F(VirtualClock, StandsStillUntilAdvanced)
{
    UInt64 start = MicrosecondsNow();
    UInt32 ticks = TickCount();
    EXPECT_EQ(MicrosecondsNow(), start);
    toolbox::AdvanceClock(1000000);
    EXPECT_EQ(MicrosecondsNow(), start + 1000000);
    // A second is exactly 60 ticks, so the count rises by 60 wherever in a tick it began.
    EXPECT_EQ(TickCount(), ticks + 60);
}

TEST_F(VirtualClock, DelayAdvancesInsteadOfSleeping)
{
    auto realStart = std::chrono::steady_clock::now();
    UInt32 start = TickCount();
    UInt32 finalTicks = 0;
    Delay(600, &finalTicks); // ten seconds
    EXPECT_EQ(finalTicks, start + 600);
    EXPECT_EQ(TickCount(), start + 600);
    Delay(0, nullptr);
    EXPECT_EQ(TickCount(), start + 600);
    // Far less than the ten seconds asked for, which shows that nothing slept, with room for a
    // slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

// Ticks and microseconds convert both ways with the same rounding, so that a wait to the start of tick n is
// counted as tick n, and a microsecond earlier as the tick before.
TEST(TickConversion, TheStartOfEachTickIsTheFirstMicrosecondCountedAsIt)
{
    // Whole seconds and their neighbours, where the division does and does not come out even, and
    // the upper end of a 32-bit count.
    const UInt64 ticks[] = { 1, 2, 3, 59, 60, 61, 3599, 3600, 1801, UInt64(1) << 31, 0xFFFFFFFF };
    EXPECT_EQ(toolbox::StartOfTick(0), 0u);
    EXPECT_EQ(toolbox::TicksAt(0), 0u);
    for (UInt64 n : ticks) {
        UInt64 start = toolbox::StartOfTick(n);
        EXPECT_EQ(toolbox::TicksAt(start), n) << n;
        EXPECT_EQ(toolbox::TicksAt(start - 1), n - 1) << n;
        // Tick 1 is due at 1000000 / 60 = 16666.67 and so starts at 16667: 16667 * 60 is 1000020,
        // within the 1000059 allowed.
        EXPECT_LE(start * 60, n * 1000000 + 59) << n << ": the start is rounded up, never further";
    }
    EXPECT_EQ(toolbox::StartOfTick(60), 1000000u) << "sixty ticks are exactly a second";
    EXPECT_EQ(toolbox::StartOfTick(3 * 60 * 60), 180000000u);
}

// Stepped a tick at a time, the virtual clock counts every tick once and never drifts from the seconds, from
// whatever point of a tick it starts.
TEST_F(VirtualClock, StartsOnATickAndOneTickDelaysMakeExactSeconds)
{
    UInt64 start = MicrosecondsNow();
    EXPECT_EQ(toolbox::StartOfTick(TickCount()), start);
    // No offset, the least one, about half a tick and nearly a whole one.
    for (UInt64 into : { UInt64(0), UInt64(1), UInt64(8333), UInt64(16666) }) {
        toolbox::AdvanceClock(into);
        UInt32 first = TickCount();
        for (UInt32 n = 1; n <= 120; ++n) {
            Delay(1, nullptr);
            ASSERT_EQ(TickCount(), first + n) << into << " µs into a tick";
        }
        // 120 ticks are two seconds. The sum is taken from the start of the first tick, not from
        // the offset, since a one-tick delay ends where the next tick starts.
        EXPECT_EQ(MicrosecondsNow(), toolbox::StartOfTick(first) + 2000000) << into << " µs into a tick";
    }
}

TEST_F(VirtualClock, NeverRunsBackwardsWhenSwitchedOff)
{
    // An hour ahead of real time, so that a real clock resuming its own count would be seen to
    // step back.
    toolbox::AdvanceClock(UInt64(3600) * 1000000);
    UInt64 late = MicrosecondsNow();
    toolbox::UseVirtualClock(false);
    EXPECT_GE(MicrosecondsNow(), late);
    EXPECT_FALSE(toolbox::UsingVirtualClock());
    toolbox::AdvanceClock(UInt64(3600) * 1000000); // ignored by the real clock
    // A minute of slack for the real time that passes, yet far below the hour that must be
    // ignored.
    EXPECT_LT(MicrosecondsNow(), late + UInt64(60) * 1000000);
}

TEST_F(VirtualClock, SetDateMovesWithTheUpTime)
{
    const UInt32 date = 3880274829; // 2026-12-16 14:07:09
    toolbox::SetClockDateTime(date);
    UInt32 secs = 0;
    GetDateTime(&secs);
    EXPECT_EQ(secs, date);
    toolbox::AdvanceClock(2500000);
    EXPECT_EQ(ReadDateTime(&secs), noErr);
    // Of the 2.5 seconds only the two whole ones show.
    EXPECT_EQ(secs, date + 2);
    toolbox::ClearClockDateTime();
}

TEST(RealClock, DelayWaitsTheTicks)
{
    auto realStart = std::chrono::steady_clock::now();
    UInt32 start = TickCount();
    UInt32 finalTicks = 0;
    Delay(3, &finalTicks);
    EXPECT_GE(finalTicks, start + 3);
    // Three ticks are 50 ms, but a wait begun late in a tick may last little more than two, about
    // 33 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(30));
}

TEST(RealClock, FixedUserInterfaceIntervals)
{
    EXPECT_EQ(GetDblTime(), 30u);
    EXPECT_EQ(GetCaretTime(), 32u);
}

} // namespace
