#pragma once

// The Event Manager: one event queue for the process, the mouse and the keyboard as the events taken
// from it leave them, cursors and the system beep.
//
// Events are posted at the back of the queue (PostEvent, or the driver in EventDriver.h, which a test
// or the X11 window uses as a user's hands). Taking an event (WaitNextEvent, GetNextEvent) returns, in
// this order: pending activate and deactivate events of windows, the first posted event that the mask
// accepts, an update event for the frontmost visible window whose update region is not empty, an
// osEvt mouse-moved event when the mouse lies outside the caller's mouse region, else a null event.
// Mouse and keyboard state (GetMouse, Button, GetKeys, modifiers) change only as posted events are
// taken, so a tracking loop sees a posted drag unfold one step at a time: each look at the button
// (Button, StillDown, WaitMouseUp) takes the hand's next mouse movement from the queue, and GetMouse
// reports where that left the mouse. Other events (keys pressed during the drag) stay queued for whoever
// reads them and never hold the mouse up. A mouse-up next in the hand's order counts as the button
// released but stays queued until WaitMouseUp or an event call takes it; so does a queued press (the
// release before it was lost), and a release that left the queue unseen (flushed).

#include "toolbox/quickdraw/QuickDraw.h"

typedef UInt16 EventKind;
typedef UInt16 EventMask;
typedef UInt16 EventModifiers;

enum {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23
};

enum {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 0x0400,
    osMask = 1 << osEvt,
    everyEvent = 0xFFFF
};

enum {
    activeFlag = 0x0001,
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000
};

enum : UInt32 {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
    osEvtMessageMask = 0xFF000000,
    mouseMovedMessage = 0x00FA,
    suspendResumeMessage = 0x0001,
    resumeFlag = 1
};

// The virtual key codes of the modifier keys (bits of the key map).
enum {
    kVKCommand = 55,
    kVKShift = 56,
    kVKCapsLock = 57,
    kVKOption = 58,
    kVKControl = 59,
    kVKReturn = 36,
    kVKTab = 48,
    kVKSpace = 49,
    kVKDelete = 51,
    kVKEscape = 53,
    kVKPeriod = 47
};

// PostEvent's refusal of a kind that cannot be posted.
enum { evtNotEnb = 1 };

// message is wide enough to hold a window reference (update and activate events).
struct EventRecord {
    EventKind what;
    unsigned long message;
    UInt32 when;
    Point where;
    EventModifiers modifiers;
};

// Waits at most sleep ticks for an event the mask accepts (the virtual clock is advanced instead of
// waiting), running due timers meanwhile. mouseRgn (global; may be null) asks for a mouse-moved osEvt
// when the mouse is outside it. False for a null event.
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn);
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
// What GetNextEvent would return, the event left where it is.
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
// Posts an event at the current mouse place and modifiers: noErr; evtNotEnb for kinds that cannot be
// posted (null, update, activate).
OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
// Removes the posted events of whichMask up to the first event of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);

// The mouse in the current port's local coordinates, and in global ones.
void GetMouse(Point* mouseLoc);
void GetGlobalMouse(Point* globalMouse);
Boolean Button();
// True while the button stays down from the press being handled. With nothing of the hand queued it waits a
// tick; without a live event source, a minute of such silence counts as the button let go.
Boolean StillDown();
// As StillDown; when the button was released, also removes the mouse-up from the queue.
Boolean WaitMouseUp();
// Waits while the button is down for the mouse to move away from initialGlobalMouse by more than two
// pixels: true when it did, false when the button was released first.
Boolean WaitMouseMoved(Point initialGlobalMouse);

// The keys held down, one bit per virtual key code: byte code / 8, bit code % 8 from the least
// significant bit.
typedef UInt32 KeyMap[4];
typedef UInt8 KeyMapByteArray[16];
void GetKeys(KeyMap theKeys);
// The modifier keys and the button as event modifiers (btnState set while the button is up).
UInt32 GetCurrentKeyModifiers();
UInt32 GetCurrentEventKeyModifiers();

// The character a key gives on the fixed US layout: transData is ignored. keycode holds the virtual
// key code in bits 0-6, bit 7 set for a key release, the modifier bits (shift, caps lock, option) in
// bits 8-15 as in event modifiers. Returns the Mac Roman character in the low byte (0 for a key
// without one); *state is cleared (no dead keys).
UInt32 KeyTranslate(const void* transData, UInt16 keycode, UInt32* state);
// True, with the event removed, when the queue holds command-period or escape; other events stay. True as well once
// a watched signal came (one asking the program to end), so that every wait a user can cancel ends on it.
Boolean CheckEventQueueForUserCancel();

// Ticks before a held key repeats, and between repeats.
SInt16 LMGetKeyThresh();
SInt16 LMGetKeyRepThresh();

// The system beep: counted for tests (toolbox::BeepCount), otherwise silent.
void SysBeep(short duration);

// ---- Cursors --------------------------------------------------------------------------------------------

typedef UInt16 Bits16[16];
struct Cursor {
    Bits16 data;
    Bits16 mask;
    Point hotSpot;
};
typedef Cursor* CursPtr;
typedef CursPtr* CursHandle;

enum { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

typedef UInt32 ThemeCursor;
enum {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
    kThemeAliasArrowCursor = 2,
    kThemeContextualMenuArrowCursor = 3,
    kThemeIBeamCursor = 4,
    kThemeCrossCursor = 5,
    kThemePlusCursor = 6,
    kThemeWatchCursor = 7,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemeCountingUpHandCursor = 11,
    kThemeCountingDownHandCursor = 12,
    kThemeCountingUpAndDownHandCursor = 13,
    kThemeSpinningCursor = 14,
    kThemeResizeLeftCursor = 15,
    kThemeResizeRightCursor = 16,
    kThemeResizeLeftRightCursor = 17
};

void InitCursor();
void SetCursor(const Cursor* crsr);
// 'CURS' id from the resource chain, or one of the built-in cursors 1-4. Null when there is none.
CursHandle GetCursor(short cursorID);
OSStatus SetThemeCursor(ThemeCursor inCursor);
// One step of an animated theme cursor (the watch, the counting hands, the spinner).
OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep);
void HideCursor();
void ShowCursor();
void ObscureCursor();

namespace toolbox {

UInt32 BeepCount();

// Where the mouse is now, global, without taking a movement from the queue.
Point MouseLocation();
// Where the last press taken from the queue went down, global, however far the mouse has moved since.
Point PressLocation();

// The cursor last set: a theme cursor (kind Theme, with its animation step), a cursor record (kind
// Custom, its hot spot and data remembered) or the arrow.
struct CursorState {
    enum Kind { Arrow, Theme, Custom } kind = Arrow;
    ThemeCursor theme = kThemeArrowCursor;
    UInt32 animationStep = 0;
    Cursor custom {};
    int hideLevel = 0;
};
const CursorState& CurrentCursor();

// What a tracking loop with the button up (a menu left open by a click) saw of the hand.
enum class HandAction { moved, event, none, gone };
// Takes the hand's next mouse movement (moved: the mouse is where it led), else the first event of mask
// (event: removed into *event), else waits up to a tick for a post with due timers running (none). Without a
// live event source (and always under the virtual clock, where nobody can post while the program waits) a
// minute of such silence answers gone: the loop ends instead of hanging.
HandAction AwaitHand(EventMask mask, EventRecord* event);
// Escape, or command-period.
bool IsUserCancel(const EventRecord& event);

// Another source of a user's input (the X11 window), read on the main thread at each pass of the event
// loop and of a mouse-tracking wait. It answers the descriptor its input arrives on (-1: none, it is not
// live); the waits of the event loop end as soon as that descriptor has input. Returns the pump installed
// before.
typedef int (*EventSourcePump)();
EventSourcePump SetEventSourcePump(EventSourcePump pump);

// Empties the queue, returns mouse, keyboard, cursor and beep count to their starting state and connects
// Apple events to the queue again (tests).
void ResetEvents();

} // namespace toolbox
