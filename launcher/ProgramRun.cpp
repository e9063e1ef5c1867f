#include "ProgramRun.h"

#include "CrashReporterKit.h"
#include "app/CDoranthApp.h"
#include "foundation/LCFBundle.h"
#include "foundation/LCleanupTask.h"
#include "foundation/SystemChecks.h"
#include "foundation/UMainThread.h"
#include "toolbox/CoreFoundation/CFBundle.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/Processes.h"
#include "toolbox/events/Signals.h"
#include "toolbox/events/X11Display.h"
#include "toolbox/storage/Resources.h"

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

enum : unsigned long { kCrashReporterOptions = 4 };

// A terminating signal (or the hang-up of the terminal it was started from) asks the program to quit as a script
// would: with a 'quit' Apple event, so that open documents are handled as on any other quit.
void PostQuit(int)
{
    toolbox::PostQuitAppleEventToSelf();
}

// A run of a task list ends on a signal with the status a shell gives a process the signal ended; the runner stops
// at once, saving nothing more, and wherever the program waits it ends within the grace time.
void EndUnattendedRun(int signalNumber)
{
    toolbox::SetProcessExitStatus(128 + signalNumber);
    toolbox::PostQuitAppleEventToSelf();
}
constexpr double kSignalGraceSeconds = 1.5;

void OfferCrashReporter()
{
    Boolean installed = false;
    if (UnsanitySCR_CanInstall(&installed) && !installed)
        UnsanitySCR_Install(kCrashReporterOptions);
}

// The framework's resources, made current so that they are found after the program's own; null (the reason
// written to the standard error) when the framework or its resources cannot be found.
std::unique_ptr<LCFBundle> OpenFramework()
{
    CFBundleRef framework = CFBundleGetBundleWithIdentifier(CFSTR("com.keldorvance.quorvex.framework"));
    if (!framework) {
        std::fprintf(stderr, "Quorvex: the framework bundle com.keldorvance.quorvex.framework cannot be found\n");
        return nullptr;
    }
    auto bundle = std::make_unique<LCFBundle>(framework);
    const CFBundleRefNum resources = CFBundleOpenBundleResourceMap(bundle->GetBundleRef());
    if (resources == -1) {
        std::fprintf(stderr, "Quorvex: the framework's resources cannot be opened\n");
        return nullptr;
    }
    UseResFile(resources);
    return bundle;
}

} // namespace

int RunProgram(const std::vector<std::string>& arguments, CDoranthApp* (*makeApplication)())
{
    // A run of a task list plays it on the files itself, one after the other, without a screen; the automation
    // runner reads the arguments and sets the exit status.
    const bool runTasks = !arguments.empty() && arguments.front() == kRunTasksOption;
    if (runTasks && arguments.size() < 2) {
        std::fprintf(
            stderr, "Quorvex: %s needs a task list: Quorvex %s LIST [FILE...]\n", kRunTasksOption, kRunTasksOption);
        return kUsageError;
    }
    toolbox::SetProcessArguments(arguments);
    OfferCrashReporter();
    CheckDynamicLinking(&gImportFlags);
    std::unique_ptr<LCFBundle> framework = OpenFramework();
    if (!framework)
        return kFrameworkMissing;
    if (CFBundleOpenBundleResourceMap(CFBundleGetMainBundle()) == -1)
        std::fprintf(stderr, "Quorvex: the program's resources cannot be opened\n");
    if (!UMainThread::sMainThread)
        new UMainThread;
    toolbox::SetUnattended(runTasks);
    toolbox::WatchSignals({ SIGTERM, SIGINT, SIGHUP }, runTasks ? EndUnattendedRun : PostQuit);
    if (runTasks)
        toolbox::EndWithinAfterSignal(kSignalGraceSeconds);
    // The screen takes the size of the X window before the first windows and palettes are placed on it.
    if (!runTasks)
        toolbox::X11Display::OpenNamedByEnvironment();
    // The application object lives as long as the process.
    CDoranthApp* application = makeApplication();
    gApplication = application;
    if (!runTasks)
        application->SetStartUpDocuments(arguments);
    application->Run();
    LCleanupTask::CleanUpAtExit();
    application->Exit();
    framework.reset();
    return toolbox::ProcessExitStatus();
}
