/*
 * Turns the system's event stream into calls on the desktop, the gopher, windows and the
 * application. ProcessEvent refreshes the cursor and mouseRgn, fetches through GetAnEvent, hands a
 * real event to DispatchEvent and ends with idle time. High-level events go on to the Apple Event
 * Manager, which calls back the handlers that InitAppleEvents registered from the table below.
 * While an Apple event waits for its reply, AppleEventIdle feeds incoming events through the same
 * DispatchEvent, so handlers can run nested inside a pass that has not finished.
 */
#include "views/CSwitchboard.h"

#include "foundation/Failure.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/ui/Menus.h"
#include "views/CAppleEvent.h"
#include "views/CAppleEventObject.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"
#include "views/ToolboxUtilities.h"

#include <memory>

EventRecord gLastMouseDown = {};
EventRecord gLastMouseUp = {};

namespace {

enum : UInt16 { kKeyCodeF1 = 122, kKeyCodeF2 = 120, kKeyCodeF3 = 99, kKeyCodeF4 = 118 };
enum : UInt32 { kSuspendResumeKind = 1, kMouseMovedKind = 250 };

const struct {
    UInt8 keyCode;
    long command;
} kFunctionKeys[] = { { kKeyCodeF1, CApplication::kUndoCommand }, { kKeyCodeF2, CApplication::kCutCommand },
    { kKeyCodeF3, CApplication::kCopyCommand }, { kKeyCodeF4, CApplication::kPasteCommand } };

// Which object answers each event: the application; each object of the direct parameter, with or without an
// answer; the object at the insertion location; the scripting object of the current selection.
enum class Routing { application, result, noResult, insertion, gopher };

// InstallEventHandlers registers one handler per row, so supporting another event means adding a
// row here with the routing that fits its target.
const struct {
    AEEventClass eventClass;
    AEEventID eventID;
    Routing routing;
} kInstalledEvents[] = {
    { kCoreEventClass, kAEOpenApplication, Routing::application },
    { kCoreEventClass, kAEShowPreferences, Routing::application },
    { kCoreEventClass, kAEOpenDocuments, Routing::application },
    { kCoreEventClass, kAEQuitApplication, Routing::application },
    { kCoreEventClass, kStartRecordingEvent, Routing::application },
    { kCoreEventClass, kStopRecordingEvent, Routing::application },
    { kCoreEventClass, kAEPrintDocuments, Routing::noResult },
    { kAECoreSuite, kAEClone, Routing::result },
    { kAECoreSuite, kAECountElements, Routing::result },
    { kAECoreSuite, kAEGetData, Routing::result },
    { kAECoreSuite, kAEGetDataSize, Routing::result },
    { kAECoreSuite, kAEMove, Routing::result },
    { kAECoreSuite, kAESetData, Routing::result },
    { kAECoreSuite, kAEClose, Routing::noResult },
    { kAECoreSuite, kAEDelete, Routing::noResult },
    { kAECoreSuite, kAESave, Routing::noResult },
    { kAECoreSuite, kAECreateElement, Routing::insertion },
    { kAECoreSuite, FOUR_CHAR_CODE("doex"), Routing::application },
    { kAEMiscStandards, FOUR_CHAR_CODE("begi"), Routing::application },
    { kAEMiscStandards, FOUR_CHAR_CODE("dosc"), Routing::application },
    { kAEMiscStandards, FOUR_CHAR_CODE("endt"), Routing::application },
    { kAEMiscStandards, FOUR_CHAR_CODE("isun"), Routing::application },
    { kAEMiscStandards, FOUR_CHAR_CODE("ttrm"), Routing::application },
    { kAEMiscStandards, FOUR_CHAR_CODE("copy"), Routing::gopher },
    { kAEMiscStandards, FOUR_CHAR_CODE("cut "), Routing::gopher },
    { kAEMiscStandards, FOUR_CHAR_CODE("past"), Routing::gopher },
    { kAEMiscStandards, FOUR_CHAR_CODE("redo"), Routing::gopher },
    { kAEMiscStandards, FOUR_CHAR_CODE("undo"), Routing::gopher },
    { kAEMiscStandards, FOUR_CHAR_CODE("rvrt"), Routing::noResult },
    { kAppleScriptSuite, kGetTerminologyEvent, Routing::application },
};

AEEventHandlerUPP HandlerFor(Routing routing)
{
    switch (routing) {
    case Routing::result:
        return GenericResultHandlerUPP;
    case Routing::noResult:
        return GenericNoResultHandlerUPP;
    case Routing::insertion:
        return GenericInsertionHandlerUPP;
    case Routing::gopher:
        return GenericGopherHandlerUPP;
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enumeration.
    case Routing::application:
        break;
    }
    return GenericAppHandlerUPP;
}

Boolean IsCommandKeyDown(const EventRecord* event)
{
    return (event->modifiers & cmdKey) != 0;
}

} // namespace

CSwitchboard::CSwitchboard()
    : mouseRgn(NewRgn())
{
    FailIfNull(mouseRgn);
    // The idle routine pointer is shared rather than owned by one switchboard: it is made once,
    // later constructions reuse it, and the destructor leaves it alone.
    if (!AppleEventIdleProc)
        AppleEventIdleProc = NewAEIdleUPP(sAppleEventIdleProc);
}

CSwitchboard::~CSwitchboard()
{
    DisposeRgn(mouseRgn);
}

// ---- Start-up ----------------------------------------------------------------------------------------------

void CSwitchboard::InitAppleEvents()
{
    if (!(gSystem.flags & kSystemHasAppleEvents))
        return;
    // The object support library has to be initialized before the accessors and callbacks below
    // can be registered with it.
    AEObjectInit();
    AESetInteractionAllowed(kAEInteractWithAll);
    InstallEventHandlers();
    InstallObjectAccessors();
    InstallCallbacks();
    InstallCoercionHandlers();
}

void CSwitchboard::InstallEventHandlers()
{
    for (const auto& event : kInstalledEvents)
        InstallEventHandler(event.eventClass, event.eventID, HandlerFor(event.routing));
}

void CSwitchboard::InstallObjectAccessors()
{
    // Wild cards for both the wanted class and the container send object resolution of any pairing
    // to this one accessor.
    InstallObjectAccessor(typeWildCard, typeWildCard, MyAccessObjectUPP);
}

void CSwitchboard::InstallCallbacks()
{
    // The two null slots are the dispose-token and error-descriptor callbacks, which this
    // application does not supply.
    FailIfOSErr(AESetObjectCallbacks(CAppleEventObject::MyCompareObjects, CAppleEventObject::MyCountObjects, nullptr,
        CAppleEventObject::MyGetMarkToken, CAppleEventObject::MyMarkObject, CAppleEventObject::MyAdjustMarks, nullptr));
}

void CSwitchboard::InstallCoercionHandlers()
{
}

void CSwitchboard::InstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler)
{
    // The final false puts the handler in the application's own dispatch table instead of the
    // system-wide one.
    FailIfOSErr(AEInstallEventHandler(eventClass, eventID, handler, 0, false));
}

void CSwitchboard::InstallObjectAccessor(DescType desiredClass, DescType containerClass, OSLAccessorUPP accessor)
{
    FailIfOSErr(AEInstallObjectAccessor(desiredClass, containerClass, accessor, 0, false));
}

// ---- One pass ----------------------------------------------------------------------------------------------

void CSwitchboard::ProcessEvent()
{
    // Held for the whole pass, including dispatch and idle time. GetAnEvent takes the same kind of
    // lock again inside it, so the lock has to allow nesting.
    MProcessEventsMutexLock lock;
    Point mouse;
    GetGlobalMouse(&mouse);
    // Runs before the fetch because WaitNextEvent is given mouseRgn and reports movement outside
    // it.
    if (gDesktop)
        gDesktop->DispatchCursor(mouse, mouseRgn);
    EventRecord event;
    if (GetAnEvent(&event))
        DispatchEvent(&event);
    // Idle time follows busy passes as well as empty ones, so a steady flow of events cannot
    // starve it. A mouse-moved event therefore idles twice, once in DispatchEvent and once here.
    DoIdle(&event);
}

Boolean CSwitchboard::GetAnEvent(EventRecord* event)
{
    if (!(gSystem.flags & kSystemHasWaitNextEvent))
        return GetNextEvent(everyEvent, event);
    MProcessEventsMutexLock lock;
    // A negative sleep time is raised to 0, since the unsigned cast would turn -1 into 4294967295
    // ticks and the call would hardly ever return by itself.
    return WaitNextEvent(everyEvent, event, UInt32(gSleepTime < 0 ? 0 : gSleepTime), mouseRgn);
}

void CSwitchboard::DispatchEvent(EventRecord* event)
{
    switch (event->what) {
    case mouseDown:
        DoMouseDown(event);
        break;
    case mouseUp:
        DoMouseUp(event);
        break;
    case keyDown:
    case keyUp:
    case autoKey:
        DoKeyEvent(event);
        break;
    case updateEvt:
        DoUpdate(event);
        break;
    case diskEvt:
        DoDiskEvent(event);
        break;
    case activateEvt:
        // Activation and deactivation arrive as the same event kind; the modifier flag tells them
        // apart.
        if (event->modifiers & activeFlag)
            DoActivate(event);
        else
            DoDeactivate(event);
        break;
    case osEvt:
        // The top byte of the message holds the kind: 0x01000001 gives 1, suspend or resume, and
        // its set lowest bit means resume. 0xFA000000 gives 250, mouse moved.
        switch ((event->message & osEvtMessageMask) >> 24) {
        case kSuspendResumeKind:
            if (event->message & resumeFlag)
                DoResume(event);
            else
                DoSuspend(event);
            break;
        case kMouseMovedKind:
            DoIdle(event);
            break;
        }
        break;
    case kHighLevelEvent:
        DoHighLevelEvent(event);
        break;
    default:
        DoOtherEvent(event);
        break;
    }
}

// ---- Handlers ----------------------------------------------------------------------------------------------

void CSwitchboard::DoMouseDown(EventRecord* event)
{
    if (gDesktop) {
        gDesktop->DispatchCursor(event->where, mouseRgn);
        gDesktop->DispatchClick(event);
    }
    // Stored after the dispatch, so code running inside DispatchClick still finds the previous
    // click here and can compare the two.
    gLastMouseDown = *event;
}

void CSwitchboard::DoMouseUp(EventRecord* event)
{
    // The release goes to the view recorded as last hit, even if the mouse has since moved off it.
    if (gLastViewHit)
        gLastViewHit->DoMouseUp(event);
    gLastMouseUp = *event;
}

void CSwitchboard::DoKeyEvent(EventRecord* event)
{
    if (!gGopher)
        return;
    // The character is in the low byte and the key code in the next one: 0x7A10 gives character
    // 0x10 and key code 122, which is F1.
    char theChar = char(event->message & charCodeMask);
    UInt8 keyCode = UInt8((event->message & keyCodeMask) >> 8);
    switch (event->what) {
    case keyUp:
        gGopher->DoKeyUp(theChar, keyCode, event);
        return;
    case autoKey:
        gGopher->DoAutoKey(theChar, keyCode, event);
        return;
    case keyDown:
        break;
    default:
        return;
    }
    if (IsCommandKeyDown(event)) {
        // Menus are brought up to date first because the shortcut lookup skips disabled items.
        if (gBartender)
            gBartender->UpdateAllMenus();
        long choice = MenuKey(event);
        // The high word is the menu and the low word the item: 0x00020003 means item 3 of menu 2.
        // Menu 0 means no shortcut matched, and the key is then passed on as ordinary typing.
        short menuID = short(choice >> 16);
        if (menuID != 0 && gBartender) {
            long command = gBartender->FindCmdNumber(menuID, short(choice & 0xFFFF));
            gGopher->DoCommand(command);
            // The shortcut lookup leaves the menu title highlighted, so it is cleared once the
            // command has run.
            HiliteMenu(0);
        } else {
            gGopher->DoKeyDown(theChar, keyCode, event);
        }
        return;
    }
    // Reached by key-downs without the command key. Repeats have already gone to DoAutoKey, so
    // holding a function key sends its command once.
    if (DoFunctionKey(keyCode))
        return;
    gGopher->DoKeyDown(theChar, keyCode, event);
}

Boolean CSwitchboard::DoFunctionKey(UInt8 keyCode)
{
    for (const auto& key : kFunctionKeys) {
        if (key.keyCode != keyCode)
            continue;
        // True means the key is used up, not that a command ran; the caller then does not pass it
        // on as typing.
        if (!gBartender)
            return true;
        gBartender->UpdateAllMenus();
        // These starting values fail the test below. That test also checks item 0, which stands
        // for the menu as a whole, because a disabled menu disables its items.
        short menuID = 0;
        MenuHandle menu = nullptr;
        short item = 0;
        gBartender->FindMenuItem(key.command, &menuID, &menu, &item);
        // A command that is disabled drops the key.
        if (menu && item > 0 && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, MenuItemIndex(item))) {
            HiliteMenu(menuID);
            gGopher->DoCommand(key.command);
            HiliteMenu(0);
        }
        return true;
    }
    return false;
}

void CSwitchboard::DoDiskEvent(EventRecord*)
{
}

void CSwitchboard::DoUpdate(EventRecord* event)
{
    // The message of an update or activate event carries the window pointer. A window with no
    // window object behind it is passed over.
    if (CWindow* window = GetTCLWindowFromMacWindow(reinterpret_cast<WindowRef>(event->message)))
        window->Update();
}

void CSwitchboard::DoActivate(EventRecord* event)
{
    if (CWindow* window = GetTCLWindowFromMacWindow(reinterpret_cast<WindowRef>(event->message)))
        window->Activate();
}

void CSwitchboard::DoDeactivate(EventRecord* event)
{
    if (CWindow* window = GetTCLWindowFromMacWindow(reinterpret_cast<WindowRef>(event->message)))
        window->Deactivate();
}

void CSwitchboard::DoSuspend(EventRecord*)
{
    if (gApplication)
        gApplication->Suspend();
}

void CSwitchboard::DoResume(EventRecord*)
{
    if (gApplication)
        gApplication->Resume();
}

void CSwitchboard::DoOtherEvent(EventRecord*)
{
}

void CSwitchboard::DoIdle(EventRecord* event)
{
    if (gApplication)
        gApplication->Idle(event);
}

void CSwitchboard::DoHighLevelEvent(EventRecord* event)
{
    if (gSystem.flags & kSystemHasAppleEvents)
        AEProcessAppleEvent(event);
}

long CSwitchboard::MenuKey(EventRecord* event)
{
    return long(MenuEvent(event));
}

// ---- While an Apple event waits --------------------------------------------------------------------------------

Boolean CSwitchboard::AppleEventIdle(EventRecord* event, long* sleepTime, RgnHandle* mouseRegion)
{
    if (event->what == nullEvent) {
        // A null event carries the current mouse position in its where field, so no separate query
        // is needed.
        if (gDesktop)
            gDesktop->DispatchCursor(event->where, mouseRgn);
        DoIdle(event);
    } else {
        DispatchEvent(event);
    }
    *mouseRegion = mouseRgn;
    *sleepTime = gSleepTime;
    // True makes the Apple Event Manager stop waiting for the reply.
    return AbortInQueue();
}

Boolean CSwitchboard::sAppleEventIdleProc(EventRecord* event, long* sleepTime, RgnHandle* mouseRegion)
{
    // A plain callback gets no object, so the switchboard is found through the application.
    // Without one, the wait goes on with the sleep time and region unchanged.
    CSwitchboard* switchboard = gApplication ? gApplication->GetSwitchboard() : nullptr;
    if (!switchboard)
        return false;
    return switchboard->AppleEventIdle(event, sleepTime, mouseRegion);
}
