#pragma once

#include "foundation/CChore.h"

class CSessionLog;

// Opens the session log window from idle time once an error has been logged: from the third idle pass of the
// process on, so that errors of the start-up show once the event loop runs.
class COpenSessionChore : public CChore {
public:
    explicit COpenSessionChore(CSessionLog* log);
    // Leaves the idle chores (a log that goes away first deletes its chore).
    ~COpenSessionChore() override;

    // Removes itself from the idle chores, shows the log window with alert 157 and deletes itself.
    void Perform(SInt32* maxSleep) override;

private:
    CSessionLog* itsLog;
};
