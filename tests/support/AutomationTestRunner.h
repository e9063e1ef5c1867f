#pragma once

// The automation runner as the task tests drive it: the runner's engine with what a test sets on top. It keeps the
// trace as lines, refuses registrations on request, and answers the clock, the stop poll and sub-sequences with
// values the test chooses.

#include "task-runner/CTaskRunner.h"

#include <string>
#include <vector>

namespace quorvex_test {

class AutomationTestRunner : public CTaskRunner {
public:
    // Whether 9501 keeps the task or refuses it.
    bool acceptTasks = true;

    double autoTime = 0; // selector 11
    short autoTimeResult = 0; // selector 11's result
    short resetTimeResult = 0; // selector 12's result
    int pollsBeforeStop = -1; // selector 8 answers stop after that many polls (never when negative)
    int polls = 0;
    short subroutineResult = 0; // selector 17's result
    std::vector<FSSpec> subroutines; // the files selector 17 was asked to run

    // Every trace line of the runner, in order.
    std::vector<std::string> trace;

protected:
    void TraceLine(const std::string& line) override { trace.push_back(line); }
    bool AcceptTask(MAutomatorTask*) override { return acceptTasks; }
    bool PollStop() override;
    short AutoTime(double* seconds) override;
    short ResetAutoTime() override;
    short RunSubroutine(const FSSpec& file) override;
};

} // namespace quorvex_test
