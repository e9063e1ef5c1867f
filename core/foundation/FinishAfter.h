#pragma once

// Runs a step, then what must follow it whatever the step did: a failure of the step goes on to the caller once
// the rest has run. Closing is its use: devices are released and listeners told even when the settings written
// first could not be saved (a full disk), and the failure is still reported.

#include "toolbox/events/Threads.h"

template <class Step, class Rest> void FinishAfter(Step&& step, Rest&& rest)
{
    try {
        step();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        rest();
        throw;
    }
    rest();
}
