#include "toolbox/events/Events.h"

#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/EventQueue.h"
#include "toolbox/events/Signals.h"
#include "toolbox/events/Timer.h"
#include "toolbox/events/USKeyboardLayout.h"
#include "toolbox/events/WindowEventSource.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

// The Event Manager over the one queue: taking events in the Mac's order, the mouse and the keyboard
// as the taken events leave them, cursors and the beep.

namespace {

toolbox::WindowEventSource& WindowEvents()
{
    static toolbox::WindowEventSource source;
    return source;
}

constexpr UInt16 kKeyModifierMask = cmdKey | shiftKey | alphaLock | optionKey | controlKey;
constexpr UInt64 kMaxTrackingSilence = 60 * 1000000;

struct InputState {
    Point mouse { 100, 100 };
    // Where the button last went down.
    Point press { 100, 100 };
    bool button = false;
    UInt16 modifiers = 0;
    std::bitset<128> keys;
    UInt32 beeps = 0;
    toolbox::CursorState cursor;
    // When a tracking loop began to wait with nothing of the hand queued (none: it is not waiting).
    std::optional<UInt64> silentSince;
};

toolbox::EventSourcePump gEventSourcePump = nullptr;

// The source's descriptor, or -1.
int PumpEventSource()
{
    return gEventSourcePump ? gEventSourcePump() : -1;
}

InputState& Input()
{
    static InputState state;
    return state;
}

toolbox::EventQueue& Queue()
{
    return toolbox::EventQueue::Shared();
}

UInt16 CurrentModifiers()
{
    return UInt16(Input().modifiers | (Input().button ? 0 : btnState));
}

// What an event taken from the queue does to the mouse and the keyboard.
void Apply(const EventRecord& event)
{
    InputState& input = Input();
    switch (event.what) {
    case toolbox::kMouseMoveRecord:
        input.mouse = event.where;
        return;
    case mouseDown:
    case mouseUp:
        input.mouse = event.where;
        input.button = event.what == mouseDown;
        if (input.button)
            input.press = event.where;
        break;
    case keyDown:
    case autoKey:
    case keyUp:
        input.keys.set((event.message & keyCodeMask) >> 8 & 0x7F, event.what != keyUp);
        break;
    default:
        return;
    }
    input.modifiers = event.modifiers & kKeyModifierMask;
}

void ApplyMoves(const std::deque<Point>& moves)
{
    for (Point where : moves)
        Input().mouse = where;
}

// Takes the hand's next movement, so that every reading of the mouse sees the next step of a posted drag.
bool StepMouse()
{
    EventRecord next;
    if (!Queue().NextOfHand(&next) || next.what != toolbox::kMouseMoveRecord)
        return false;
    Queue().TakeNextOfHand();
    Apply(next);
    return true;
}

// Takes every movement at the front of the queue (the program is idle and reads no steps).
void CatchUpMouse()
{
    EventRecord front;
    while (Queue().Front(&front) && front.what == toolbox::kMouseMoveRecord) {
        Queue().PopFront();
        Apply(front);
    }
}

// The hand's next action is a press or a release: either way the press being followed has ended (a new press
// means its release was lost on the way).
bool PressEnded()
{
    EventRecord next;
    return Queue().NextOfHand(&next) && next.what != toolbox::kMouseMoveRecord;
}

void MakeEvent(EventRecord* event, EventKind what, unsigned long message)
{
    event->what = what;
    event->message = message;
    event->when = TickCount();
    event->where = Input().mouse;
    event->modifiers = CurrentModifiers();
}

bool NextEvent(EventMask mask, EventRecord* event, bool remove, RgnHandle mouseRgn)
{
    if ((mask & activMask) && WindowEvents().nextActivate && WindowEvents().nextActivate(event, remove))
        return true;
    std::deque<Point> moves;
    if (Queue().Find(mask, event, remove, &moves)) {
        ApplyMoves(moves);
        if (remove)
            Apply(*event);
        return true;
    }
    if ((mask & updateMask) && WindowEvents().nextUpdate && WindowEvents().nextUpdate(event))
        return true;
    if (remove)
        CatchUpMouse();
    if (mouseRgn && (mask & osMask) && !PtInRgn(Input().mouse, mouseRgn)) {
        MakeEvent(event, osEvt, mouseMovedMessage << 24);
        return true;
    }
    MakeEvent(event, nullEvent, 0);
    return false;
}

// The start of the tick after the one running at the up-time now.
UInt64 NextTickStart(UInt64 now)
{
    return toolbox::StartOfTick(UInt64(toolbox::TicksAt(now)) + 1);
}

// Waits until the deadline, the next timer, a post or input from the source. A timer that stays due
// without firing (one that belongs to another thread) must not stop the clock: the wait then lasts until
// the next tick at most.
void WaitUntil(UInt64 deadline, UInt64 postCount, int sourceDescriptor)
{
    UInt64 now = toolbox::UpTimeMicroseconds();
    UInt64 until = std::min(deadline, toolbox::NextTimerDue());
    if (until <= now)
        until = std::min(deadline, NextTickStart(now));
    if (toolbox::UsingVirtualClock())
        toolbox::AdvanceClock(until - now);
    else
        Queue().WaitForPost(until, postCount, sourceDescriptor);
}

void HandActed()
{
    Input().silentSince.reset();
}

// Waits until the next tick for the hand to act while a tracking loop has nothing of it queued. A live source (the X11 window)
// reports every release, even one it lost on the way, so the wait lasts as long as the hand holds the button.
// Without one, a minute of silence answers false: the hand has gone, and the loop ends instead of hanging. Under the
// virtual clock nobody can post while the program waits, so that minute passes on the virtual clock.
bool WaitForHand(int sourceDescriptor)
{
    UInt64 now = toolbox::UpTimeMicroseconds();
    if (!Input().silentSince)
        Input().silentSince = now;
    bool virtualClock = toolbox::UsingVirtualClock();
    if (virtualClock)
        toolbox::AdvanceClock(NextTickStart(now) - now);
    else
        Queue().WaitForPost(NextTickStart(now), Queue().PostCount(), sourceDescriptor);
    if ((sourceDescriptor >= 0 && !virtualClock)
        || toolbox::UpTimeMicroseconds() - *Input().silentSince < kMaxTrackingSilence)
        return true;
    HandActed();
    return false;
}

} // namespace

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn)
{
    if (!theEvent)
        return false;
    // The sleep ends when TickCount has gone up by sleep.
    UInt64 deadline = toolbox::StartOfTick(UInt64(TickCount()) + sleep);
    for (;;) {
        // Timers first, so that the source shows what they drew before the loop waits.
        toolbox::DispatchCaughtSignals();
        toolbox::RunDueTimers();
        int sourceDescriptor = PumpEventSource();
        if (eventMask & mDownMask)
            toolbox::DispatchMouseWheel();
        UInt64 postCount = Queue().PostCount();
        if (NextEvent(eventMask, theEvent, true, mouseRgn))
            return theEvent->what != nullEvent;
        if (toolbox::UpTimeMicroseconds() >= deadline)
            return false;
        WaitUntil(deadline, postCount, sourceDescriptor);
    }
}

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent)
{
    return theEvent && NextEvent(eventMask, theEvent, true, nullptr);
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent)
{
    return theEvent && NextEvent(eventMask, theEvent, false, nullptr);
}

OSErr PostEvent(EventKind eventNum, UInt32 eventMsg)
{
    if (eventNum == nullEvent || eventNum == updateEvt || eventNum == activateEvt || !toolbox::MaskOfKind(eventNum))
        return evtNotEnb;
    EventRecord event;
    MakeEvent(&event, eventNum, eventMsg);
    Queue().Post(event);
    return noErr;
}

void FlushEvents(EventMask whichMask, EventMask stopMask)
{
    Queue().Flush(whichMask, stopMask);
}

void GetGlobalMouse(Point* globalMouse)
{
    if (!globalMouse)
        return;
    // A queued press or release has already happened to the hand on the mouse.
    EventRecord next;
    bool pending = Queue().NextOfHand(&next) && next.what != toolbox::kMouseMoveRecord;
    *globalMouse = pending ? next.where : Input().mouse;
}

void GetMouse(Point* mouseLoc)
{
    if (!mouseLoc)
        return;
    GetGlobalMouse(mouseLoc);
    GlobalToLocal(mouseLoc);
}

Boolean Button()
{
    // A loop that only asks Button() still hears the window's release (or the loss of its grab).
    if (Input().button)
        PumpEventSource();
    // A movement taken now happened before any release queued behind it.
    bool moved = StepMouse();
    if (!Input().button)
        return false;
    if (moved)
        return true;
    if (PressEnded())
        return false;
    // Nothing of the hand queued: a release that left the queue unseen (flushed by another loop) still let go.
    if (!Queue().HandDown())
        Input().button = false;
    return Input().button;
}

Boolean StillDown()
{
    toolbox::RunDueTimers();
    int sourceDescriptor = PumpEventSource();
    if (!Button())
        return false;
    EventRecord next;
    if (Queue().NextOfHand(&next)) {
        HandActed();
        return true;
    }
    // Nothing of the hand queued while the button is held (keys wait for whoever reads them).
    if (WaitForHand(sourceDescriptor))
        return true;
    Input().button = false;
    return false;
}

Boolean WaitMouseUp()
{
    if (StillDown())
        return true;
    EventRecord release;
    if (Queue().NextOfHand(&release) && release.what == mouseUp) {
        Queue().TakeNextOfHand();
        Apply(release);
    }
    return false;
}

Boolean WaitMouseMoved(Point initialGlobalMouse)
{
    while (StillDown()) {
        Point now;
        GetGlobalMouse(&now);
        if (std::abs(now.h - initialGlobalMouse.h) > 2 || std::abs(now.v - initialGlobalMouse.v) > 2)
            return true;
    }
    return false;
}

void GetKeys(KeyMap theKeys)
{
    if (!theKeys)
        return;
    KeyMapByteArray bytes {};
    auto set = [&](int code) { bytes[code / 8] = UInt8(bytes[code / 8] | (1u << (code % 8))); };
    for (int code = 0; code < 128; ++code) {
        if (Input().keys.test(size_t(code)))
            set(code);
    }
    const std::pair<UInt16, int> modifierKeys[] = { { cmdKey, kVKCommand }, { shiftKey, kVKShift },
        { alphaLock, kVKCapsLock }, { optionKey, kVKOption }, { controlKey, kVKControl } };
    for (auto [modifier, code] : modifierKeys) {
        if (Input().modifiers & modifier)
            set(code);
    }
    std::memcpy(theKeys, bytes, sizeof bytes);
}

UInt32 GetCurrentKeyModifiers()
{
    return CurrentModifiers();
}

UInt32 GetCurrentEventKeyModifiers()
{
    return CurrentModifiers();
}

UInt32 KeyTranslate(const void*, UInt16 keycode, UInt32* state)
{
    if (state)
        *state = 0;
    if (keycode & 0x80)
        return 0;
    return toolbox::USKeyboardLayout::Character(keycode & 0x7F, keycode & 0xFF00);
}

Boolean CheckEventQueueForUserCancel()
{
    if (toolbox::FirstCaughtSignal())
        return true;
    EventRecord cancel;
    return Queue().RemoveFirst(toolbox::IsUserCancel, &cancel);
}

SInt16 LMGetKeyThresh()
{
    return 24;
}

SInt16 LMGetKeyRepThresh()
{
    return 6;
}

void SysBeep(short)
{
    ++Input().beeps;
}

void InitCursor()
{
    toolbox::CursorState& cursor = Input().cursor;
    cursor.kind = toolbox::CursorState::Arrow;
    cursor.theme = kThemeArrowCursor;
    cursor.animationStep = 0;
    cursor.hideLevel = 0;
}

void SetCursor(const Cursor* crsr)
{
    if (!crsr)
        return;
    Input().cursor.kind = toolbox::CursorState::Custom;
    Input().cursor.custom = *crsr;
}

CursHandle GetCursor(short cursorID)
{
    Handle resource = GetResource(FOUR_CHAR_CODE("CURS"), cursorID);
    if (resource && GetHandleSize(resource) >= Size(sizeof(Cursor)))
        return reinterpret_cast<CursHandle>(resource);
    if (cursorID < iBeamCursor || cursorID > watchCursor)
        return nullptr;
    // The built-in cursors: blank pictures with the hot spot in the middle, told apart by their first row.
    static CursHandle builtIn[watchCursor + 1] = {};
    if (!builtIn[cursorID]) {
        builtIn[cursorID] = reinterpret_cast<CursHandle>(NewHandleClear(sizeof(Cursor)));
        if (builtIn[cursorID]) {
            (**builtIn[cursorID]).data[0] = UInt16(cursorID);
            (**builtIn[cursorID]).hotSpot = { 8, 8 };
        }
    }
    return builtIn[cursorID];
}

OSStatus SetThemeCursor(ThemeCursor inCursor)
{
    return SetAnimatedThemeCursor(inCursor, 0);
}

OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep)
{
    if (inCursor > kThemeResizeLeftRightCursor)
        return paramErr;
    toolbox::CursorState& cursor = Input().cursor;
    cursor.kind = inCursor == kThemeArrowCursor ? toolbox::CursorState::Arrow : toolbox::CursorState::Theme;
    cursor.theme = inCursor;
    cursor.animationStep = inAnimationStep;
    return noErr;
}

void HideCursor()
{
    ++Input().cursor.hideLevel;
}

void ShowCursor()
{
    if (Input().cursor.hideLevel > 0)
        --Input().cursor.hideLevel;
}

void ObscureCursor()
{
}

namespace toolbox {

HandAction AwaitHand(EventMask mask, EventRecord* event)
{
    toolbox::RunDueTimers();
    int sourceDescriptor = PumpEventSource();
    if (StepMouse()) {
        HandActed();
        return HandAction::moved;
    }
    if (NextEvent(mask & ~(activMask | updateMask), event, true, nullptr)) {
        HandActed();
        return HandAction::event;
    }
    return WaitForHand(sourceDescriptor) ? HandAction::none : HandAction::gone;
}

bool IsUserCancel(const EventRecord& event)
{
    if (event.what != keyDown && event.what != autoKey)
        return false;
    UInt8 ch = UInt8(event.message & charCodeMask);
    return ch == 0x1B || (ch == '.' && (event.modifiers & cmdKey));
}

void SetWindowEventSource(const WindowEventSource& source)
{
    WindowEvents() = source;
}

UInt32 BeepCount()
{
    return Input().beeps;
}

Point MouseLocation()
{
    return Input().mouse;
}

Point PressLocation()
{
    return Input().press;
}

const CursorState& CurrentCursor()
{
    return Input().cursor;
}

EventSourcePump SetEventSourcePump(EventSourcePump pump)
{
    return std::exchange(gEventSourcePump, pump);
}

void ResetEvents()
{
    Queue().Clear();
    Input() = InputState();
    ConnectAppleEvents();
}

} // namespace toolbox
