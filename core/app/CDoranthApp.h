#pragma once

#include "foundation/CApplication.h"
#include "toolbox/events/EventLoopTimers.h"

#include <deque>
#include <string>
#include <vector>

class CClassRegistry;
class CFileFilterManager;
class CPlugInManager;
class CSplashWindow;
class CWindow;

// The system's application object: the framework's application with the system's switchboard, menu bar, session
// log and plug-ins, its own start-up and shut-down order, and a list of the open windows.
//
// Start-up: the constructor checks the system, sets up the process-wide kits, fonts and class registry; Run makes
// the framework's helpers, whose menus step shows the splash window, asks the user to log in, makes the menu bar and
// the session log and installs the plug-ins; the start-up action then starts the event-loop yield timer and answers
// the Apple events that arrived meanwhile, in order.
class CDoranthApp : public CApplication {
public:
    // A system too old for the application (alert 269) ends the process here.
    CDoranthApp();
    ~CDoranthApp() override;

    void MakeSwitchboard() override;
    void MakeBartender() override;
    // The application's own clipboard, with its window.
    void MakeClipboard() override;
    void SetUpFileParameters() override;
    // Makes and shows the splash window, once: nothing while it exists.
    void ShowSplashScreen() override;
    // Shows a start-up message in the splash window; nothing without one.
    virtual void SplashMessage(unsigned char* message);
    virtual void UpdateSplash();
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

    virtual void RegisterWindow(CWindow* window);
    virtual void UnregisterWindow(CWindow* window);
    // Brings the window's entry in the Windows menu up to date with its title.
    virtual void UpdateWindowEntry(CWindow* window);
    long CountRegisteredWindows() const;
    // Makes the plug-in manager; it is kept only when it found a plug-in.
    virtual void InstallPlugIns();
    virtual CPlugInManager* GetPlugInManager() const { return itsPlugInManager; }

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

protected:
    CPlugInManager* itsPlugInManager;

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
    void SplashStartUpMessage(short index);
    void InstallYieldTimer();
    void StoreDebugMode();
    // Where the later parts of the shell join start-up and shut-down.
    void MakeWindowsMenuAndDocker();
    void DeleteWindowsMenuAndDocker();
    void MakeLayerManagerDirector();
    void DeleteLayerManagerDirector();
    void CheckForUpdate();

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

// The application's creator code.
enum : OSType { kQuorvexSignature = 'KDVA' };

// Made by the application at start-up and kept for the process.
extern CGrafPtr gSafePort;
// Whether the palettes are in use: the 'GENP' preference exists.
extern Boolean gUsePalettes;
extern short gAppFontID;
extern short gAppFontSize;
extern short gDialogFontID;
extern short gDialogFontSize;
// 256 bytes, zero at first: the sub-menu identifiers of the plug-ins' hierarchical menus.
extern Ptr gHierMenuPIInsertTable;
// The classes that dialogs of the application make by name.
extern CClassRegistry* gAppClassRegistry;
