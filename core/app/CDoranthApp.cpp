#include "app/CDoranthApp.h"

#include "app/CDoranthClipboard.h"
#include "app/CDoranthSwitchboard.h"
#include "app/CQuorvexBartender.h"
#include "app/CStartUpDocuments.h"
#include "foundation/CTask.h"
#include "foundation/CThread.h"
#include "foundation/MCallUniversalProc.h"
#include "foundation/QXSound.h"
#include "image/CTimeStamp.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/Resources.h"
#include "views/CPrefsWindowSaver.h"

#include <utility>

namespace {

enum : short { kMasterBlocks = 256, kMenuBarID = 1 };
enum : long { kReserveBytes = 262144, kReserveFloor = 65536, kCriticalReserveFloor = 32768 };
enum : unsigned long { kBoostSleepMilliseconds = 40 };
// The window saver's restore options: size (1) and position (2), never the visibility.
enum : long { kRestoreSizeAndPosition = 1 | 2 };
constexpr EventTimerInterval kYieldInterval = kEventDurationMillisecond;

// The process-wide kits are set up once, whatever number of application objects a process makes.
void InitialiseKitsOnce()
{
    static bool done = false;
    if (done || CThread::GetCurrentThreadID() != kApplicationThreadID)
        return;
    done = true;
    CThread::Initialise();
    MCallUniversalProc::Initialise();
    InitQXSound();
    CTimeStamp::InitTimeStamps();
}

} // namespace

EventLoopTimerRef CDoranthApp::sYieldTimer = nullptr;
GrafPtr CDoranthApp::sSavedYieldPort = nullptr;
long CDoranthApp::sYieldBoostPeriods = 0;

CDoranthApp::CDoranthApp()
    : CApplication(kMasterBlocks, kReserveBytes, kReserveFloor, kCriticalReserveFloor)
    , itsWindows(new CPtrArray<CWindow>)
    , exited(false)
{
    gSignature = kQuorvexSignature;
    InitialiseKitsOnce();
    // Windows (dialogs among them) come back at their saved place and size, still hidden until they are shown.
    auto* saver = new CPrefsWindowSaver;
    saver->SetFlags(kRestoreSizeAndPosition);
    gWindowSaver = saver;
}

CDoranthApp::~CDoranthApp()
{
    RemoveYieldTimer();
    delete itsWindows;
    delete gWindowSaver;
    gWindowSaver = nullptr;
}

void CDoranthApp::MakeClipboard()
{
    gClipboard = new CDoranthClipboard(true);
}

void CDoranthApp::MakeSwitchboard()
{
    itsSwitchboard = new CDoranthSwitchboard;
    itsSwitchboard->InitAppleEvents();
}

void CDoranthApp::MakeBartender()
{
    gBartender = new CQuorvexBartender(kMenuBarID);
}

void CDoranthApp::SetStartUpDocuments(std::vector<std::string> paths)
{
    startUpDocuments = std::move(paths);
}

void CDoranthApp::StartUpAction(short count)
{
    CApplication::StartUpAction(count);
    CStartUpDocuments::Post(std::exchange(startUpDocuments, {}));
    if (sYieldTimer)
        return;
    InstallEventLoopTimer(
        GetMainEventLoop(), kEventDurationForever, 0, NewEventLoopTimerUPP(YieldTimerCallback), nullptr, &sYieldTimer);
    toolbox::SetThreadReadyProc(ArmYieldTimer);
    ArmYieldTimer();
}

void CDoranthApp::Exit()
{
    if (exited)
        return;
    exited = true;
    RemoveYieldTimer();
    KillQXSound();
    CApplication::Exit();
}

void CDoranthApp::ProviderChanged(CCollaborator* provider, long reason, void*)
{
    // A task deleted by someone else (with the layer it acts on, say) is never undone or deleted again. This
    // holds in every phase: a task deleted before or after the loop would otherwise be deleted a second time.
    if (reason == kTaskDestroyed && lastTask && provider == static_cast<CCollaborator*>(lastTask))
        lastTask = nullptr;
}

void CDoranthApp::RegisterWindow(CWindow* window)
{
    if (window && !itsWindows->Includes(window))
        itsWindows->Add(window);
}

void CDoranthApp::UnregisterWindow(CWindow* window)
{
    itsWindows->Remove(window);
}

void CDoranthApp::UpdateWindowEntry(CWindow*)
{
    // The list keeps the windows themselves and reads their titles when it is shown: nothing to bring up to date.
}

long CDoranthApp::CountRegisteredWindows() const
{
    return itsWindows->GetNumItems();
}

void CDoranthApp::PortClosed(GrafPtr port)
{
    if (port && port == sSavedYieldPort)
        sSavedYieldPort = nullptr;
}

void CDoranthApp::RemoveYieldTimer()
{
    if (!sYieldTimer)
        return;
    toolbox::SetThreadReadyProc(nullptr);
    RemoveEventLoopTimer(sYieldTimer);
    sYieldTimer = nullptr;
}

void CDoranthApp::ArmYieldTimer()
{
    if (!sYieldTimer)
        return;
    EventTimerInterval next = kEventDurationForever;
    if (toolbox::AnyThreadReady()) {
        next = kYieldInterval;
    } else if (UInt64 wake = CThread::NextWakeTime()) {
        UInt64 now = toolbox::UpTimeMicroseconds();
        next = wake > now ? double(wake - now) * kEventDurationMicrosecond : kEventDurationNoWait;
    }
    SetEventLoopTimerNextFireTime(sYieldTimer, next);
}

void CDoranthApp::YieldTimerCallback(EventLoopTimerRef, void*)
{
    if (!CThread::IsMainThread())
        return;
    YieldToThreads();
    ArmYieldTimer();
}

void CDoranthApp::YieldToThreads()
{
    // The threads may draw and use resources: what was current goes back afterwards.
    GetPort(&sSavedYieldPort);
    Rect bounds = { 0, 0, 0, 0 };
    if (sSavedYieldPort)
        GetPortBounds(sSavedYieldPort, &bounds);
    ResFileRefNum resFile = CurResFile();
    if (sYieldBoostPeriods > 0)
        CThread::SleepMS(kBoostSleepMilliseconds);
    else
        CThread::Yield(0);
    if (sSavedYieldPort) {
        SetPort(sSavedYieldPort);
        SetOrigin(bounds.left, bounds.top);
    }
    sSavedYieldPort = nullptr;
    UseResFile(resFile);
}

void CDoranthApp::StartYieldTimerBoostPeriod()
{
    ++sYieldBoostPeriods;
}

void CDoranthApp::EndYieldTimerBoostPeriod()
{
    if (sYieldBoostPeriods > 0)
        --sYieldBoostPeriods;
}
