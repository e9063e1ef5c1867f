#include "foundation/CWorkerJob.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

namespace {

// Work that tells its progress and stops at its stop points until it is let go.
struct Gate {
    std::atomic<bool> open { false };
    std::atomic<bool> entered { false };
    void Pass()
    {
        entered = true;
        while (!open) {
            CWorkerJob::ReportProgress(40);
            CWorkerJob::StopPoint();
            std::this_thread::yield();
        }
    }
};

TEST(WorkerJob, WorkRunsOffTheCallersThreadAndItsEndIsTaken)
{
    CWorkerJob job;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    bool onWorker = false;
    Gate gate;
    job.Start([&] {
        ranOn = std::this_thread::get_id();
        onWorker = CWorkerJob::OnWorkerThread();
        gate.Pass();
    });
    EXPECT_TRUE(job.IsRunning());
    while (!gate.entered || job.GetProgress() != 40)
        std::this_thread::yield();
    EXPECT_FALSE(job.HasEnded());
    gate.open = true;
    EXPECT_TRUE(job.WaitFor(10000));
    EXPECT_TRUE(job.Finish());
    EXPECT_FALSE(job.IsRunning());
    EXPECT_NE(ranOn, caller);
    EXPECT_TRUE(onWorker);
    EXPECT_FALSE(CWorkerJob::OnWorkerThread());
    // Outside a job the stop point and the progress do nothing.
    EXPECT_NO_THROW(CWorkerJob::StopPoint());
    CWorkerJob::ReportProgress(70);
    // A job is used again once finished.
    int runs = 0;
    job.Start([&] { ++runs; });
    EXPECT_TRUE(job.Finish());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(job.GetProgress(), 0);
}

TEST(WorkerJob, AStopEndsTheWorkAtItsNextStopPointAndIsNoFailure)
{
    CWorkerJob job;
    Gate gate;
    bool passed = false;
    job.Start([&] {
        gate.Pass();
        passed = true;
    });
    while (!gate.entered)
        std::this_thread::yield();
    job.RequestStop();
    EXPECT_TRUE(job.StopRequested());
    EXPECT_FALSE(job.Finish());
    EXPECT_FALSE(passed);
    // A new start forgets the stop.
    job.Start([&] { CWorkerJob::StopPoint(); });
    EXPECT_TRUE(job.Finish());
}

TEST(WorkerJob, AFailureOfTheWorkIsRaisedAgainOnTheCallersThread)
{
    CWorkerJob job;
    gLastError = 0;
    job.Start([] { throw CException { paramErr, 7 }; });
    try {
        job.Finish();
        ADD_FAILURE() << "the failure was not raised";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, paramErr);
        EXPECT_EQ(failure.message, 7);
    }
    EXPECT_EQ(gLastError, paramErr);
    job.Start([] { throw std::bad_alloc(); });
    EXPECT_THROW(job.Finish(), std::bad_alloc);
    // A cancel the work raised of itself, without a stop asked, is a failure like any other.
    job.Start([] { throw CException { userCanceledErr, 0 }; });
    EXPECT_THROW(job.Finish(), CException);
    // Nothing started: nothing to take.
    CWorkerJob idle;
    EXPECT_TRUE(idle.Finish());
}

TEST(WorkerJob, GoingAwayStopsTheWorkAndWaitsForIt)
{
    Gate gate;
    std::atomic<bool> left { false };
    {
        CWorkerJob job;
        job.Start([&] {
            try {
                gate.Pass();
            } catch (...) {
                left = true;
                throw;
            }
        });
        while (!gate.entered)
            std::this_thread::yield();
    }
    EXPECT_TRUE(left);
}

} // namespace
