/*
 * Runs a program from start-up to quitting. The constructor sets up the globals and the memory
 * reserve, and Run enters DoRun, which makes the helper objects if needed and then handles one
 * event after another. An exception ends the event it arose in, not the loop; after an event that
 * succeeds, FinishEvent performs the urgent chores. Idle passes perform the idle chores, set the
 * sleep time and refill a reserve that GrowMemory has drawn on. The rest answers commands, undo
 * and Apple events, where the application is the root of the object model.
 */
#include "views/CApplication.h"

#include "foundation/AlertFunctions.h"
#include "foundation/ApplicationServices.h"
#include "foundation/CArrayIterator.h"
#include "foundation/CChore.h"
#include "foundation/CError.h"
#include "foundation/CTask.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "foundation/TCL_CClassInfo.h"
#include "toolbox/CoreFoundation/CFBundle.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Processes.h"
#include "toolbox/events/Sound.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "toolbox/ui/Navigation.h"
#include "views/CAppleEvent.h"
#include "views/CBartender.h"
#include "views/CClipboard.h"
#include "views/CDecorator.h"
#include "views/CDesktop.h"
#include "views/CDirector.h"
#include "views/CDocument.h"
#include "views/CProperty.h"
#include "views/CSwitchboard.h"
#include "views/CView.h"
#include "views/CWatchDesc.h"
#include "views/CWindow.h"

#include <algorithm>
#include <memory>

CApplication* gApplication = nullptr;
Boolean gInBackground = false;
CClipboard* gClipboard = nullptr;
Boolean gInEnvironment = false;
CursHandle gIBeamCursor = nullptr;
CursHandle gWatchCursor = nullptr;
RgnHandle gUtilRgn = nullptr;
Rect gDialogZoomRect = { 0, 0, 0, 0 };
// Above the IDs of the menus in resources.
short gMenuIDSeed = 20000;
SystemInfo gSystem = {};
// Null until the constructor fills it; from then on MakeSelfAddress hands out duplicates of it.
AEDesc CApplication::selfPsnDesc = { typeNull, nullptr };
void (*gNavEventHandler)(SInt32, NavCBRec*, void*) = NavEventCallback;

namespace {

// The services below the application reach the living one through this.
class LivingApplication final : public ApplicationServices {
public:
    // None of these methods tests gApplication, so they may be called only between the
    // constructor's start and Forget, which withdraws gApplicationServices together with it.
    Boolean RequestMemory(Boolean canFail) override { return gApplication->RequestMemory(canFail); }
    void SetCriticalOperation(Boolean critical) override { gApplication->SetCriticalOperation(critical); }
    Boolean GrowMemory(long bytesNeeded) override { return gApplication->GrowMemory(bytesNeeded); }
    void Exit() override { gApplication->Exit(); }
    short GetPhase() const override { return gApplication->GetPhase(); }
    short GetAppResFile() const override { return gApplication->GetAppResFile(); }
};

LivingApplication gLivingApplication;

// The largest signed 32-bit number. As the starting value of a sleep time it means no wish:
// whoever leaves it alone does not lower the minimum being sought.
enum : long { kLongestCount = 2147483647 };
enum { kUndoStrings = 128, kTaskNames = 130, kUndoText = 3, kRedoText = 4, kMemoryStrings = 129 };
enum { kForeignExceptionMessage = 8, kQuitRefusedMessage = 7 };
// In the low half of a process serial number whose high half is 0, this stands for the calling
// process, so no search for its real number is needed.
enum : UInt32 { kCurrentProcess = 2 };

// The resources the error reporting needs once memory may be short: loaded at start-up and kept.
const struct {
    ResType type;
    short id;
} kKeptResources[]
    = { { 'STR ', 301 }, { 'STR#', 131 }, { 'STR#', 129 }, { 'ALRT', 128 }, { 'ALRT', 252 }, { 'ALRT', 251 } };

CursHandle LoadKeptCursor(short id)
{
    CursHandle cursor = GetCursor(id);
    FailIfNull(cursor);
    // The globals keep this handle and SetCursor dereferences it later without loading it again,
    // so the memory manager must not purge it.
    HNoPurge(reinterpret_cast<Handle>(cursor));
    return cursor;
}

Boolean GestaltSucceeds(OSType selector, SInt32* response)
{
    return Gestalt(selector, response) == noErr;
}

// Releases a resource when the scope ends.
struct ReleasedResource {
    Handle handle;
    ~ReleasedResource()
    {
        if (handle)
            ReleaseResource(handle);
    }
};

} // namespace

void InspectSystem()
{
    SInt32 response = 0;
    // These six bits are set without asking; together they are 1 + 2 + 4 + 128 + 256 + 1024 =
    // 1415. Bits 3 to 6 and 9 depend on the Gestalt answers below.
    UInt16 flags = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 7) | (1 << 8) | (1 << 10);
    if (GestaltSucceeds(gestaltAppleEventsAttr, &response))
        flags |= 1 << 3;
    if (GestaltSucceeds(gestaltAliasMgrAttr, &response))
        flags |= 1 << 4;
    if (GestaltSucceeds('edtn', &response))
        flags |= 1 << 5;
    if (GestaltSucceeds(gestaltHelpMgrAttr, &response))
        flags |= 1 << 6;
    // An answer alone is not enough here: one of its two lowest bits must be set as well.
    if (GestaltSucceeds(gestaltOSAttr, &response) && (response & 3))
        flags |= 1 << 9;
    gSystem.flags = flags;
    // Without an answer one script is assumed, whereas an unknown system version becomes 0.
    gSystem.scriptCount = GestaltSucceeds(gestaltScriptCount, &response) ? SInt16(response) : 1;
    gSystem.systemVersion = GestaltSucceeds(gestaltSystemVersion, &response) ? UInt16(response) : 0;
}

// Keeps the resource file that is current now as appResFile, from which DoGetAETEEvent later
// reads. The globals are reset before anything that can fail, and gApplication is set before
// InitMemory installs the grow-zone function, which reaches the object through it.
CApplication::CApplication(short extraMasters, long rainyDay, long normalFloor, long criticalFloor)
    : CAppleEventObject(false)
    , appResFile(CurResFile())
{
    gApplication = this;
    gApplicationServices = &gLivingApplication;
    gGopher = this;
    gSleepTime = 0;
    gDesktop = nullptr;
    gClipboard = nullptr;
    gDecorator = nullptr;
    gBartender = nullptr;
    gError = nullptr;
    gInBackground = false;
    gSignature = FOUR_CHAR_CODE("????");
    gLastViewHit = nullptr;
    gLastMouseUp.when = 0;
    gClicks = 0;
    gInEnvironment = false;
    InitCursor();
    // The destructor does not run for an object whose constructor throws, so the catch block below
    // releases what was made so far.
    try {
        InitMemory(extraMasters, rainyDay, normalFloor, criticalFloor);
        InspectSystem();
        itsIdleChores = new CPtrArray<CChore>;
        itsUrgentChores = new CPtrArray<CChore>;
        gIBeamCursor = LoadKeptCursor(iBeamCursor);
        gWatchCursor = LoadKeptCursor(watchCursor);
        // The region is made once and not disposed of with the application, so a second
        // application object in the same process uses it again.
        if (!gUtilRgn)
            gUtilRgn = NewRgn();
        FailIfNull(gUtilRgn);
        if (gSystem.flags & kSystemHasAppleEvents) {
            // Disposing makes the descriptor typeNull. Otherwise MakeSelfAddress would take it for
            // a finished address and duplicate it into itself instead of building a new one.
            AEDisposeDesc(&selfPsnDesc);
            MakeSelfAddress(&selfPsnDesc);
        }
        NavLoad();
    } catch (...) {
        delete itsIdleChores;
        delete itsUrgentChores;
        // Forget goes first, since it removes the grow-zone function before the reserve that
        // function draws on is disposed of.
        Forget();
        if (reserveHandle)
            DisposeHandle(reserveHandle);
        throw;
    }
}

CApplication::~CApplication()
{
    // The directors go first: they may still cancel chores, and the desktop would delete their windows under
    // them.
    while (itsDirectors && itsDirectors->GetNumItems() > 0)
        delete itsDirectors->LastItem();
    // Idle chores belong to whoever assigned them; urgent chores and the last task to the application.
    delete itsIdleChores;
    itsIdleChores = nullptr;
    itsUrgentChores->DisposeItems();
    delete itsUrgentChores;
    itsUrgentChores = nullptr;
    // Deletes the last task, which undo would otherwise still hold.
    NotifyClean(nullptr);
    DisposeHelpers();
    Forget();
    if (reserveHandle)
        DisposeHandle(reserveHandle);
}

// Clears only the globals that still point to this object, so the end of an old application does
// not cut off a newer one that has taken its place.
void CApplication::Forget()
{
    // The grow-zone function reaches the application through gApplication: neither may outlive the object.
    if (gApplication == this) {
        SetGrowZone(nullptr);
        gApplication = nullptr;
        gApplicationServices = nullptr;
    }
    if (gGopher == this)
        gGopher = nullptr;
}

void CApplication::DisposeHelpers()
{
    // The service objects of a program last as long as the process; an application object that is deleted
    // (in a test) takes the ones it made with it.
    if (madeHelpers) {
        // The clipboard is one of the application's directors: it goes before the desktop its window is in.
        delete gClipboard;
        gClipboard = nullptr;
        delete gDesktop;
        gDesktop = nullptr;
        delete gDecorator;
        gDecorator = nullptr;
        delete gBartender;
        gBartender = nullptr;
        delete gError;
        gError = nullptr;
        madeHelpers = false;
    }
    delete itsSwitchboard;
    itsSwitchboard = nullptr;
}

// The memory figures are ignored here, because the constructor has already handed its own to
// InitMemory. DoRun makes the helpers itself when no switchboard exists by then.
void CApplication::IApplication(short, long, long, long)
{
    // Streams and view resources name the framework's classes: they must be creatable before anything is read.
    ReferenceStdClasses();
    MakeHelpers();
}

void CApplication::InitToolbox()
{
    InitCursor();
}

// rainyDay is the full size of the reserve. The two floors say how much of it GrowMemory must
// leave for a request that may fail, in normal and in critical operation. Without the reserve the
// application does not start: the failure passes through the constructor.
void CApplication::InitMemory(short extraMasters, long rainyDay, long normalFloor, long criticalFloor)
{
    for (short i = 0; i < extraMasters; ++i)
        MoreMasters();
    SetGrowZone(NewGrowZoneUPP(GrowZoneFunc));
    rainyDayFund = SInt32(rainyDay);
    reserveFloor = SInt32(normalFloor);
    criticalReserveFloor = SInt32(criticalFloor);
    memoryShort = false;
    memoryWarned = false;
    requestingMemory = false;
    criticalOperation = false;
    reserveHandle = NewHandle(rainyDayFund);
    FailIfNull(reserveHandle);
}

// ---- Start-up --------------------------------------------------------------------------------------------

void CApplication::MakeHelpers()
{
    for (const auto& kept : kKeptResources) {
        Handle resource = GetResource(kept.type, kept.id);
        FailIfNull(resource);
        HNoPurge(resource);
    }
    // Set before the first helper is made, so that DisposeHelpers also cleans up after a start-up
    // that broke off half-way. The constructor has set the globals to null, and deleting null does
    // nothing.
    madeHelpers = true;
    MakeSwitchboard();
    MakeError();
    // The desktop comes before the clipboard, whose window lies in it; DisposeHelpers takes them
    // down in the opposite order.
    MakeDesktop();
    MakeClipboard();
    MakeDecorator();
    SetUpFileParameters();
    ForceClassReferences();
    SetUpMenus();
}

void CApplication::MakeSwitchboard()
{
    itsSwitchboard = new CSwitchboard;
    itsSwitchboard->InitAppleEvents();
}

void CApplication::MakeError()
{
    gError = new CError;
}

void CApplication::MakeDesktop()
{
    gDesktop = new CDesktop(this);
}

void CApplication::MakeClipboard()
{
    gClipboard = new CClipboard(true);
}

void CApplication::MakeDecorator()
{
    gDecorator = new CDecorator;
}

void CApplication::MakeBartender()
{
    gBartender = new CBartender(1);
}

void CApplication::SetUpFileParameters()
{
}

void CApplication::SetUpMenus()
{
    // The bartender has to be there first: the next lines look up the menu with ID 1 and set its
    // option through gBartender.
    MakeBartender();
    MenuRef appleMenu = GetMenuHandle(1);
    QX_ASSERT(appleMenu != NULL);
    gBartender->SetDimOption(1, dimNONE);
}

void CApplication::ForceClassReferences()
{
}

void CApplication::ShowSplashScreen()
{
}

void CApplication::StartUpAction(short)
{
}

void CApplication::Preload()
{
    StartUpAction(0);
}

// ---- The loop ----------------------------------------------------------------------------------------------

void CApplication::Run()
{
    // The body runs once before running is tested, because only DoRun sets it. If an exception
    // escapes DoRun in the middle of the loop, running is still true and DoRun is entered again;
    // phase then keeps it from repeating the start-up.
    do
        HandleForeignExceptions();
    while (running);
}

// The last net around DoRun. DoRun catches the failures of start-up and of events itself, so what
// arrives here was thrown while one of those was being reported.
void CApplication::HandleForeignExceptions()
{
    try {
        DoRun();
    } catch (...) {
        // If this report fails as well it is given up, so that Run can go on.
        try {
            ReportException(paramErr, kForeignExceptionMessage);
        } catch (...) {
        }
        // A menu command that failed may have left its title highlighted.
        HiliteMenu(0);
    }
}

void CApplication::DoRun()
{
    if (phase == kPhaseStarting) {
        try {
            // IApplication may have made the helpers already; making them twice would lose the
            // first set.
            if (!itsSwitchboard)
                MakeHelpers();
            ShowSplashScreen();
            Preload();
            // Set last, so a start-up that fails leaves running as it was and returns without ever
            // reaching the event loop.
            running = true;
        } catch (...) {
            ReportCaught(true);
            HiliteMenu(0);
            return;
        }
    }
    phase = kPhaseRunning;
    while (running) {
        try {
            // Each event has its own try block, so a failure costs only that event and the loop
            // goes on with the next.
            Process1Event();
        } catch (...) {
            // Nothing is rolled back: the failed event's changes stay.
            ReportCaught(false);
            HiliteMenu(0);
        }
    }
    phase = kPhaseEnded;
}

// Call this only from inside a catch block: it throws the current exception again to sort it by
// type, and without one the program would be terminated.
void CApplication::ReportCaught(Boolean atStartUp)
{
    // An exception that is not the framework's or its kit's carries no code: it is an internal error, whatever
    // failed before.
    SInt32 error = paramErr;
    SInt32 message = kForeignExceptionMessage;
    try {
        throw;
    } catch (const CException& exception) {
        error = exception.error;
        message = exception.message;
    } catch (const LException& exception) {
        error = exception.GetErrorCode();
        // An LException supplies only its code; the message comes from gLastMessage, which
        // FinishEvent clears after the next event that succeeds.
        message = gLastMessage;
    } catch (...) {
    }
    // A silent failure is never shown. A cancel by the user is not shown either once the loop
    // runs, but during start-up it is reported, since the program ends with it.
    if (error == kSilentFailure || (!atStartUp && error == userCanceledErr))
        return;
    ReportException(short(error), message);
}

void CApplication::ReportException(short error, long message)
{
    // In the background a beep replaces the alert.
    if (gInBackground)
        SysBeep(3);
    else
        ErrorAlert(error, message);
}

// When the event fails, FinishEvent is skipped, and the urgent chores it assigned wait until a
// later event has ended well.
void CApplication::Process1Event()
{
    itsSwitchboard->ProcessEvent();
    FinishEvent();
}

void CApplication::ProcessExternEvent(EventRecord* event)
{
    itsSwitchboard->DispatchEvent(event);
    FinishEvent();
}

void CApplication::FinishEvent()
{
    SetCriticalOperation(false);
    // Cleared after each event, so that a later failure is not reported with the message of an
    // earlier one.
    gLastError = 0;
    gLastMessage = 0;
    DoUrgentChores();
    CView::ForceNextPrepare();
}

// Dialogs can be nested, and only the outermost one touches the menu bar. With two of them the
// count goes 0, 1, 2: the first call saves the state and the second returns at once. DialogDown
// goes back 2, 1, 0 and restores the state at 0.
void CApplication::DialogUp()
{
    if (dialogsUp++ > 0)
        return;
    HiliteMenu(0);
    if (gBartender)
        menuBarStateBeforeDialogs = gBartender->SetMenuBarState(0);
}

void CApplication::DialogDown()
{
    // A call without a matching DialogUp finds the count at 0 and does nothing, so the count
    // cannot become negative.
    if (dialogsUp == 0 || --dialogsUp > 0)
        return;
    if (gBartender)
        gBartender->SetMenuBarState(menuBarStateBeforeDialogs);
}

// Leaves the current event by throwing. DoRun catches it, and ReportCaught shows nothing for
// kSilentFailure.
void CApplication::JumpToEventLoop()
{
    Failure(kSilentFailure, 0);
}

void CApplication::Exit()
{
}

void CApplication::SwitchToDA()
{
}

void CApplication::SwitchFromDA()
{
}

// Gives every bureaucrat from the gopher up through its supervisors, and then the idle chores, a
// turn, and keeps the shortest sleep time asked for. If one asks for 10 and another for 30,
// gSleepTime becomes 10, provided cMaxSleepTime is not smaller still.
void CApplication::Idle(EventRecord*)
{
    if (memoryShort)
        RebuildReserve();
    SInt32 maxSleep = cMaxSleepTime;
    for (CBureaucrat* bureaucrat = gGopher; bureaucrat; bureaucrat = bureaucrat->GetSupervisor()) {
        SInt32 sleep = kLongestCount;
        bureaucrat->Dawdle(&sleep);
        if (sleep < maxSleep)
            maxSleep = sleep;
    }
    if (!itsIdleChores->IsEmpty())
        DoChores(itsIdleChores, &maxSleep);
    gSleepTime = maxSleep;
}

void CApplication::RebuildReserve()
{
    long current = reserveHandle ? GetHandleSize(reserveHandle) : 0;
    // The present reserve counts as free, since it is given up before the new one is made. With a
    // fund of 100000, a reserve shrunk to 40000 and a largest block of 70000, the sum 110000 is
    // enough to try.
    if (MaxBlock() + current >= rainyDayFund) {
        // The grow-zone function must not see a reserve that is being replaced.
        Handle old = reserveHandle;
        reserveHandle = nullptr;
        if (old)
            DisposeHandle(old);
        reserveHandle = NewHandle(rainyDayFund);
        if (reserveHandle) {
            memoryShort = false;
            memoryWarned = false;
            MemoryReplenished();
        } else {
            // The sum was only an estimate: the freed reserve need not lie next to the largest
            // free block. When the full size cannot be had, the old size is taken again and
            // memoryShort stays set, so a later idle pass tries once more.
            reserveHandle = NewHandle(current);
        }
    }
    // One warning for each shortage: memoryWarned is cleared only when the reserve is full again.
    // It is set before the alert is posted, so an idle pass during the alert does not post
    // another.
    if (memoryShort && !memoryWarned) {
        memoryWarned = true;
        if (gError)
            gError->PostAlert(kMemoryStrings, 1);
    }
}

// ---- Chores ------------------------------------------------------------------------------------------------

void CApplication::AssignIdleChore(CChore* chore)
{
    itsIdleChores->Add(chore);
    // Without this the new chore would wait until the sleep time chosen by the last idle pass has
    // run out.
    gSleepTime = 0;
}

void CApplication::CancelIdleChore(CChore* chore)
{
    itsIdleChores->Remove(chore);
}

void CApplication::AssignUrgentChore(CChore* chore)
{
    itsUrgentChores->Add(chore);
    // DoUrgentChores looks only at this flag, not at the list, so a chore added without it would
    // stay where it is.
    urgentsToDo = true;
}

void CApplication::DoChores(CPtrArray<CChore>* list, SInt32* maxSleep)
{
    // The iterator follows chores assigned or cancelled while the list is being performed.
    CPtrArrayIterator<CChore> iterator(list, 0);
    CChore* chore;
    while (iterator.Next(chore)) {
        // Such a chore is further up the call stack, in a modal loop it started itself. It is
        // passed over and has no say in the sleep time.
        if (IsPerforming(chore))
            continue;
        SInt32 sleep = kLongestCount;
        PerformChore(chore, &sleep);
        if (sleep < *maxSleep)
            *maxSleep = sleep;
    }
}

Boolean CApplication::IsPerforming(CChore* chore) const
{
    return std::find(choresPerforming.begin(), choresPerforming.end(), chore) != choresPerforming.end();
}

// A chore that shows an alert or a dialog runs the modal loop, whose idle passes must not perform it again: it
// is marked as being performed until its Perform returns (by which time it may have deleted itself).
void CApplication::PerformChore(CChore* chore, SInt32* sleep)
{
    // Performances nest, so the one that began last ends first and taking off the last entry
    // removes the right chore. The guard does so when Perform throws as well, and it does not
    // touch the chore, which may be gone by then.
    choresPerforming.push_back(chore);
    ScopeGuard done([this] { choresPerforming.pop_back(); });
    chore->Perform(sleep);
}

void CApplication::DoUrgentChores()
{
    SInt32 ignored = cMaxSleepTime;
    // The chores due are taken off the list before they run: an event handled inside one of them (a modal loop)
    // finds only the chores assigned since, and cannot perform or delete these a second time.
    while (urgentsToDo) {
        // Cleared before the chores run. A chore that assigns another sets it again, and the loop
        // then takes up the new list as well.
        urgentsToDo = false;
        // Allocated before the old list is taken over, so that itsUrgentChores still points to a
        // valid list if the allocation throws.
        auto* fresh = new CPtrArray<CChore>;
        std::unique_ptr<CPtrArray<CChore>> due(itsUrgentChores);
        itsUrgentChores = fresh;
        // Deletes the chores even when one of them throws; those after it are then deleted without
        // having been performed. Being declared after due, the guard runs before the list itself
        // is deleted.
        ScopeGuard dispose([&due] { due->DisposeItems(); });
        DoChores(due.get(), &ignored);
    }
}

// ---- Memory ------------------------------------------------------------------------------------------------

Boolean CApplication::RequestMemory(Boolean canFail)
{
    // Answered to the caller, who needs it to restore the setting when requests are nested.
    Boolean previous = requestingMemory;
    requestingMemory = canFail;
    return previous;
}

void CApplication::SetCriticalOperation(Boolean critical)
{
    criticalOperation = critical;
}

// Answers true when it is worth trying the allocation again. MemoryShortage comes first and the
// largest block is measured after it, so what is freed there counts. Needing 50000 with a largest
// block of 20000 leaves a shortfall of 30000, and a reserve of 100000 then shrinks to 70000.
Boolean CApplication::GrowMemory(long bytesNeeded)
{
    MemoryShortage(bytesNeeded);
    long shortfall = bytesNeeded - MaxBlock();
    if (shortfall <= 0)
        return true;
    if (reserveHandle && *reserveHandle) {
        long rest = GetHandleSize(reserveHandle) - shortfall;
        // The floor binds only requests that may fail. With a rest of 70000 and a floor of 80000
        // such a request is refused and the reserve stays whole, while one that must succeed may
        // use it down to 0.
        long floor = criticalOperation ? criticalReserveFloor : reserveFloor;
        if (rest < floor && requestingMemory)
            return false;
        if (rest >= 0) {
            SetHandleSize(reserveHandle, rest);
            // Brings the next idle pass on soon, where RebuildReserve tries to fill the reserve up
            // again.
            gSleepTime = 0;
            memoryShort = true;
            return true;
        }
    }
    // A request that may fail is simply refused, since its caller is prepared for that. Only one
    // that must succeed gets as far as OutOfMemory.
    if (requestingMemory)
        return false;
    return OutOfMemory(bytesNeeded);
}

void CApplication::MemoryShortage(long)
{
}

void CApplication::MemoryReplenished()
{
}

Boolean CApplication::OutOfMemory(long)
{
    return false;
}

// ---- Chain of command --------------------------------------------------------------------------------------

void CApplication::DoCommand(long command)
{
    switch (command) {
    case kQuitCommand:
        // When commands are factored, the quit goes out as an Apple event to this same process, so
        // that a recording script gets it, and it comes back through DoQuitApplicationEvent.
        if (Factoring())
            SendAEQuit(kSaveOptionAsk);
        else
            Quit();
        break;
    case kNewCommand:
        if (gWatchCursor)
            SetCursor(*gWatchCursor);
        // While a script records, the new document comes through the event it records.
        if (Factoring())
            SendCreateElementToThis(cDocument);
        else
            CreateDocument();
        break;
    case kOpenCommand:
        ChooseAndOpenFiles();
        break;
    case kUndoCommand:
        if (!lastTask)
            break;
        // One task is kept, and the command switches it back and forth: the first choice undoes
        // it, the next one does it again.
        if (lastTaskUndone)
            lastTask->Redo();
        else
            lastTask->Undo();
        if (gGopher)
            gGopher->ToggleChanged();
        // Flipped before UpdateUndo, which chooses between the undo and the redo text by it.
        lastTaskUndone = !lastTaskUndone;
        UpdateUndo();
        break;
    case kToggleClipboardCommand:
        if (gClipboard)
            gClipboard->Toggle();
        break;
    default:
        // The end of the chain: nobody else takes it.
        break;
    }
}

void CApplication::DoCommand1(long, long)
{
}

void CApplication::DoKeyDown(char, UInt8, EventRecord*)
{
}

void CApplication::DoAutoKey(char, UInt8, EventRecord*)
{
}

void CApplication::DoKeyUp(char, UInt8, EventRecord*)
{
}

void CApplication::UpdateMenus()
{
    if (!gBartender)
        return;
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    Boolean modalInFront = top && top->IsModal();
    // Quit stays available even behind a modal window and when memory is short;
    // DoQuitApplicationEvent puts off a quit that arrives during a modal loop.
    gBartender->EnableCmd(kQuitCommand);
    if (gInBackground) {
        for (long command :
            { kCloseCommand, kUndoCommand, kCutCommand, kCopyCommand, kPasteCommand, kAfterPasteCommand })
            gBartender->EnableCmd(command);
    } else if (!modalInFront) {
        gBartender->EnableCmd(kToggleClipboardCommand);
    }
    // New and Open are withheld while the reserve is not full, since a further document would need
    // still more memory.
    if (!modalInFront && !memoryShort) {
        gBartender->EnableCmd(kNewCommand);
        gBartender->EnableCmd(kOpenCommand);
    }
    Str255 text;
    GetIndString(text, kUndoStrings, kUndoText);
    // The plain text comes first and stays when there is no task to undo; otherwise UpdateUndo
    // replaces it with one that names the task.
    gBartender->SetCmdText(kUndoCommand, text);
    if (lastTask && gGopher && gGopher->IsTaskWindowInFront()) {
        gBartender->EnableCmd(kUndoCommand);
        UpdateUndo();
    }
}

void CApplication::UpdateUndo()
{
    if (!gBartender)
        return;
    Str255 text;
    // The conditional takes in the whole test: the redo text appears only if the application is
    // active and the last task is undone.
    GetIndString(text, kUndoStrings, active && lastTaskUndone ? kRedoText : kUndoText);
    if (active && lastTask) {
        Str255 name;
        GetIndString(name, kTaskNames, lastTask->GetNameIndex());
        // A Pascal string holds at most 255 characters after its length byte, so the name is cut
        // to what is left. A text of 5 characters leaves room for 250; a name of 6 fits whole and
        // makes the length 11.
        short room = short(255 - text[0]);
        short length = name[0] < room ? name[0] : room;
        BlockMoveData(name + 1, text + 1 + text[0], length);
        text[0] = UInt8(text[0] + length);
    }
    gBartender->SetCmdText(kUndoCommand, text);
}

void CApplication::Notify(CTask* task)
{
    NotifyClean(task);
}

// Makes task the one that can be undone and deletes the one before it, so the application owns
// each task it is given. Null just forgets the last one.
void CApplication::NotifyClean(CTask* task)
{
    CTask* old = lastTask;
    // Cleared before the delete, so that code run by the task's destructor, such as a call of
    // KillUndoTasks, does not find the task and delete it again.
    lastTask = nullptr;
    delete old;
    lastTask = task;
    lastTaskUndone = false;
    if (task)
        DependUpon(task);
}

void CApplication::KillUndoTasks(CBureaucrat* owner)
{
    // A task without an owner goes whichever owner is named, as nothing tells whose data it refers
    // to.
    if (lastTask && (!lastTask->GetOwner() || lastTask->GetOwner() == owner))
        NotifyClean(nullptr);
}

void CApplication::AddDirector(CDirector* director)
{
    CDirectorOwner::AddDirector(director);
    // DoCreateElementEvent reads this to find the document that CreateDocument has just added.
    lastDirectorAdded = director;
}

// Asks the supervisor of the top window to quit, again and again, until no window is left. One
// that agrees must take its window away, or the same window would come up in the next pass.
// Windows closed before a refusal stay closed.
Boolean CApplication::Quit()
{
    running = false;
    while (CWindow* window = gDesktop ? gDesktop->GetTopWindow() : nullptr) {
        auto* director = dynamic_cast<CDirectorOwner*>(window->GetSupervisor());
        // A window whose supervisor is not a CDirectorOwner counts as a refusal, since there is
        // nobody to ask. Setting running again keeps the event loop alive.
        if (!director || !director->Quit()) {
            running = true;
            return false;
        }
    }
    return true;
}

void CApplication::Suspend()
{
    // A second suspend without a resume between them is ignored, so the directors are not
    // suspended twice.
    if (gInBackground)
        return;
    CDirectorOwner::Suspend();
    gInBackground = true;
    BecomeGopher(true);
}

void CApplication::Resume()
{
    // Done even when the application was not in the background, hence before the test.
    CView::ForceNextPrepare();
    if (!gInBackground)
        return;
    gInBackground = false;
    CDirectorOwner::Resume();
}

// ---- Documents and files -----------------------------------------------------------------------------------

void CApplication::CreateDocument()
{
}

void CApplication::OpenDocument(MFileSpec*)
{
}

// Only settles whether the user may be asked; the file specification is left untouched.
Boolean CApplication::ChooseFile(MFileSpec*)
{
    if (!RequestInteraction(true))
        Failure(errAEEventNotHandled, 0);
    return true;
}

void CApplication::ChooseAndOpenFiles()
{
    NavDialogCreationOptions options;
    OSStatus err = NavGetDefaultDialogCreationOptions(&options);
    if (err)
        Failure(err, 0);
    Str255 name;
    GetElementName(name);
    CFStringRef clientName = CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman);
    options.clientName = clientName;
    options.optionFlags |= kNavAllFilesInPopup | kNavAllowMultipleFiles | kNavSelectAllReadableItem;
    NavDialogRef dialog = nullptr;
    err = NavCreateGetFileDialog(&options, openTypeList, gNavEventHandler, nullptr, nullptr, nullptr, &dialog);
    // Released before err is tested, so that the string does not leak when the dialog could not be
    // made.
    if (clientName)
        CFRelease(clientName);
    if (err)
        Failure(err, 0);
    // Zeroed because the disposer below also runs when the dialog failed and nothing was filled
    // in.
    NavReplyRecord reply = {};
    err = NavDialogRun(dialog);
    if (!err)
        err = NavDialogGetReply(dialog, &reply);
    // The dialog goes before any error is raised, whichever of the two calls above failed.
    NavDialogDispose(dialog);
    struct ReplyDisposer {
        NavReplyRecord* reply;
        ~ReplyDisposer() { NavDisposeReply(reply); }
    } disposer { &reply };
    if (err)
        Failure(err, 0);
    if (reply.validRecord)
        OpenFiles(&reply.selection);
}

void NavEventCallback(SInt32 selector, NavCBRec* parameters, void*)
{
    if (selector != kNavCBEvent || !gApplication || !parameters)
        return;
    EventRecord* event = parameters->eventData.eventDataParms.event;
    // Only idle, update and activate events are passed on, so that the windows behind the dialog
    // keep being drawn and idle time is used. Mouse and key events are left to the dialog.
    if (!event || (event->what != nullEvent && event->what != updateEvt && event->what != activateEvt))
        return;
    // Handling the event may change the current port, and the dialog expects to find its own
    // again.
    GrafPtr port;
    GetPort(&port);
    // The caller is Navigation Services, whose code is not made for exceptions passing through it,
    // so none may leave here.
    try {
        gApplication->ProcessExternEvent(event);
    } catch (...) {
    }
    SetPort(port);
}

// Apple event lists count from 1. The files are opened one by one, so when an entry cannot be read
// as an FSRef, those before it are already open.
void CApplication::OpenFiles(const AEDescList* files)
{
    long count = 0;
    OSErr err = AECountItems(files, &count);
    if (err)
        Failure(err, 0);
    for (long index = 1; index <= count; ++index) {
        FSRef ref;
        AEKeyword keyword;
        DescType actualType;
        Size actualSize;
        err = AEGetNthPtr(files, index, typeFSRef, &keyword, &actualType, &ref, sizeof ref, &actualSize);
        if (err)
            Failure(err, 0);
        MFileSpec spec(ref);
        OpenDocument(&spec);
    }
}

// ---- Apple events ------------------------------------------------------------------------------------------

CAppleEvent* CApplication::PackageAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon)
{
    return new CAppleEvent(event, reply, refCon);
}

// For callers that want no result: whatever the event yields goes into a local descriptor that
// ends with this call.
void CApplication::DoAppleEvent(CAppleEvent* event)
{
    AEDesc result = { typeNull, nullptr };
    CWatchDesc watch(result);
    DoAppleEvent(event, &result);
}

void CApplication::DoAppleEvent(CAppleEvent* event, AEDesc* result)
{
    OSType eventClass = event->GetEventClass();
    OSType eventID = event->GetEventID();
    if (eventClass == kAppleScriptSuite && eventID == kGetTerminologyEvent) {
        DoGetAETEEvent(event);
    } else if (eventClass == kAEMiscStandards && eventID == kActivateEvent) {
        ProcessSerialNumber process = { 0, kCurrentProcess };
        GetDescData(&selfPsnDesc, &process, sizeof process);
        FailIfOSErr(SetFrontProcess(&process));
    } else if (eventClass == kCoreEventClass && eventID == kAEOpenApplication) {
        // Checked before acting: if the sender marked a parameter as required that nobody has
        // read, the event fails without having had any effect.
        event->FailMoreRequiredParams();
        if (openUntitledOnStart && gGopher)
            gGopher->DoCommand(kNewCommand);
    } else if (eventClass == kCoreEventClass && (eventID == kAEOpenDocuments || eventID == kAEPrintDocuments)) {
        DoOpenOrPrintDocEvent(event);
    } else if (eventClass == kCoreEventClass && eventID == kAEQuitApplication) {
        DoQuitApplicationEvent(event);
    } else if (eventClass == kCoreEventClass && eventID == kStartRecordingEvent) {
        // Factoring reads this: in mode 1 commands are sent as Apple events only between these two
        // events.
        recording = true;
    } else if (eventClass == kCoreEventClass && eventID == kStopRecordingEvent) {
        recording = false;
    } else {
        CAppleEventObject::DoAppleEvent(event, result);
    }
}

void CApplication::DoCreateElementEvent(CAppleEvent* event, AEDesc* result)
{
    DescType elementClass = 0;
    event->GetRequiredParamPtr(keyAEObjectClass, typeType, sizeof elementClass, &elementClass);
    AEDesc location = { typeNull, nullptr };
    DescType position = 0;
    event->GetInsertionLoc(false, &location, &position);
    event->FailMoreRequiredParams();
    // Only documents can be made here, and only without an insertion location, as the application
    // offers no choice of place.
    if (elementClass != cDocument || location.descriptorType != typeNull)
        Failure(errAEEventNotHandled, 0);
    // Only a director added by CreateDocument itself counts as the new document.
    lastDirectorAdded = nullptr;
    CreateDocument();
    CDocument* document = dynamic_cast<CDocument*>(lastDirectorAdded);
    if (!document)
        Failure(errAEEventNotHandled, 0);
    try {
        AEDesc properties = { typeNull, nullptr };
        CWatchDesc watch(properties);
        event->GetOptionalParamDesc(keyAEPropData, typeWildCard, &properties);
        document->MakeSelfSpecifier(result);
    } catch (...) {
        // The sender is told that the event failed, so the document must not stay behind.
        delete document;
        throw;
    }
}

void CApplication::DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result)
{
    if (property == pIsFrontProcess) {
        CreateBooleanDesc(!gInBackground, result);
    } else if (property == pVersion) {
        // pVersion serves both as the property's name and as the resource type; the data is the
        // whole resource with ID 1.
        Handle version = GetResource(pVersion, 1);
        FailIfNull(version);
        // The next call gets a bare pointer into the handle while it allocates memory, which could
        // otherwise move the block.
        HLock(version);
        CreateDesc(pVersion, *version, GetHandleSize(version), result);
        HUnlock(version);
    } else {
        CAppleEventObject::DoPropertyGetDataEvent(property, type, result);
    }
}

// The first active document in the order of the directors answers; without one there is no
// selection.
CCollaborator* CApplication::GetSelection()
{
    CPtrArray<CDirector>* directors = GetDirectors();
    long count = directors ? directors->GetNumItems() : 0;
    for (long index = 1; index <= count; ++index) {
        CDirector* director = directors->NthItem(index);
        if (CDocument* document = dynamic_cast<CDocument*>(director); document && director->IsActive())
            return document->GetSelection();
    }
    return nullptr;
}

// Null ends the chain of containers: nothing contains the application.
CAppleEventObject* CApplication::GetContainer()
{
    return nullptr;
}

DescType CApplication::GetClassID()
{
    return cApplication;
}

DescType CApplication::GetDefaultType()
{
    return kObjectType;
}

void CApplication::MakeSelfSpecifier(AEDesc* specifier)
{
    // In an object specifier a null descriptor stands for the application itself, so there is
    // nothing to fill in.
    AEInitializeDesc(specifier);
}

void CApplication::MakeSelfAddress(AEAddressDesc* address)
{
    if (selfPsnDesc.descriptorType != typeNull) {
        FailIfOSErr(AEDuplicateDesc(&selfPsnDesc, address));
        return;
    }
    ProcessSerialNumber process = { 0, kCurrentProcess };
    FailIfOSErr(AECreateDesc(typeProcessSerialNumber, &process, sizeof process, address));
}

void CApplication::AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value)
{
    // Only properties named by a type code are handled below; elements and other kinds of key go
    // to the base class.
    if (desiredClass != cProperty || keyData->descriptorType != typeType) {
        CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
        return;
    }
    DescType property = GetProperty(keyData);
    switch (property) {
    case pIsFrontProcess:
        (new CProperty(this, property, typeBoolean))->MakeToken(value);
        break;
    case pName:
        (new CProperty(this, property, typeIntlText))->MakeToken(value);
        break;
    case pVersion:
        (new CProperty(this, property, typeSInt32))->MakeToken(value);
        break;
    case pClipboard:
        if (!gClipboard)
            Failure(errAENotAnElement, 0);
        // The clipboard is an object of its own and makes its own token, whereas name, version and
        // front state are wrapped in a CProperty that records the type they are read as.
        gClipboard->MakeToken(value);
        break;
    case pInsertionLoc:
    case pUserSelection:
        AccessSelection(desiredClass, keyForm, keyData, value);
        break;
    default:
        CAppleEventObject::AccessObject(desiredClass, keyForm, keyData, value);
    }
}

void CApplication::GetElementByIndex(DescType elementClass, long index, AEDesc* value)
{
    CAppleEventObject* element = nullptr;
    if (elementClass == cWindow) {
        QX_ASSERT(gDesktop);
        QX_ASSERT(index >= 1 && index <= gDesktop->GetNumWindows());
        element = dynamic_cast<CAppleEventObject*>(gDesktop->NthWindow(index));
    } else if (elementClass == cDocument) {
        if (index < 1 || index > CountDirectors())
            Failure(errAEIndexTooLarge, 0);
        // The index runs over all directors, from 1 to CountDirectors. One that is no
        // CAppleEventObject gives a null element and fails below with errAENotAnElement.
        element = dynamic_cast<CAppleEventObject*>(GetDirectors()->NthItem(index));
    } else {
        CAppleEventObject::GetElementByIndex(elementClass, index, value);
        return;
    }
    if (!element)
        Failure(errAENotAnElement, 0);
    element->MakeToken(value);
}

// Has to count the same lists that GetElementByIndex reads, so that each index from 1 to the count
// can be asked for.
void CApplication::CountObjects(DescType elementClass, long* count)
{
    if (elementClass == cWindow)
        *count = gDesktop ? gDesktop->GetNumWindows() : 0;
    else if (elementClass == cDocument)
        *count = CountDirectors();
    else
        CAppleEventObject::CountObjects(elementClass, count);
}

void CApplication::DoGetAETEEvent(CAppleEvent* event)
{
    SInt32 language = 0;
    event->GetRequiredParamPtr(keyDirectObject, typeSInt32, sizeof language, &language);
    event->FailMoreRequiredParams();
    ResFileRefNum saved = CurResFile();
    // Get1Resource searches only the current file, so the application's own is made current for
    // the call and the previous one is put back below.
    UseResFile(appResFile);
    ReleasedResource aete { Get1Resource(kTerminologyResource, 0) };
    // Read before UseResFile, which sets the resource error anew.
    OSErr err = ResError();
    UseResFile(saved);
    if (!aete.handle)
        Failure(err ? long(err) : long(resNotFound), 0);
    // The terminology's language code is the 16-bit field at bytes 2-3.
    Size size = GetHandleSize(aete.handle);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*aete.handle);
    // The size is tested first, so that bytes 2 and 3 exist when they are read. The bytes 0x00 and
    // 0x0E, for example, make the language code 14.
    if (size < 4 || SInt32(toolbox::LoadBE16(bytes + 2)) != language)
        Failure(errAEEventNotHandled, 0);
    err = AEPutParamPtr(event->GetReply(), keyDirectObject, kTerminologyResource, *aete.handle, size);
    if (err)
        Failure(err, 0);
}

bool CApplication::IsQuitEvent(const EventRecord& event)
{
    // A high-level event carries its class in message and its ID in where, with the vertical half
    // on top. For 'quit' v is 0x7175 and h is 0x6974. The cast to UInt16 keeps a negative h from
    // spreading its sign over the upper half.
    const UInt32 id = (UInt32(UInt16(event.where.v)) << 16) | UInt16(event.where.h);
    return event.what == kHighLevelEvent && AEEventClass(event.message) == kCoreEventClass && id == kAEQuitApplication;
}

void CApplication::EnterModalLoop()
{
    ++modalLoops;
}

void CApplication::LeaveModalLoop()
{
    // A quit asked for inside a modal loop waits for the outermost one to end. With two loops
    // open, the first call lowers the count to 1 and returns; the second reaches 0 and posts the
    // quit.
    if (--modalLoops > 0 || !quitAskedInModalLoop)
        return;
    quitAskedInModalLoop = false;
    // Posted instead of quitting here, so that the code that ran the modal loop can finish first
    // and the quit arrives as an event of its own.
    toolbox::PostQuitAppleEventToSelf();
}

void CApplication::DoQuitApplicationEvent(CAppleEvent* event)
{
    DescType saveOption = kSaveOptionAsk;
    event->GetOptionalParamPtr(keySaveOptions, typeEnumerated, sizeof saveOption, &saveOption);
    event->FailMoreRequiredParams();
    if (modalLoops > 0) {
        quitAskedInModalLoop = true;
        return;
    }
    // The documents close as the event says ("quit saving no" asks nothing); afterwards they ask again.
    struct AskAgain {
        // A destructor does this so that the option is also reset when Quit throws or the refusal
        // below raises a failure.
        ~AskAgain() { CDocument::SetSaveOption(CDocument::kSaveOptionAsk); }
    } askAgain;
    CDocument::SetSaveOption(saveOption);
    Quit();
    // Quit sets running again when a director refuses, and the sender then learns of the refusal
    // as an error.
    if (running)
        Failure(errAEEventNotHandled, kQuitRefusedMessage);
}

// Both events lead to OpenFiles; nothing here tells printing from opening.
void CApplication::DoOpenOrPrintDocEvent(CAppleEvent* event)
{
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
    AEDescList files;
    event->GetDescList(keyDirectObject, &files);
    struct Disposer {
        AEDescList* list;
        ~Disposer() { AEDisposeDesc(list); }
    } disposer { &files };
    // Called once the file list has been fetched, as that is itself a required parameter, and
    // before any file is opened.
    event->FailMoreRequiredParams();
    OpenFiles(&files);
}

void CApplication::SendAEQuit(DescType saveOption)
{
    AEAddressDesc self;
    ProcessSerialNumber process = { 0, kCurrentProcess };
    OSErr err = AECreateDesc(typeProcessSerialNumber, &process, sizeof process, &self);
    if (err)
        Failure(err, 0);
    AppleEvent quit;
    err = AECreateAppleEvent(
        kCoreEventClass, kAEQuitApplication, &self, kAutoGenerateReturnID, kAnyTransactionID, &quit);
    // The event has its own copy of the address, so this one can go at once, whether or not the
    // event was made.
    AEDisposeDesc(&self);
    if (err)
        Failure(err, 0);
    err = AEPutParamPtr(&quit, keySaveOptions, typeEnumerated, &saveOption, sizeof saveOption);
    if (!err) {
        AppleEvent reply;
        // No reply is waited for. kAEAlwaysInteract lets the handling of the event ask the user,
        // which kSaveOptionAsk needs.
        err = AESend(&quit, &reply, kAENoReply | kAEAlwaysInteract, kAENormalPriority, kAEDefaultTimeout,
            AppleEventIdleProc, nullptr);
    }
    AEDisposeDesc(&quit);
    if (err)
        Failure(err, 0);
}

void CApplication::GetElementName(Str255 name)
{
    // The name stays empty if the bundle or its entry is missing.
    name[0] = 0;
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFTypeRef executable = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleExecutableKey) : nullptr;
    // Values in the information dictionary can be of various types, so this one is checked before
    // the cast. The buffer size 256 includes the length byte.
    if (executable && CFGetTypeID(executable) == CFStringGetTypeID())
        CFStringGetPascalString(CFStringRef(executable), name, 256, kCFStringEncodingMacRoman);
}

Boolean CApplication::Factoring()
{
    // While an Apple event is being handled a command acts directly. Otherwise the handler of a
    // sent event could send it again instead of carrying it out.
    if (!(gSystem.flags & kSystemHasAppleEvents) || CAppleEvent::currentEvent)
        return false;
    if (factoringMode == 2)
        return true;
    // Mode 2 sends at all times, mode 1 only while a script records, and with other values
    // commands act directly.
    return factoringMode == 1 && recording;
}

Boolean CApplication::RequestInteraction(Boolean mustInteract)
{
    CAppleEvent* current = CAppleEvent::currentEvent;
    // Without a current Apple event the user started the action here, so asking is allowed.
    if (!current)
        return true;
    OSErr err = current->RequestInteraction(kLongestCount);
    if (err) {
        // With mustInteract a refusal throws, and the caller needs to handle only success;
        // otherwise it comes back as false and the caller can do without the user.
        if (mustInteract)
            Failure(err, 0);
        return false;
    }
    return current->InteractionPermitted(mustInteract);
}
