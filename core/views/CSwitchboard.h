#pragma once

#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/Events.h"

// Fetches one event at a time and sends it where it belongs: mouse-downs to the desktop, keys to the gopher or,
// with the command key, through the menu bar, updates and activations to the window object, suspend and resume
// to the application, high-level events to the Apple Event Manager. It also installs the application's
// Apple-event handlers and keeps the mouse region outside which the system reports mouse movement.
class CSwitchboard {
public:
    CSwitchboard();
    virtual ~CSwitchboard();
    CSwitchboard(const CSwitchboard&) = delete;
    CSwitchboard& operator=(const CSwitchboard&) = delete;

    void ISwitchboard() { }

    // Start-up: the application's Apple-event handlers and object-model call-backs, when Apple events exist.
    virtual void InitAppleEvents();
    virtual void InstallEventHandlers();
    virtual void InstallObjectAccessors();
    virtual void InstallCallbacks();
    virtual void InstallCoercionHandlers();
    virtual void InstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler);
    virtual void InstallObjectAccessor(DescType desiredClass, DescType containerClass, OSLAccessorUPP accessor);

    virtual void DoMouseDown(EventRecord* event);
    virtual void DoMouseUp(EventRecord* event);
    virtual void DoKeyEvent(EventRecord* event);
    virtual void DoDiskEvent(EventRecord* event);
    virtual void DoUpdate(EventRecord* event);
    virtual void DoActivate(EventRecord* event);
    virtual void DoDeactivate(EventRecord* event);
    virtual void DoSuspend(EventRecord* event);
    virtual void DoResume(EventRecord* event);
    virtual void DoOtherEvent(EventRecord* event);
    virtual void DoIdle(EventRecord* event);

    // One pass of the loop, under the events lock: the cursor, one fetch, its dispatch, then idle time.
    virtual void ProcessEvent();
    // True when an event other than the null event came.
    virtual Boolean GetAnEvent(EventRecord* event);
    virtual void DispatchEvent(EventRecord* event);
    virtual void DoHighLevelEvent(EventRecord* event);
    // The menu id (high word) and item (low word) of a command-key event; 0 when it is no shortcut.
    virtual long MenuKey(EventRecord* event);

    // The idle routine while an Apple event waits for its reply: keeps windows updating and the cursor right.
    // True when the user asked to cancel.
    Boolean AppleEventIdle(EventRecord* event, long* sleepTime, RgnHandle* mouseRegion);
    static Boolean sAppleEventIdleProc(EventRecord* event, long* sleepTime, RgnHandle* mouseRegion);

    RgnHandle GetMouseRgn() const { return mouseRgn; }

protected:
    // Sends a function key's command when its menu item is enabled; false when the key has no command.
    Boolean DoFunctionKey(UInt8 keyCode);

    RgnHandle mouseRgn;
};

// Copies of the last mouse-down and mouse-up events.
extern EventRecord gLastMouseDown;
extern EventRecord gLastMouseUp;
