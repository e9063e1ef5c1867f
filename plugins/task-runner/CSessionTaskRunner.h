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
    // Failures of the runner's own, whose texts are its 'Estr' resources.
    enum : short { kErrSubListRefused = 29025 };
    // No task list is longer.
    enum : long { kLongestList = 1 << 20 };

    CSessionTaskRunner();
    using TraceWatcher = std::function<void(const std::string& line)>;
    void SetWatcher(TraceWatcher watcher) { itsWatcher = std::move(watcher); }
    // Whether the trace also goes to the session log.
    bool logTrace = true;

    // Makes the steps those of the list file; false, with why (the line named), when it cannot be read or names
    // a task whose plug-in is missing: the steps stay as they were.
    bool OpenListFile(const std::string& path, std::string& error);
    // The list the file holds; false, with why, for anything but a plain file of at most kLongestList bytes
    // holding a whole list (a FIFO, a device or a folder is refused at once, never read).
    static bool ReadList(const std::string& path, CTaskList& list, std::string& error);
    // Whether the path names a plain file (links followed); why not when it does not.
    static bool IsPlainFile(const std::string& path, std::string& why);
    // What reaches the modules installed in the program.
    static ModuleFinder InstalledModules();
    // The error's text from the program's resources and the plug-ins' ("error N" when there is none).
    static std::string ErrorWords(long error);
    // Why the last step failed with the status, in words: its parameter's problem, else the error's text.
    std::string FailureWords(long status) const { return StepProblem().empty() ? ErrorWords(status) : StepProblem(); }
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
    // The list file the task names, read as any list is, played as a sub-sequence of the running step.
    short RunSubroutine(const FSSpec& file) override;

private:
    TraceWatcher itsWatcher;
};
