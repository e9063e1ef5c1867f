#pragma once

// The event loop seen from a thread of its own: events of a kind of the bench's own are posted one at a time, the
// next shortly after the program served the last, and the longest wait is kept; once the program has shown a
// progress window's Stop button, a click on it can be posted at a chosen moment, as a user's hand would.

#include "toolbox/base/MacTypes.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

class EventProbe {
public:
    using Clock = std::chrono::steady_clock;
    // An event kind no part of the system posts: the switchboard hands it to DoOtherEvent.
    static constexpr short kKind = 12;

    // Probes from now on, and a click on Stop pressAfter past the moment it was first seen (never for max).
    void Start(Clock::duration pressAfter = Clock::duration::max());
    // Ends the thread: a probe still waiting has waited until now.
    void Stop();
    // On the main thread, when the program serves a probe: its number, and the place of the Stop button shown.
    void Served(unsigned long number, std::optional<Point> stopButton);

    Clock::duration Longest() const { return longest; }
    // When the Stop button was first seen and when it was clicked; max for never.
    Clock::time_point ButtonSeen() const;
    Clock::time_point Pressed() const;

private:
    void Run();
    void PressIfDue();

    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<unsigned long> served { 0 };
    unsigned long posted = 0;
    Clock::time_point postedAt {};
    Clock::duration longest {};
    Clock::duration pressAfter = Clock::duration::max();
    mutable std::mutex mutex;
    std::optional<Point> button;
    Clock::time_point seen = Clock::time_point::max(), pressed = Clock::time_point::max();
};
