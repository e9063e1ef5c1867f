// The Quorvex program: makes the application object and runs it until the user quits. Files named on the command
// line are opened as documents.

#include "app/CDoranthApp.h"
#include "app/SystemChecks.h"
#include "toolbox/CoreFoundation/CFBundle.h"
#include "toolbox/CoreFoundation/CFString.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/Signals.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A terminating signal (or the hang-up of the terminal it was started from) asks the program to quit as a script
// would: with a 'quit' Apple event, so that open documents are handled as on any other quit.
void PostQuit(int)
{
    toolbox::PostQuitAppleEventToSelf();
}

// The resources of the framework, then the program's own on top of them.
void OpenResourceMaps()
{
    CFBundleRef framework = CFBundleGetBundleWithIdentifier(CFSTR("com.keldorvance.quorvex.framework"));
    if (!framework || CFBundleOpenBundleResourceMap(framework) == -1)
        std::fprintf(stderr, "Quorvex: the framework's resources cannot be opened\n");
    if (CFBundleOpenBundleResourceMap(CFBundleGetMainBundle()) == -1)
        std::fprintf(stderr, "Quorvex: the program's resources cannot be opened\n");
}

} // namespace

int main(int argc, char** argv)
{
    CheckDynamicLinking(&gImportFlags);
    OpenResourceMaps();
    toolbox::WatchSignals({ SIGTERM, SIGINT, SIGHUP }, PostQuit);
    // The application object lives as long as the process.
    CDoranthApp* application = new CDoranthApp;
    gApplication = application;
    application->SetStartUpDocuments(std::vector<std::string>(argv + 1, argv + argc));
    application->Run();
    application->Exit();
    return 0;
}
