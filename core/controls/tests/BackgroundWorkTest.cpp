/*
 * Checks that RunInBackground runs a function on another thread while the calling thread keeps
 * re-sending the progress to its listeners. Stopping goes the other way: an exception raised by a
 * listener makes the work's next StopPoint throw, and the caller of RunInBackground receives the
 * failure. Atomic flags let the work, the test and a timing thread signal to each other.
 */
#include "controls/BackgroundWork.h"
#include "controls/CStagedProcess.h"
#include "foundation/CCollaborator.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Hears the totals the main thread re-sends while the work runs; raises a stop at the count given.
class Listener : public CCollaborator {
public:
    explicit Listener(int stopAt = 0)
        : stopAt(stopAt)
    {
    }
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        if (reason != kStagedProgressValue)
            return;
        heardOn = std::this_thread::get_id();
        // The count is raised before the comparison and so starts at 1: the default stopAt of 0
        // never matches and such a listener never stops the work.
        if (++heard == stopAt)
            Failure(userCanceledErr, 0);
    }
    const int stopAt;
    int heard = 0;
    std::thread::id heardOn;
};

// Work that stops at its stop points until it is let go or stopped.
void WorkUntil(const std::atomic<bool>& done, std::atomic<bool>& stopped)
{
    try {
        while (!done) {
            CWorkerJob::StopPoint();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const CException&) {
        // Notes the stop and throws on, so that the job still ends with the failure and not as if
        // it had finished.
        stopped = true;
        throw;
    }
}

TEST(BackgroundWork, TheMainThreadTellsTheProgressWhileTheWorkRunsOffIt)
{
    CThread::Initialise();
    CStagedProcess progress;
    progress.AddStages(1);
    Listener listener;
    listener.DependUpon(&progress);
    std::atomic<bool> done { false }, stopped { false };
    std::thread::id ranOn;
    RunInBackground(progress, [&] {
        ranOn = std::this_thread::get_id();
        // Released once the main thread has told the progress a few times.
        std::thread([&] {
            // A third thread sets the flag, since the work itself is busy looping until the flag
            // changes.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            done = true;
        }).detach();
        WorkUntil(done, stopped);
    });
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_GE(listener.heard, 2);
    EXPECT_EQ(listener.heardOn, std::this_thread::get_id());
    EXPECT_FALSE(stopped);
}

TEST(BackgroundWork, AStopFromTheProgressStopsTheWorkAndTheWorksFailurePassesOn)
{
    CThread::Initialise();
    CStagedProcess progress;
    progress.AddStages(1);
    Listener listener(2);
    listener.DependUpon(&progress);
    std::atomic<bool> done { false }, stopped { false };
    try {
        // Nothing sets done in this test, so only the listener's stop at its second message can
        // end the loop.
        RunInBackground(progress, [&] { WorkUntil(done, stopped); });
        ADD_FAILURE() << "the stop did not pass on";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, userCanceledErr);
    }
    EXPECT_TRUE(stopped);
    // The listener is already past its count of 2 and raises nothing more, so this exception is
    // the work's own, carried over from its thread.
    EXPECT_THROW(RunInBackground(progress, [] { throw CException { paramErr, 0 }; }), CException);
}

} // namespace
