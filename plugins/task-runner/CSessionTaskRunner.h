#pragma once

// The runner of the running program: its trace goes to the session log and to whoever watches the run (the
// runner's window, or the standard error of a headless run); a window a task targets makes its document the
// target; Ctrl+. (or Escape) in the event queue stops the run at the task's next poll; failures are told in words.

#include "task-runner/CTaskRunner.h"

#include <functional>
#include <string>

class CTaskRunnerModule;

class CSessionTaskRunner : public CTaskRunner {
public:
    using TraceWatcher = std::function<void(const std::string& line)>;
    void SetWatcher(TraceWatcher watcher) { itsWatcher = std::move(watcher); }
    // Whether the trace also goes to the session log.
    bool logTrace = true;

    // Makes the steps those of the list file; false, with why (the line named), when it cannot be read or names
    // a task whose plug-in is missing: the steps stay as they were.
    bool OpenListFile(const std::string& path, std::string& error);
    // What reaches the modules installed in the program.
    static ModuleFinder InstalledModules();
    // The error's text from the program's resources and the plug-ins' ("error N" when there is none).
    static std::string ErrorWords(long error);
    // A line of the runner's own in the trace (and the session log).
    void Report(const std::string& line) { TraceLine(line); }
    // "task N (name)": the step (from 0) as a failure names it.
    std::string StepName(size_t n);

protected:
    void TraceLine(const std::string& line) override;
    bool PollStop() override;
    void TargetWindow(void* window) override;
    // Each task's name goes into the trace as it starts.
    void StepStarting(size_t n) override;

private:
    TraceWatcher itsWatcher;
};
