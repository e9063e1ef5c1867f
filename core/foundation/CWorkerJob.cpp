/*
 * Runs a function on its own thread and carries its progress, its end and its failure back to the
 * owner. Atomics carry the stop request and the progress, a thread-local pointer lets the static
 * methods find the job they run under, and an exception is kept until Finish. Finish has to be
 * called before another Start, even when the work has already ended, because the thread stays
 * joinable until then.
 */
#include "foundation/CWorkerJob.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <chrono>
#include <utility>

namespace {

thread_local CWorkerJob* tCurrentJob = nullptr;

bool IsStop(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CException& e) {
        return e.error == userCanceledErr;
    } catch (...) {
        return false;
    }
}

} // namespace

CWorkerJob::~CWorkerJob()
{
    RequestStop();
    // Destroying a std::thread that is still joinable would terminate the program.
    if (thread.joinable())
        thread.join();
}

void CWorkerJob::Start(Work work)
{
    const bool idle = !IsRunning();
    QX_ASSERT(idle);
    // Reset before the thread exists, so that nothing the new work reports is overwritten.
    stop.store(false);
    ended.store(false);
    progress.store(0);
    failure = nullptr;
    thread = std::thread([this, work = std::move(work)] { Run(work); });
}

void CWorkerJob::Run(const Work& work)
{
    tCurrentJob = this;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    tCurrentJob = nullptr;
    // Setting ended under the mutex keeps WaitFor from missing the signal between its test and its
    // sleep.
    std::lock_guard<std::mutex> hold(endGuard);
    ended.store(true);
    endSignal.notify_all();
}

bool CWorkerJob::WaitFor(long milliseconds)
{
    std::unique_lock<std::mutex> hold(endGuard);
    return endSignal.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return ended.load(); });
}

bool CWorkerJob::Finish()
{
    if (!thread.joinable())
        return true;
    // Once joined, the worker no longer writes failure, so it is read without a lock.
    thread.join();
    std::exception_ptr failed = std::exchange(failure, nullptr);
    if (!failed)
        return true;
    // A cancellation that came without a stop request is raised again like other failures.
    if (stop.load() && IsStop(failed))
        return false;
    try {
        std::rethrow_exception(failed);
    } catch (const CException& e) {
        // Raised again here, so that the failure globals tell of it on this thread.
        Failure(e.error, e.message);
    }
    return true;
}

void CWorkerJob::StopPoint()
{
    // Thrown as a plain record: Failure would write the failure globals that belong to the main thread.
    if (tCurrentJob && tCurrentJob->stop.load())
        throw CException { userCanceledErr, 0 };
}

void CWorkerJob::ReportProgress(long percent)
{
    if (tCurrentJob)
        tCurrentJob->progress.store(percent);
}

bool CWorkerJob::OnWorkerThread()
{
    return tCurrentJob != nullptr;
}
