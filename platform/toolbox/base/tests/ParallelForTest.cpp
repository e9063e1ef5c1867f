/*
 * Checks that a pool of helper threads splits loops into pieces without losing, repeating or
 * reordering work, and that it costs little while idle. ParallelFor hands each piece to the body
 * as a half-open range and returns once the pieces are done, so the tests can read their counters
 * straight after it. Bodies may run on several threads at once, which is why shared results are
 * atomic or guarded by a mutex. The worker count is a process-wide setting that the test changing
 * it must put back.
 */
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(ParallelForTest, EveryItemIsVisitedOnceWithPiecesOfAtLeastTheGrain)
{
    struct Case {
        long count;
        long grain;
    };
    for (Case c : { Case { 0, 1 }, Case { 1, 1 }, Case { 7, 3 }, Case { 1000, 1 }, Case { 1000, 64 }, Case { 5, 0 } }) {
        std::vector<std::atomic<int>> visits(size_t(c.count));
        std::atomic<long> shortPieces { 0 };
        toolbox::ParallelFor(c.count, c.grain, [&](long begin, long end) {
            // The piece that ends at count takes what is left and may be shorter than the grain:
            // with 7 items and a grain of 3, one piece may hold a single item.
            if (end - begin < c.grain && end != c.count)
                ++shortPieces;
            for (long n = begin; n < end; ++n)
                ++visits[size_t(n)];
        });
        for (long n = 0; n < c.count; ++n)
            EXPECT_EQ(visits[size_t(n)], 1) << "count " << c.count << " item " << n;
        EXPECT_EQ(shortPieces, 0) << "count " << c.count;
    }
}

TEST(ParallelForTest, AFailingPieceIsThrownToTheCallerAndThePoolGoesOn)
{
    EXPECT_THROW(toolbox::ParallelFor(10000, 1,
                     [](long begin, long end) {
                         // However the range is cut, just one piece holds item 5000, so there is
                         // exactly one throw.
                         if (begin <= 5000 && 5000 < end)
                             throw std::runtime_error("piece failed");
                     }),
        std::runtime_error);
    std::atomic<long> sum { 0 };
    // The same pool must still do a full loop after the exception: 0 + 1 + ... + 99 is 4950.
    toolbox::ParallelFor(100, 1, [&](long begin, long end) {
        for (long n = begin; n < end; ++n)
            sum += n;
    });
    EXPECT_EQ(sum, 4950);
}

TEST(ParallelForTest, NestedLoopsAndOneWorkerRunOnTheCallingThread)
{
    std::atomic<long> inner { 0 };
    std::atomic<bool> innerLeftItsThread { false };
    // Each outer piece adds 100, so the total of 800 also requires the eight items to arrive as
    // eight separate pieces.
    toolbox::ParallelFor(8, 1, [&](long, long) {
        auto outerThread = std::this_thread::get_id();
        toolbox::ParallelFor(100, 1, [&](long begin, long end) {
            if (std::this_thread::get_id() != outerThread)
                innerLeftItsThread = true;
            inner += end - begin;
        });
    });
    EXPECT_EQ(inner, 800);
    EXPECT_FALSE(innerLeftItsThread);

    toolbox::SetParallelWorkers(1);
    std::set<std::thread::id> threads;
    // With one worker there should be no contention, but the lock keeps the set intact if the body
    // does run on other threads, so that the test fails cleanly.
    std::mutex lock;
    toolbox::ParallelFor(1000, 1, [&](long, long) {
        std::lock_guard<std::mutex> guard(lock);
        threads.insert(std::this_thread::get_id());
    });
    // Zero does not mean no workers: ParallelWorkers must still report at least one afterwards.
    // Without this call, later loops in the process would stay on a single thread.
    toolbox::SetParallelWorkers(0);
    EXPECT_EQ(threads, std::set<std::thread::id> { std::this_thread::get_id() });
    EXPECT_GE(toolbox::ParallelWorkers(), 1);
}

TEST(ParallelForTest, LoopsFromSeveralThreadsAtOnceAllFinish)
{
    std::atomic<long> total { 0 };
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                toolbox::ParallelFor(64, 1, [&](long begin, long end) { total += end - begin; });
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(total, 4L * 200 * 64);
}

TEST(ParallelForTest, AReductionCombinesEveryPieceInOrder)
{
    using Piece = std::pair<long, long>;
    // An empty loop must return the starting value, 0. Once the fold reaches -1 it stays there,
    // because no piece begins at -1, so one misplaced piece spoils the final answer.
    for (long count : { 0L, 1L, 100L, 9001L })
        for (long grain : { 1L, 7L, 4096L }) {
            // Each answer must start where the pieces combined so far end: any gap, overlap or swap gives -1.
            const long end = toolbox::ParallelReduce(
                count, grain, 0L, [](long begin, long last) { return Piece { begin, last }; },
                [](long sofar, const Piece& piece) { return sofar == piece.first ? piece.second : -1L; });
            EXPECT_EQ(end, count) << "count " << count << " grain " << grain;
        }
}

TEST(ParallelForTest, LoopsFindTheHelpersAwakeOrAsleep)
{
    // Back to back the helpers are still looking for the next loop; after a pause longer than they look, asleep.
    for (int pause : { 0, 0, 3, 0, 5, 0, 0, 3 }) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        std::vector<std::atomic<int>> visits(5000);
        toolbox::ParallelFor(5000, 16, [&](long begin, long end) {
            for (long n = begin; n < end; ++n)
                ++visits[size_t(n)];
        });
        for (size_t n = 0; n < visits.size(); ++n)
            ASSERT_EQ(visits[n], 1) << "after " << pause << " ms, item " << n;
    }
}

// Loops a few milliseconds apart, as between the steps of a document's processing: the helpers sleep between them
// instead of looking for the next one, so the process takes a fraction of one processor.
TEST(ParallelForTest, HelpersSleepBetweenLoopsFarApart)
{
    // This clock adds up the time of every thread in the process, so helpers that spin while
    // waiting show up in it.
    const auto cpuSeconds = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    std::atomic<long> sum { 0 };
    // Pieces long enough for the helpers to wake and take some, spent asleep so that only the pool costs time.
    const auto loop = [&] {
        toolbox::ParallelFor(64, 1, [&](long begin, long end) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            sum += end - begin;
        });
    };
    // The first loop runs before the clocks start, which keeps the cost of getting the pool going
    // out of the measurement. It still adds to sum, hence 51 loops below and not 50.
    loop();
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int step = 0; step < 50; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        loop();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuStart;
    EXPECT_EQ(sum, 51 * 64);
    // The pauses alone take at least 100 ms. A single helper spinning through them would push
    // processor time towards the wall time, well above this limit.
    EXPECT_LT(cpu, 0.4 * wall) << cpu * 1000 << " ms of processor time in " << wall * 1000 << " ms";
}

} // namespace
