/*
 * Keeps an up-time in microseconds, from which ticks and delays are derived, and a date. The
 * up-time comes either from the monotonic clock or from a virtual count that moves only when
 * AdvanceClock or Delay pushes it. A date that has been set follows the up-time, virtual or not;
 * otherwise the date is the system's local time. All of it shares one ClockState, whose mutex is
 * held for everything but plain up-time reads.
 */
#include "toolbox/base/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace toolbox {

namespace {

constexpr UInt64 kMicrosecondsPerSecond = 1000000;
constexpr UInt64 kTicksPerSecond = 60;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr SInt64 kUnixToMacEpoch = 2082844800;

// The mutex orders the clock's changes; the up-time is read without it (every image's unlock asks for it), so
// the fields it reads are atomic, each switch of virtualOn published after the time it switches to.
struct ClockState {
    std::mutex mutex;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<UInt64> realOffset = 0; // added to the monotonic time so that switching back never runs backwards
    std::atomic<bool> virtualOn = false;
    std::atomic<UInt64> virtualNow = 0;
    bool dateSet = false;
    SInt64 dateBase = 0; // the set date, in Mac microseconds, at up-time 0 (kept exact: the date ticks over whole
                         // seconds after it was set, whatever fraction of a second the up-time had then)
};

ClockState& State()
{
    // Built at the first call into the clock, which thereby fixes up-time 0.
    static ClockState state;
    return state;
}

UInt64 RealMicroseconds(const ClockState& state)
{
    auto elapsed = std::chrono::steady_clock::now() - state.start;
    return UInt64(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count())
        + state.realOffset.load(std::memory_order_relaxed);
}

UInt64 NowLocked(const ClockState& state)
{
    // UpTimeMicroseconds calls this without the mutex. The acquire pairs with the release in
    // UseVirtualClock, so whoever sees the switch also sees the time or offset stored before it.
    return state.virtualOn.load(std::memory_order_acquire) ? state.virtualNow.load(std::memory_order_relaxed)
                                                           : RealMicroseconds(state);
}

SInt64 WallClockMacSeconds()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // Adding the zone's offset makes the count one of local time rather than UTC.
    return SInt64(now) + local.tm_gmtoff + kUnixToMacEpoch;
}

} // namespace

UInt32 TicksAt(UInt64 microseconds)
{
    return UInt32(microseconds * kTicksPerSecond / kMicrosecondsPerSecond);
}

UInt64 StartOfTick(UInt64 ticks)
{
    // Rounds up, so that TicksAt gives the same tick back: tick 1 starts at 16667, since 16666
    // still counts as tick 0.
    return (ticks * kMicrosecondsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
}

UInt64 UpTimeMicroseconds()
{
    return NowLocked(State());
}

void UseVirtualClock(bool on)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    if (on == state.virtualOn)
        return;
    if (on) {
        UInt64 real = RealMicroseconds(state);
        UInt64 tick = TicksAt(real);
        // The virtual clock starts exactly on a tick, the current one or the next, so it never
        // steps back: 20000 lies inside tick 1 and becomes 33334, the start of tick 2.
        state.virtualNow.store(StartOfTick(StartOfTick(tick) == real ? tick : tick + 1), std::memory_order_relaxed);
    } else {
        UInt64 real = RealMicroseconds(state);
        const UInt64 reached = state.virtualNow.load(std::memory_order_relaxed);
        // If virtual time ran ahead, the real clock is moved up to it: 5 s reached against 3 s
        // real adds 2 s to the offset.
        if (reached > real)
            state.realOffset.fetch_add(reached - real, std::memory_order_relaxed);
    }
    state.virtualOn.store(on, std::memory_order_release);
}

bool UsingVirtualClock()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.virtualOn;
}

void AdvanceClock(UInt64 microseconds)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    // Has no effect while the real clock runs.
    if (state.virtualOn)
        state.virtualNow += microseconds;
}

UInt32 ClockDateTime()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    SInt64 seconds
        = state.dateSet ? (state.dateBase + SInt64(NowLocked(state))) / SInt64(kMicrosecondsPerSecond) : WallClockMacSeconds();
    return UInt32(seconds);
}

void SetClockDateTime(UInt32 macSeconds)
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.dateSet = true;
    // Set to 100 s at up-time 2.5 s, the base is 97.5 s; the date then turns 101 at up-time 3.5 s.
    state.dateBase = SInt64(macSeconds) * SInt64(kMicrosecondsPerSecond) - SInt64(NowLocked(state));
}

void ClearClockDateTime()
{
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.dateSet = false;
}

} // namespace toolbox

UInt32 TickCount()
{
    return toolbox::TicksAt(toolbox::UpTimeMicroseconds());
}

void Microseconds(UnsignedWide* microTickCount)
{
    UInt64 now = toolbox::UpTimeMicroseconds();
    microTickCount->hi = UInt32(now >> 32);
    microTickCount->lo = UInt32(now);
}

void Delay(UInt32 numTicks, UInt32* finalTicks)
{
    using namespace toolbox;
    ClockState& state = State();
    std::unique_lock lock(state.mutex);
    // Counts tick boundaries, not whole tick lengths: one tick asked for at 20000 ends at 33334,
    // after 13334 microseconds. Zero ticks gives a deadline already reached.
    UInt64 deadline = StartOfTick(UInt64(TicksAt(NowLocked(state))) + numTicks);
    if (state.virtualOn) {
        // Virtual time jumps to the deadline without sleeping.
        if (state.virtualNow < deadline)
            state.virtualNow = deadline;
    } else {
        for (UInt64 now = RealMicroseconds(state); now < deadline; now = RealMicroseconds(state)) {
            // The mutex is released for the sleep so that other threads can use the clock, and the
            // time is read afresh afterwards.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(deadline - now));
            lock.lock();
        }
    }
    if (finalTicks)
        *finalTicks = TicksAt(NowLocked(state));
}

UInt32 GetDblTime()
{
    // In ticks: half a second.
    return 30;
}

UInt32 GetCaretTime()
{
    return 32;
}
