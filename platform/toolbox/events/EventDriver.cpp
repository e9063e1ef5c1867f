/*
 * Turns simulated or real input into event records on the shared EventQueue. Clicks, drags and
 * typed text are built from the simpler posts, which all end in Post. Wheel turns go into a list
 * of their own, and DispatchMouseWheel hands them to the handler. Apple event arrivals are routed
 * into the same queue by a connection made during static initialisation.
 */
#include "toolbox/events/EventDriver.h"

#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventQueue.h"
#include "toolbox/events/USKeyboardLayout.h"

#include <mutex>
#include <vector>

namespace {

// The time is that of posting, so records made in a row carry rising or equal ticks.
void Post(EventKind what, unsigned long message, Point where, UInt16 modifiers)
{
    EventRecord event;
    event.what = what;
    event.message = message;
    event.when = TickCount();
    event.where = where;
    event.modifiers = modifiers;
    toolbox::EventQueue::Shared().Post(event);
}

// The message holds the key code in bits 8 to 14 and the character in the low byte: key code 0x24
// with character 0x0D gives 0x240D. Down and up share one message and one place.
void PostKeyStroke(UInt16 keyCode, UInt16 modifiers)
{
    UInt8 ch = toolbox::USKeyboardLayout::Character(keyCode, modifiers);
    unsigned long message = (UInt32(keyCode & 0x7F) << 8) | ch;
    Point where = toolbox::MouseLocation();
    Post(keyDown, message, where, UInt16(modifiers | btnState));
    Post(keyUp, message, where, UInt16(modifiers | btnState));
}

void PostAppleEventArrival(AEEventClass eventClass, AEEventID eventID)
{
    toolbox::PostHighLevelEvent(eventClass, eventID);
}

// Exists for its initialiser, which connects Apple events without a call from the program.
const bool gConnected = [] {
    toolbox::ConnectAppleEvents();
    return true;
}();

} // namespace

namespace toolbox {

void PostMouseMove(Point where)
{
    Post(kMouseMoveRecord, 0, where, 0);
}

void PostMouseDown(Point where, UInt16 modifiers)
{
    // A set btnState means that the button is up, so it is cleared here and set for mouse up and
    // for keys.
    Post(mouseDown, 0, where, UInt16(modifiers & ~btnState));
}

void PostMouseUp(Point where, UInt16 modifiers)
{
    Post(mouseUp, 0, where, UInt16(modifiers | btnState));
}

void PostClick(Point where, UInt16 modifiers)
{
    PostMouseDown(where, modifiers);
    PostMouseUp(where, modifiers);
}

void PostDoubleClick(Point where, UInt16 modifiers)
{
    PostClick(where, modifiers);
    PostClick(where, modifiers);
}

// For points a, b, c this posts down at a, moves to b and c, then up at c. A single point gives a
// click without moves, an empty path nothing.
void PostDrag(const std::vector<Point>& path, UInt16 modifiers)
{
    if (path.empty())
        return;
    PostMouseDown(path.front(), modifiers);
    for (size_t i = 1; i < path.size(); ++i)
        PostMouseMove(path[i]);
    PostMouseUp(path.back(), modifiers);
}

void PostKey(UInt16 keyCode, UInt16 modifiers)
{
    PostKeyStroke(UInt16(keyCode & 0x7F), modifiers);
}

// All characters are looked up before the first is posted, so text with one that the layout can't
// type posts nothing at all. A newline is typed as a return.
bool PostText(const std::string& macRomanText)
{
    std::vector<std::pair<UInt16, UInt16>> strokes;
    for (char c : macRomanText) {
        UInt16 keyCode = 0;
        UInt16 modifiers = 0;
        UInt8 ch = c == '\n' ? UInt8('\r') : UInt8(c);
        if (!USKeyboardLayout::KeyForCharacter(ch, &keyCode, &modifiers))
            return false;
        strokes.emplace_back(keyCode, modifiers);
    }
    for (auto [keyCode, modifiers] : strokes)
        PostKeyStroke(keyCode, modifiers);
    return true;
}

// The record has no field for the ID, so it travels in where, high half in v and low half in h:
// 'oapp' (0x6F617070) becomes v 0x6F61 and h 0x7070.
void PostHighLevelEvent(UInt32 eventClass, UInt32 eventID)
{
    Point where = { SInt16(eventID >> 16), SInt16(eventID & 0xFFFF) };
    Post(kHighLevelEvent, eventClass, where, 0);
}

void ConnectAppleEvents()
{
    SetHighLevelEventPoster(PostAppleEventArrival);
}

void PostSuspendResume(bool resume)
{
    Post(osEvt, (suspendResumeMessage << 24) | (resume ? UInt32(resumeFlag) : 0u), MouseLocation(), 0);
}

namespace {

struct WheelTurn {
    Point where;
    SInt16 notches;
    bool sideways;
    UInt16 modifiers;
};

// The mutex guards both the waiting turns and the handler, as posting and dispatching may happen
// on different threads.
struct Wheel {
    std::mutex mutex;
    std::vector<WheelTurn> turns;
    MouseWheelHandler handler = nullptr;
};

Wheel& TheWheel()
{
    static Wheel wheel;
    return wheel;
}

} // namespace

void PostMouseWheel(Point where, SInt16 notches, bool sideways, UInt16 modifiers)
{
    Wheel& wheel = TheWheel();
    {
        // Held only for the list, and released before Post goes to the event queue.
        std::lock_guard lock(wheel.mutex);
        wheel.turns.push_back({ where, notches, sideways, modifiers });
    }
    // Wakes a program waiting for events.
    Post(kMouseMoveRecord, 0, where, 0);
}

void SetMouseWheelHandler(MouseWheelHandler handler)
{
    std::lock_guard lock(TheWheel().mutex);
    TheWheel().handler = handler;
}

// Takes the waiting turns under the lock but calls the handler without it, so a handler may itself
// post turns or set another handler without deadlock. Turns posted meanwhile wait for the next
// call; with no handler set, the turns taken are dropped.
void DispatchMouseWheel()
{
    Wheel& wheel = TheWheel();
    std::vector<WheelTurn> turns;
    MouseWheelHandler handler;
    {
        std::lock_guard lock(wheel.mutex);
        turns.swap(wheel.turns);
        handler = wheel.handler;
    }
    for (const WheelTurn& turn : turns) {
        if (handler)
            handler(turn.where, turn.notches, turn.sideways, turn.modifiers);
    }
}

} // namespace toolbox
