/*
 * Answers the engine with values the test has set, and records what it asked for.
 */
#include "support/AutomationTestRunner.h"

namespace quorvex_test {

bool AutomationTestRunner::PollStop()
{
    // With pollsBeforeStop 2 the first two polls answer false and the third true; 0 stops at the
    // first.
    const bool stop = pollsBeforeStop >= 0 && polls >= pollsBeforeStop;
    ++polls;
    return stop;
}

short AutomationTestRunner::AutoTime(double* seconds)
{
    *seconds = autoTime;
    return autoTimeResult;
}

short AutomationTestRunner::ResetAutoTime()
{
    trace.push_back("reset clock");
    return resetTimeResult;
}

short AutomationTestRunner::RunSubroutine(const FSSpec& file)
{
    subroutines.push_back(file);
    // The base method still runs, but its result gives way to the test's.
    CTaskRunner::RunSubroutine(file);
    return subroutineResult;
}

} // namespace quorvex_test
