#pragma once

#include "foundation/CChore.h"

class CSessionLog;

// Opens the session log window from idle time once an error has been logged: from the third idle pass of the
// process on, so that errors of the start-up show once the event loop runs. Alert 157 says why the window came
// when tell is set: for errors of the start-up, which nothing else showed; a failure while the program runs comes
// with an alert of its own, and a second one on top would only repeat it; the window then opens behind the one the
// user works in.
class COpenSessionChore : public CChore {
public:
    COpenSessionChore(CSessionLog* log, Boolean tell);
    // Leaves the idle chores (a log that goes away first deletes its chore).
    ~COpenSessionChore() override;

    // Removes itself from the idle chores, shows the log window (with alert 157 when told to) and deletes itself.
    void Perform(SInt32* maxSleep) override;

private:
    CSessionLog* itsLog;
    Boolean itsTell;
};
