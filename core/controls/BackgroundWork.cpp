/*
 * Alternates short waits on a worker job with progress broadcasts, and finishes the job whichever
 * way the waiting ends.
 */
#include "controls/BackgroundWork.h"

#include "controls/CStagedProcess.h"
#include "foundation/CThread.h"

namespace {

constexpr long kSendPeriodMilliseconds = 30;

} // namespace

void RunInBackground(CStagedProcess& progress, const CWorkerJob::Work& work)
{
    if (!CThread::IsMainThread() || CWorkerJob::OnWorkerThread()) {
        work();
        return;
    }
    CWorkerJob job;
    job.Start(work);
    try {
        while (!job.WaitFor(kSendPeriodMilliseconds))
            progress.BroadcastValue();
    } catch (...) {
        // The job must have ended before the rethrow, because unwinding destroys it and may free
        // what the work uses.
        job.RequestStop();
        try {
            job.Finish();
        } catch (...) {
            // The failure that ended the waiting is the one told.
        }
        throw;
    }
    job.Finish();
}
