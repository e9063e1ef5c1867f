#pragma once

#include "foundation/CApplication.h"
#include "toolbox/events/EventLoopTimers.h"

#include <string>
#include <vector>

class CWindow;

// The system's application object: the framework's application with the system's switchboard, menu bar and
// start-up, and a list of the open windows.
class CDoranthApp : public CApplication {
public:
    CDoranthApp();
    ~CDoranthApp() override;

    void MakeSwitchboard() override;
    void MakeBartender() override;
    // The application's own clipboard, with its window.
    void MakeClipboard() override;
    // Files named when the program was started: opened once start-up has installed the handlers.
    void SetStartUpDocuments(std::vector<std::string> paths);
    // Starts the event-loop yield timer and posts the opening of the start-up documents.
    void StartUpAction(short count) override;
    // Once: removes the yield timer and lets the sound kit go.
    void Exit() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void RegisterWindow(CWindow* window);
    virtual void UnregisterWindow(CWindow* window);
    // Brings the window's entry in the Windows menu up to date with its title.
    virtual void UpdateWindowEntry(CWindow* window);
    long CountRegisteredWindows() const;

    // Called before a port goes away: the yield timer must not restore it.
    static void PortClosed(GrafPtr port);
    // On the main thread, the cooperative threads get a turn: every millisecond while one is ready, when the
    // first sleeper is due otherwise, never while there are neither. While a boost period is open they get
    // 40 ms each time.
    static void YieldTimerCallback(EventLoopTimerRef timer, void* userData);
    static void StartYieldTimerBoostPeriod();
    static void EndYieldTimerBoostPeriod();

private:
    // Sets the yield timer to fire when the threads next need a turn.
    static void ArmYieldTimer();
    static void YieldToThreads();
    static void RemoveYieldTimer();

    CPtrArray<CWindow>* itsWindows;
    std::vector<std::string> startUpDocuments;
    Boolean exited;

    // One per process, as the threads are.
    static EventLoopTimerRef sYieldTimer;
    static GrafPtr sSavedYieldPort;
    static long sYieldBoostPeriods;
};

// The application's creator code.
enum : OSType { kQuorvexSignature = 'KDVA' };
