/*
 * Measures how long a program's event loop leaves an event waiting: a thread posts numbered
 * events, polls until the number comes back through Served, and keeps the longest wait. The
 * threads share the button and its two times under the mutex, and the served number as an atomic;
 * the posted count and its time belong to the probe thread until Stop has joined it. A click needs
 * a button that has been seen and a delay that has passed.
 */
#include "EventProbe.h"

#include "toolbox/base/Clock.h"
#include "toolbox/events/EventQueue.h"
#include "toolbox/events/Events.h"

namespace {

constexpr auto kGap = std::chrono::milliseconds(1);
constexpr auto kPoll = std::chrono::microseconds(200);

void Post(EventKind what, unsigned long message, Point where = Point { 0, 0 })
{
    EventRecord record {};
    record.what = what;
    record.message = message;
    record.when = TickCount();
    record.where = where;
    toolbox::EventQueue::Shared().Post(record);
}

} // namespace

void EventProbe::Start(Clock::duration after)
{
    longest = {};
    pressAfter = after;
    {
        std::lock_guard lock(mutex);
        button.reset();
        seen = pressed = Clock::time_point::max();
    }
    running = true;
    thread = std::thread([this] { Run(); });
}

void EventProbe::Stop()
{
    // Taken before the join, so that the thread's last sleeps do not count as waiting.
    const Clock::time_point end = Clock::now();
    running = false;
    thread.join();
    if (served.load() != posted)
        longest = std::max(longest, end - postedAt);
}

void EventProbe::Served(unsigned long number, std::optional<Point> stopButton)
{
    if (stopButton) {
        std::lock_guard lock(mutex);
        if (!button)
            seen = Clock::now();
        button = stopButton;
    }
    served = number;
}

EventProbe::Clock::time_point EventProbe::ButtonSeen() const
{
    std::lock_guard lock(mutex);
    return seen;
}

EventProbe::Clock::time_point EventProbe::Pressed() const
{
    std::lock_guard lock(mutex);
    return pressed;
}

void EventProbe::PressIfDue()
{
    std::lock_guard lock(mutex);
    // The value max in pressed means not yet clicked, so one Start gives at most one click.
    if (!button || pressed != Clock::time_point::max() || pressAfter == Clock::duration::max()
        || Clock::now() - seen < pressAfter)
        return;
    pressed = Clock::now();
    Post(mouseDown, 0, *button);
    Post(mouseUp, 0, *button);
}

void EventProbe::Run()
{
    while (running) {
        postedAt = Clock::now();
        Post(kKind, ++posted);
        while (running && served.load() != posted) {
            PressIfDue();
            std::this_thread::sleep_for(kPoll);
        }
        if (served.load() == posted)
            longest = std::max(longest, Clock::now() - postedAt);
        PressIfDue();
        std::this_thread::sleep_for(kGap);
    }
}
