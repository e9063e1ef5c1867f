#pragma once

// A long call of the main thread that must not hold the event loop: the work runs on a worker job while the
// main thread re-sends the staged process's total every few hundredths of a second, so that a progress window
// following the process serves its events and hears a Stop meanwhile. On any other thread (a cooperative
// thread yields in its own way) the work runs where it is called.

#include "foundation/CWorkerJob.h"

class CStagedProcess;

// A failure raised by the process's dependants (a Stop: userCanceledErr) asks the work to stop, waits for it
// to end and passes on; the work's own failure is raised again here. The work touches no toolbox state: what
// it reads and writes is locked by the caller before.
void RunInBackground(CStagedProcess& progress, const CWorkerJob::Work& work);
