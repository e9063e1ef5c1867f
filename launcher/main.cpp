// The Quorvex program: offers the crash reporter, records the system's facilities, puts the framework's resources
// in the chain, makes the main-thread and application objects and runs the application until the user quits.
// Files named on the command line are opened as documents.

#include "ProgramRun.h"
#include "app/CDoranthApp.h"

int main(int argc, char** argv)
{
    return RunProgram(std::vector<std::string>(argv + 1, argv + argc), [] { return new CDoranthApp; });
}
