#pragma once

#include "documents/CImageDocumentMaker.h"
#include "plugin-host/CPlugInHost.h"
#include "toolbox/events/EventLoopTimers.h"
#include "views/CApplication.h"
#include "views/SafePort.h"

#include <deque>
#include <string>
#include <vector>

class CBenchMainDocument;
class CBetterString;
class CDirector;
class CDocker;
class CDocument;
class CFileFilterManager;
class CKVPalette;
class CPlugInManager;
class CSplashWindow;
class CWindow;
class CWindowsMenu;
class MFileSpec;
struct FSSpec;

// The system's application object: the framework's application with the system's switchboard, menu bar, session
// log and plug-ins, its own start-up and shut-down order, and a list of the open windows.
//
// Start-up: the constructor checks the system, sets up the process-wide kits, fonts and class registry; Run makes
// the framework's helpers, whose menus step shows the splash window, asks the user to log in, makes the menu bar and
// the session log and installs the plug-ins; the start-up action then starts the event-loop yield timer and answers
// the Apple events that arrived meanwhile, in order.
class CDoranthApp : public CApplication, public CImageDocumentMaker, public CPlugInHost {
public:
    // A system too old for the application (alert 269) ends the process here.
    CDoranthApp();
    ~CDoranthApp() override;

    void MakeSwitchboard() override;
    void MakeBartender() override;
    // The application's own clipboard, with its window.
    void MakeClipboard() override;
    // The window stacker.
    void MakeDecorator() override;
    void SetUpFileParameters() override;
    // Makes and shows the splash window, once: nothing while it exists.
    void ShowSplashScreen() override;
    // Shows a start-up message in the splash window; nothing without one.
    void SplashMessage(unsigned char* message) override;
    void UpdateSplash() override;
    // Files named when the program was started: opened once start-up has installed the handlers.
    void SetStartUpDocuments(std::vector<std::string> paths);
    // Starts the event-loop yield timer, replays the Apple events that came during start-up and posts the opening
    // of the start-up documents.
    void StartUpAction(short count) override;
    // Before the loop first runs an event is only kept, to be answered by the start-up action.
    void DoAppleEvent(CAppleEvent* event, AEDesc* result) override;
    using CApplication::DoAppleEvent;
    Boolean Quit() override;
    // Once: the yield timer, the debug mode preference, the plug-ins' last messages, then the kits.
    void Exit() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // Documents. A new document is an empty image named "Untitled" (then "Untitled 2" ...), its window shown
    // unless hidden; when the preferences ask for it, its size is asked first.
    void CreateDocument() override;
    void CreateDocumentHidden(unsigned char hidden) override;
    // A new document holding the picture on the clipboard; nothing without one.
    virtual void DoPasteNewDocument();
    // A file already open only brings its document to the front. A file no filter opens is offered to the
    // plug-ins; any failure is logged, its alert comes on the next pass of the loop, and the command ends
    // silently.
    void OpenDocument(MFileSpec* spec) override;
    void ChooseAndOpenFiles() override;
    // The image document of that file, or null.
    CBenchMainDocument* GetDocIfFileOpen(const MFileSpec& spec);
    // The image document most recently made or opened, while it exists.
    CBenchMainDocument* GetLastDocAdded() const override { return lastDocAdded; }
    void RemoveDirector(CDirector* director) override;

    // Commands and menus.
    void DoCommand(long command) override;
    void UpdateMenus() override;
    // Undo is single-level: Undo and Redo both undo the last task, or redo it once undone.
    void UpdateUndo() override;
    virtual void DoUndo();
    virtual void DoRedo();
    virtual void ResetUndoStack();
    // The about box, dialog 256.
    virtual void DoAboutBox();
    void MemoryShortage(long bytesNeeded) override;

    // Idle time: the busy cursor stops when no progress is shown.
    void Idle(EventRecord* event = nullptr) override;
    // Lets at most limit + 1 waiting events of the mask through, each under the event-processing lock; whether
    // any was handled. It never waits for an event to come.
    Boolean ProcessPendingEvents(unsigned short mask, short limit) override;
    // Never throws; in the background only beeps.
    void ReportException(short error, long message) override;
    // The outermost modal dialog also disables the Quit and Preferences commands and redraws the bar.
    void DialogUp() override;
    void DialogDown() override;
    // Broadcasts code with a DocumentChange for the palettes.
    void InformPalettesOfChanges(CDocument* document, long code, void* data) override;
    // 'sus!' before going to the background, 'rsm!' after coming back.
    void Suspend() override;
    void Resume() override;
    void GetElementName(Str255 name) override;

    // The application's folder "Quorvex" in the user's Application Support folder, made when missing.
    MFileSpec GetAppFolder();
    // The logged-in user's folder inside it; no user is logged in until users can be set up, so nothing is made.
    void MakeUserFolder();
    // The user's folder when it exists, else the application folder.
    MFileSpec GetUserFolder();
    // The named sub-folder of the user folder, else of the application folder: true with it in folder when it
    // exists.
    Boolean GetSubFolder(const CBetterString& name, FSSpec* folder);

    // Registered windows and palettes are listed in the Windows menu, once it exists.
    void RegisterWindow(CWindow* window) override;
    void UnregisterWindow(CWindow* window) override;
    // Brings the window's entry in the Windows menu up to date with its title.
    void UpdateWindowEntry(CWindow* window) override;
    virtual void RegisterPalette(CKVPalette* palette);
    virtual void UnregisterPalette(CKVPalette* palette);
    long CountRegisteredWindows() const;
    CWindowsMenu* GetWindowsMenu() const override { return itsWindowsMenu; }
    const CPtrArray<CKVPalette>* GetRegisteredPalettes() const override;
    CDocker* GetDocker() const override { return itsDocker; }
    // The commands of the Windows and Palettes menus (arranging, the docks, the listed windows and palettes): true
    // when command was one of them.
    Boolean DoWindowsCommand(long command);
    void UpdateWindowsCommands();
    // Makes the plug-in manager; it is kept only when it found a plug-in.
    virtual void InstallPlugIns();
    CPlugInManager* GetPlugInManager() const override { return itsPlugInManager; }
    CBetterString LoggedInUserFolderName() const override;

    // The signature every plug-in compares with its host's.
    static OSType GetAppSignature();
    // The day the framework was built, in days since 1 January 1904.
    static long GetBuildDate();
    // Debug mode: the session log shows and saves each message's time since launch.
    Boolean GetDebugMode() const { return debugMode; }
    // Also sets the session log's check box.
    void SetDebugMode(Boolean on);
    // Makes the application's safe port the current graphics world, on the main screen.
    static void SetSafePort();

    // Called before a port goes away: the yield timer must not restore it.
    static void PortClosed(GrafPtr port);
    // On the main thread, the cooperative threads get a turn: every millisecond while one is ready, when the
    // first sleeper is due otherwise, never while there are neither. While a boost period is open they get
    // 40 ms each time.
    static void YieldTimerCallback(EventLoopTimerRef timer, void* userData);
    static void StartYieldTimerBoostPeriod();
    static void EndYieldTimerBoostPeriod();
    static Boolean HasYieldTimer() { return sYieldTimer != nullptr; }

    // Broadcast with the application's own state changes.
    enum : long { kSuspending = 'sus!', kResuming = 'rsm!' };
    enum : long {
        kRedoCommand = 106,
        kPasteNewDocumentCommand = 80,
        kShowSessionLogCommand = 101,
        kOpenMultipleCommand = 103,
        kAboutCommand = 256,
        kDebugModeCommand = 257,
        kPreferencesCommand = 2054
    };

protected:
    CPlugInManager* itsPlugInManager;
    CBenchMainDocument* lastDocAdded;
    CWindowsMenu* itsWindowsMenu;
    CDocker* itsDocker;

private:
    // An Apple event that came before the loop ran: its descriptor flattened, and its reference constant.
    struct PendingAppleEvent {
        UInt32 refCon;
        std::vector<UInt8> event;
    };

    void CheckSystem();
    void ReadDebugMode();
    void LoadFonts();
    void RegisterClasses();
    void SendToPlugIns(short message);
    void LogSystemFacts();
    void ReplayPendingAppleEvents();
    // The Apple events of the running application: opening the application and showing the preferences.
    void DoRunningAppleEvent(CAppleEvent* event, AEDesc* result);
    void SplashStartUpMessage(short index);
    void InstallYieldTimer();
    void StoreDebugMode();
    // Where the later parts of the shell join start-up and shut-down.
    void MakeWindowsMenuAndDocker();
    void DeleteWindowsMenuAndDocker();
    void MakeLayerManagerDirector();
    void DeleteLayerManagerDirector();
    void CheckForUpdate();
    // Opens the file through the file-filter manager; a failure deletes the document it left.
    void OpenWithFilters(const MFileSpec& spec);
    // The first image document among the directors that is not in before.
    CBenchMainDocument* DocumentAddedSince(const std::vector<CDirector*>& before);
    void UpdateNewCommandText();
    void UpdateDebugModeCommandText();

    // Sets the yield timer to fire when the threads next need a turn.
    static void ArmYieldTimer();
    static void YieldToThreads();
    static void RemoveYieldTimer();

    Boolean debugMode;
    CSplashWindow* itsSplash;
    std::deque<PendingAppleEvent> itsPendingAppleEvents;
    CPtrArray<CWindow>* itsWindows;
    std::vector<std::string> startUpDocuments;
    // The file-filter manager, when the application made it.
    CFileFilterManager* itsFileFilterManager;
    Boolean exited;

    // One per process, as the threads are.
    static EventLoopTimerRef sYieldTimer;
    static GrafPtr sSavedYieldPort;
    static long sYieldBoostPeriods;
};

// Whether a new document asks for its size first: the general preference that descriptor 130 names says so.
extern Boolean gRequestSizeOnNew;
// Re-reads gRequestSizeOnNew; false when the preference does not exist (the value then follows gAskNewEnabled).
Boolean ReadRequestSizeOnNew();

// The application's creator code.
enum : OSType { kQuorvexSignature = 'KDVA' };

// Whether the palettes are in use: the 'GENP' preference exists.
extern Boolean gUsePalettes;
