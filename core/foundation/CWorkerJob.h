#pragma once

// Work that runs on a native thread of its own while the event loop goes on. Its owner starts it, follows its
// progress from its idle steps and, once it has ended, takes its result on the owner's thread, where a failure
// of the work is raised again. The work touches nothing of the toolbox, the views or the documents; it tells
// its progress and learns of a stop through StopPoint and ReportProgress, which code anywhere below it may call
// (elsewhere they do nothing), so an engine need not know whether it runs in a job.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class CWorkerJob {
public:
    using Work = std::function<void()>;

    CWorkerJob() = default;
    // Asks a running work to stop and waits for it.
    ~CWorkerJob();
    CWorkerJob(const CWorkerJob&) = delete;
    CWorkerJob& operator=(const CWorkerJob&) = delete;

    // Starts the work; a job not yet finished is an assertion failure.
    void Start(Work work);
    // Started and not yet finished.
    bool IsRunning() const { return thread.joinable(); }
    // The work has returned or failed (Finish then does not wait).
    bool HasEnded() const { return ended.load(); }
    // Waits for the end when need be: true when the work ran to its end, false when it gave up because a stop was
    // asked. Any other failure of the work is raised again here. Nothing to finish answers true.
    bool Finish();
    // Asks the work to stop at its next stop point; it may still be running when this returns.
    void RequestStop() { stop.store(true); }
    bool StopRequested() const { return stop.load(); }
    // Waits at most the time for the work to end; answers whether it has.
    bool WaitFor(long milliseconds);
    // The per cent the work told last.
    long GetProgress() const { return progress.load(); }

    // On a job's thread: fails with userCanceledErr once a stop was asked.
    static void StopPoint();
    // On a job's thread: the job's progress in per cent.
    static void ReportProgress(long percent);
    static bool OnWorkerThread();

private:
    void Run(const Work& work);

    std::thread thread;
    std::atomic<bool> stop { false };
    std::atomic<bool> ended { false };
    std::atomic<long> progress { 0 };
    std::exception_ptr failure;
    std::mutex endGuard;
    std::condition_variable endSignal;
};
