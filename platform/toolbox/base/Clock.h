#pragma once

// The system clocks: ticks (1/60 s) and microseconds since start-up, and the local date and time.
//
// One clock serves the whole process. It runs on the monotonic clock unless a test switches it to the
// virtual clock, which starts at the beginning of a tick and stands still until AdvanceClock moves it; while
// it is on, Delay advances it instead of sleeping, to the very start of the tick it waits for, so that sixty
// one-tick delays make exactly one second. The up-time never runs backwards, also across switches. The date and time
// (GetDateTime) follow the system's wall clock in local time unless a date has been set; a set date
// then moves on with the up-time.

#include "toolbox/base/MacTypes.h"

UInt32 TickCount();
void Microseconds(UnsignedWide* microTickCount);

// Waits numTicks ticks; *finalTicks (when given) receives the tick count at the end.
void Delay(UInt32 numTicks, UInt32* finalTicks);

// The longest interval between the clicks of a double click, and the caret's blink interval, in ticks.
UInt32 GetDblTime();
UInt32 GetCaretTime();

namespace toolbox {

// Microseconds since start-up.
UInt64 UpTimeMicroseconds();

// The tick count at an up-time (whole ticks, rounded down), and the first up-time at which the count reaches
// ticks (rounded up): TicksAt(StartOfTick(n)) is n and TicksAt(StartOfTick(n) - 1) is n - 1.
UInt32 TicksAt(UInt64 microseconds);
UInt64 StartOfTick(UInt64 ticks);

void UseVirtualClock(bool on);
bool UsingVirtualClock();

// Moves the virtual clock forward; does nothing while the real clock runs.
void AdvanceClock(UInt64 microseconds);

// Local date-time clock, in seconds since 1904-01-01 00:00:00 local time.
UInt32 ClockDateTime();
void SetClockDateTime(UInt32 macSeconds);

// Returns to the system's wall clock for the date and time.
void ClearClockDateTime();

} // namespace toolbox
