#pragma once

// A task that is run once when the program ends: made by whoever needs a last word, run (and deleted) by
// CleanUpAtExit, newest first.
class LCleanupTask {
public:
    LCleanupTask();
    virtual ~LCleanupTask();
    LCleanupTask(const LCleanupTask&) = delete;
    LCleanupTask& operator=(const LCleanupTask&) = delete;

    virtual void DoCleanup() = 0;

    // Runs every registered task, newest first, and deletes it; a second call finds none.
    static void CleanUpAtExit();
};
