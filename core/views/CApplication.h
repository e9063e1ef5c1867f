#pragma once

#include "foundation/ApplicationServices.h"
#include "foundation/CPtrArray.h"
#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/base/MacTypes.h"
#include "toolbox/events/Events.h"
#include "views/CAppleEventObject.h"
#include "views/CDirectorOwner.h"

#include <vector>

class CAppleEvent;
class CChore;
class CClipboard;
class CDocument;
class CKVPalette;
class CSwitchboard;
class CWindow;
class MFileSpec;
struct NavCBRec;
struct NavTypeList;

// The application object: the top of the chain of command and the owner of the main event loop. It makes the
// framework's service objects, runs the loop that fetches and dispatches one event at a time, reports every
// failure that reaches the loop, spends idle time on the bureaucrats' Dawdle and on idle chores, runs urgent
// chores after each event, keeps the one undoable task and quits by asking every window's director to quit.
//
// The memory reserve lets ordinary allocations succeed after the heap is exhausted; allocations that may fail
// (see CanFailAllocation.h) draw it down only to its floor.
class CApplication : public CDirectorOwner, public CAppleEventObject {
public:
    enum { cMaxSleepTime = 600 };
    enum : long {
        kQuitCommand = 1,
        kNewCommand = 2,
        kOpenCommand = 3,
        kCloseCommand = 4,
        kUndoCommand = 16,
        kCutCommand = 18,
        kCopyCommand = 19,
        kPasteCommand = 20,
        kAfterPasteCommand = 21,
        kToggleClipboardCommand = 22
    };
    // phase: before the loop, while it runs, after it ended.
    enum { kPhaseStarting = 0, kPhaseRunning = 1, kPhaseEnded = 2 };

    CApplication(short extraMasters, long rainyDay, long normalFloor, long criticalFloor);
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The old-style form: the constructor's work has been done; makes the service objects.
    void IApplication(short extraMasters, long rainyDay, long normalFloor, long criticalFloor);
    static void InitToolbox();

    // Start-up: the service objects, in the order MakeHelpers calls them.
    virtual void MakeHelpers();
    virtual void MakeDesktop();
    virtual void MakeClipboard();
    virtual void MakeDecorator();
    virtual void MakeSwitchboard();
    virtual void MakeBartender();
    virtual void MakeError();
    virtual void SetUpFileParameters();
    virtual void SetUpMenus();
    virtual void ForceClassReferences();
    virtual void KillUndoTasks(CBureaucrat* owner);
    virtual void UpdateUndo();

    // Apple events addressed to the application.
    virtual CAppleEvent* PackageAppleEvent(const AppleEvent* event, AppleEvent* reply, long refCon);
    // The same without an answer.
    virtual void DoAppleEvent(CAppleEvent* event);
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    // Makes a new document ('docu', no location) and answers its specifier; anything else fails -1708.
    void DoCreateElementEvent(CAppleEvent* event, AEDesc* result) override;
    // Frontmost ('pisf') and version ('vers'), then the base properties.
    void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result) override;
    virtual void DoGetAETEEvent(CAppleEvent* event);
    virtual void DoQuitApplicationEvent(CAppleEvent* event);
    virtual void DoOpenOrPrintDocEvent(CAppleEvent* event);
    // Sends a quit event with the save option to this process, without waiting for a reply.
    virtual void SendAEQuit(DescType saveOption);
    // Whether commands are to be sent as Apple events to this process instead of being carried out.
    virtual Boolean Factoring();
    virtual Boolean RequestInteraction(Boolean mustInteract);
    virtual CSwitchboard* GetSwitchboard() const { return itsSwitchboard; }
    // The application's name.
    void GetElementName(Str255 name) override;

    // The application in the object model: the top of the tree, with documents and windows as elements, the
    // clipboard and the selection as properties.
    // The selection of the active document; null when no document is active.
    CCollaborator* GetSelection() override;
    CAppleEventObject* GetContainer() override;
    DescType GetClassID() override;
    DescType GetDefaultType() override;
    // The null descriptor: the application needs no specifier.
    void MakeSelfSpecifier(AEDesc* specifier) override;
    void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value) override;
    // 'cwin' and 'docu' by index (counted from 1); other classes as the base.
    void GetElementByIndex(DescType elementClass, long index, AEDesc* value) override;
    void CountObjects(DescType elementClass, long* count) override;
    // The address of this process ('psn ' {0, current process}).
    static AEDesc selfPsnDesc;
    // A copy of selfPsnDesc, or a new address when it was not made.
    static void MakeSelfAddress(AEAddressDesc* address);

    // Memory. RequestMemory sets and clears the can-fail flag and answers the previous flag.
    virtual Boolean RequestMemory(Boolean canFail);
    virtual void SetCriticalOperation(Boolean critical);
    // Called by the grow-zone function when the heap cannot give bytesNeeded: frees that much of the reserve
    // when the rules allow; true when memory was made available.
    virtual Boolean GrowMemory(long bytesNeeded);
    virtual void MemoryShortage(long bytesNeeded);
    virtual void MemoryReplenished();
    virtual Boolean OutOfMemory(long bytesNeeded);

    // The loop. Run returns when the loop has ended (a quit that every director agreed to), or when start-up
    // failed.
    virtual void Run();
    virtual void HandleForeignExceptions();
    virtual void DoRun();
    // Shows a failure: the error alert in the foreground (251 while the loop runs, 252 before and after), a
    // beep in the background.
    virtual void ReportException(short error, long message);
    virtual void ShowSplashScreen();
    // One pass: fetch, dispatch and idle time under the events lock, then the urgent chores.
    virtual void Process1Event();
    // The same for an event fetched by someone else's loop (a modal system dialog).
    virtual void ProcessExternEvent(EventRecord* event);
    virtual void Preload();
    virtual void StartUpAction(short count);
    virtual void SwitchToDA();
    virtual void SwitchFromDA();
    // Idle time after an event: the gopher's chain dawdles, the idle chores run, and gSleepTime becomes the
    // shortest sleep any of them asked for (at most cMaxSleepTime). Rebuilds a drawn-down reserve first.
    virtual void Idle(EventRecord* event = nullptr);
    virtual void Exit();
    // Abandons the current event silently (failure 1).
    [[noreturn]] virtual void JumpToEventLoop();
    virtual short GetPhase() const { return phase; }
    // The count of open dialogs: the first DialogUp clears the menu highlight and disables every menu of the bar
    // (keeping the bar's state); the last DialogDown gives the state back.
    virtual void DialogUp();
    virtual void DialogDown();
    long CountDialogsUp() const { return dialogsUp; }
    Boolean IsRunning() const { return running; }
    // A dialog director's modal loop runs between these. A quit asked meanwhile (a signal to end the program, the
    // session ending) cannot close the dialog's window under its loop: it is kept, every modal loop ends as its
    // Cancel button would, and once the last has ended the quit is asked again from the event loop.
    void EnterModalLoop();
    void LeaveModalLoop();
    Boolean QuitAskedInModalLoop() const { return quitAskedInModalLoop; }
    // A quit taken from the queue by a modal loop of the Dialog Manager, to be asked again once the loops end.
    void KeepQuitForAfterModalLoops() { quitAskedInModalLoop = true; }
    // Whether the event is the Apple event asking the application to quit.
    static bool IsQuitEvent(const EventRecord& event);

    // Documents and files: hooks for the system's application class.
    virtual void CreateDocument();
    virtual void OpenDocument(MFileSpec* spec);
    virtual Boolean ChooseFile(MFileSpec* spec);
    // The open dialog; the files chosen are opened. Cancelling fails with -128.
    virtual void ChooseAndOpenFiles();
    // Opens each file of a descriptor list of file references; the first failure stops the rest.
    virtual void OpenFiles(const AEDescList* files);
    // Windows that the user can bring forward from a list of the application's; the framework keeps no list.
    virtual void RegisterWindow(CWindow*) { }
    virtual void UnregisterWindow(CWindow*) { }
    // Brings the window's entry in that list up to date with its title.
    virtual void UpdateWindowEntry(CWindow*) { }
    // The floating palettes listed with the windows, or null.
    virtual const CPtrArray<CKVPalette>* GetRegisteredPalettes() const { return nullptr; }
    // What InformPalettesOfChanges broadcasts.
    struct DocumentChange {
        CDocument* document;
        void* data;
    };
    // Tells the palettes of a change to a document (made current, no longer current, its layers changed): the
    // system's application broadcasts code with a DocumentChange. The framework has no palettes.
    virtual void InformPalettesOfChanges(CDocument*, long, void*) { }
    // Lets at most limit + 1 waiting events of the mask through between pieces of work; whether any was handled.
    // The framework's own application lets none through.
    virtual Boolean ProcessPendingEvents(unsigned short, short) { return false; }

    // Idle chores run at every idle pass until cancelled; urgent chores run once, after the current event,
    // and are then deleted.
    virtual void AssignIdleChore(CChore* chore);
    virtual void CancelIdleChore(CChore* chore);
    virtual void AssignUrgentChore(CChore* chore);
    virtual void DoChores(CPtrArray<CChore>* list, SInt32* maxSleep);
    // The urgent chores of the event just handled: performed, then deleted.
    void DoUrgentChores();
    // True while the chore's Perform runs: a pass nested inside it (a modal loop's idle time) leaves it out.
    Boolean IsPerforming(CChore* chore) const;

    // The end of the chain: keys and commands that nobody took stop here.
    void DoCommand(long command) override;
    void DoCommand1(long command, long argument) override;
    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoKeyUp(char theChar, UInt8 keyCode, EventRecord* event) override;
    void UpdateMenus() override;
    // Notify has no director above it here and counts as NotifyClean.
    void Notify(CTask* task) override;
    // Keeps task (null allowed) as the last task, deleting the one before.
    void NotifyClean(CTask* task) override;
    CTask* GetLastTask() const { return lastTask; }
    Boolean IsLastTaskUndone() const { return lastTaskUndone; }

    // Asks the director of each window, top first, to quit; false (and the loop goes on) when one refuses.
    Boolean Quit() override;
    void Suspend() override;
    void Resume() override;
    // Remembers the director added last (the document a create-element event made).
    void AddDirector(CDirector* director) override;

    Handle GetReserve() const { return reserveHandle; }
    Boolean IsMemoryShort() const { return memoryShort; }
    Boolean IsRequestingMemory() const { return requestingMemory; }
    short GetAppResFile() const { return appResFile; }
    void SetOpenUntitledOnStart(Boolean open) { openUntitledOnStart = open; }
    void SetFactoringMode(long mode) { factoringMode = SInt32(mode); }
    Boolean IsRecording() const { return recording; }

protected:
    void InitMemory(short extraMasters, long rainyDay, long normalFloor, long criticalFloor);
    // The pass's bookkeeping after an event was handled (by our loop or by another).
    void FinishEvent();
    // Shows a caught failure unless its code is silent in the current phase.
    void ReportCaught(Boolean atStartUp);
    void PerformChore(CChore* chore, SInt32* sleep);

    CSwitchboard* itsSwitchboard = nullptr;
    CPtrArray<CChore>* itsIdleChores = nullptr;
    CPtrArray<CChore>* itsUrgentChores = nullptr;
    std::vector<CChore*> choresPerforming;
    Boolean urgentsToDo = false;
    Boolean running = false;
    long modalLoops = 0;
    Boolean quitAskedInModalLoop = false;
    SInt16 phase = kPhaseStarting;
    SInt32 rainyDayFund = 0;
    SInt32 reserveFloor = 0;
    SInt32 criticalReserveFloor = 0;
    Handle reserveHandle = nullptr;
    Boolean memoryShort = false;
    Boolean memoryWarned = false;
    Boolean requestingMemory = false;
    Boolean criticalOperation = false;
    Boolean openUntitledOnStart = true;
    Boolean lastTaskUndone = false;
    SInt16 appResFile;
    CTask* lastTask = nullptr;
    SInt32 factoringMode = 1;
    Boolean recording = false;
    CDirector* lastDirectorAdded = nullptr;
    long dialogsUp = 0;
    long menuBarStateBeforeDialogs = 0;
    // File types offered by the open dialog; null offers all.
    NavTypeList** openTypeList = nullptr;

private:
    void Forget();
    void RebuildReserve();
    void DisposeHelpers();
    Boolean madeHelpers = false;
};

// The open dialog's event routine: null, update and activate events of its loop are handled as the main loop
// would.
void NavEventCallback(SInt32 selector, NavCBRec* parameters, void* userData);
extern void (*gNavEventHandler)(SInt32 selector, NavCBRec* parameters, void* userData);

// Apple-event codes of the application's own events.
enum : FourCharCode {
    kAppleScriptSuite = FOUR_CHAR_CODE("ascr"),
    kGetTerminologyEvent = FOUR_CHAR_CODE("gdte"),
    kTerminologyResource = FOUR_CHAR_CODE("aete"),
    kActivateEvent = FOUR_CHAR_CODE("actv"),
    kStartRecordingEvent = FOUR_CHAR_CODE("rec1"),
    kStopRecordingEvent = FOUR_CHAR_CODE("rec0"),
    keySaveOptions = FOUR_CHAR_CODE("savo"),
    kSaveOptionAsk = FOUR_CHAR_CODE("ask ")
};

// The system facilities found at start-up: flags (bit 0 WaitNextEvent, bit 3 Apple events), the number of
// scripts and the system version.
struct SystemInfo {
    UInt16 flags;
    SInt16 scriptCount;
    UInt16 systemVersion;
};
enum { kSystemHasWaitNextEvent = 1 << 0, kSystemHasAppleEvents = 1 << 3 };
void InspectSystem();

extern CApplication* gApplication;
extern Boolean gInBackground;
extern CClipboard* gClipboard;
extern Boolean gInEnvironment;
extern CursHandle gIBeamCursor;
extern CursHandle gWatchCursor;
extern RgnHandle gUtilRgn;
// Where, in global coordinates, the next dialog zooms out of; empty for none.
extern Rect gDialogZoomRect;
// The next ID for a menu made at run time; whoever takes one increments it.
extern short gMenuIDSeed;
extern SystemInfo gSystem;
