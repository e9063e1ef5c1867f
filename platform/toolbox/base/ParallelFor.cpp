#include "toolbox/base/ParallelFor.h"

#include "toolbox/base/UsableProcessors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace toolbox {
namespace {

// Pieces per thread: a few more than one, so that a thread slowed by others still finishes with the rest.
constexpr long kPiecesPerThread = 4;

thread_local bool tInsideLoop = false;

struct Loop {
    long count = 0;
    long pieceSize = 0;
    long pieces = 0;
    const std::function<void(long, long)>* work = nullptr;
    std::atomic<long> next { 0 };
    std::atomic<bool> failed { false };
    std::mutex errorLock;
    std::exception_ptr error;

    void Run()
    {
        tInsideLoop = true;
        for (long piece = next++; piece < pieces && !failed; piece = next++) {
            try {
                long begin = piece * pieceSize;
                (*work)(begin, std::min(count, begin + pieceSize));
            } catch (...) {
                std::lock_guard<std::mutex> guard(errorLock);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
        tInsideLoop = false;
    }
};

// Keeps loading value while it equals old until the deadline, and answers the last value loaded. The loop has no
// pause instruction: a virtual machine takes a run of them for a processor waiting on a lock another has been
// stopped holding, and hands the processor back to the host for milliseconds.
template <class Value>
Value SpinWhile(const std::atomic<Value>& value, Value old, std::chrono::steady_clock::time_point deadline)
{
    constexpr int kLoadsBetweenClocks = 256;
    for (;;) {
        for (int load = 0; load < kLoadsBetweenClocks; ++load)
            if (const Value now = value.load(std::memory_order_acquire); now != old)
                return now;
        if (std::chrono::steady_clock::now() >= deadline)
            return old;
    }
}

// The longest a helper looks for the next loop after its last one, and a caller for its helpers' end, before they
// sleep: on a virtual machine a thread woken from sleep may start 0.1 to 2 ms later, and every wake-up costs its
// waker tens of microseconds, against a small loop's fraction of a millisecond.
constexpr std::chrono::microseconds kHelperSpin { 1000 };
constexpr std::chrono::microseconds kCallerSpin { 1000 };

// How long a helper looks for the next loop, given the time between the last two: where loops come back to back it
// looks a little longer than that time, and at least kBurstSpin, for a caller's work between the loops of one job
// (a resize makes its tables in a few short loops, then works out its bands before the long one) is uneven: looking
// only as long as the last gap put the helpers to sleep just before the loop that needed them. Where loops come
// further apart than it would look, it sleeps at once, so that threads between loops cost the processors nothing.
std::chrono::nanoseconds HelperSpin(std::chrono::nanoseconds gap)
{
    constexpr std::chrono::microseconds kMargin { 20 };
    constexpr std::chrono::microseconds kBurstSpin { 200 };
    if (gap > kHelperSpin / 2)
        return {};
    return std::clamp<std::chrono::nanoseconds>(2 * gap + kMargin, kBurstSpin, kHelperSpin);
}

class WorkerPool {
public:
    ~WorkerPool()
    {
        mTickets.store(kQuit);
        mTickets.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    // Runs the loop on the caller and up to helpers of the pool's threads. One caller at a time.
    void Run(Loop& loop, int helpers)
    {
        // Where the system gives no more threads, the loop runs on those there are (at worst the caller alone).
        try {
            while (int(mThreads.size()) < helpers)
                mThreads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            helpers = int(mThreads.size());
        }
        const auto start = std::chrono::steady_clock::now();
        mGap.store((start - mLastEnd).count(), std::memory_order_relaxed);
        mLoop.store(&loop, std::memory_order_relaxed);
        mLoopTickets.store(helpers, std::memory_order_relaxed);
        mFinished.store(0, std::memory_order_relaxed);
        // A helper takes one of the loop's tickets; the loop is published with them.
        mTickets.store(helpers, std::memory_order_seq_cst);
        // A thread that finds every ticket there wakes the sleeping ones, so that the caller starts on its own share
        // at once instead of first waking them, which on a virtual machine costs tens of microseconds each. Where
        // none is looking for a loop, the caller wakes one.
        if (mSleeping.load(std::memory_order_seq_cst) == int(mThreads.size()))
            Wake(1);
        loop.Run();
        // Helpers that never took a ticket are not waited for; those that took one are.
        const int taken = helpers - mTickets.exchange(0, std::memory_order_acq_rel);
        const auto deadline = std::chrono::steady_clock::now() + kCallerSpin;
        for (int finished = mFinished.load(std::memory_order_acquire); finished != taken;) {
            finished = SpinWhile(mFinished, finished, deadline);
            if (finished != taken && std::chrono::steady_clock::now() >= deadline) {
                mFinished.wait(finished, std::memory_order_acquire);
                finished = mFinished.load(std::memory_order_acquire);
            }
        }
        mLastEnd = std::chrono::steady_clock::now();
    }

    std::mutex& CallerLock() { return mCallerLock; }

private:
    static constexpr int kQuit = -1;

    // Wakes sleeping threads for up to tickets of the loop's tickets.
    void Wake(int tickets)
    {
        const int sleeping = mSleeping.load(std::memory_order_seq_cst);
        if (tickets <= 0 || sleeping == 0)
            return;
        if (tickets >= sleeping) {
            mTickets.notify_all();
            return;
        }
        for (int wake = 0; wake < tickets; ++wake)
            mTickets.notify_one();
    }

    // The tickets left once some are there: after the helper's spin, or else after its sleep.
    int AwaitTickets()
    {
        const std::chrono::nanoseconds spin
            = HelperSpin(std::chrono::nanoseconds(mGap.load(std::memory_order_relaxed)));
        if (spin.count() > 0)
            if (const int tickets = SpinWhile(mTickets, 0, std::chrono::steady_clock::now() + spin); tickets != 0)
                return tickets;
        // Counted as sleeping before it looks for the last time, so that a caller storing tickets either sees it
        // and wakes it or is seen by its wait (both sequentially consistent).
        mSleeping.fetch_add(1, std::memory_order_seq_cst);
        mTickets.wait(0, std::memory_order_seq_cst);
        mSleeping.fetch_sub(1, std::memory_order_seq_cst);
        return mTickets.load(std::memory_order_acquire);
    }

    void Serve()
    {
        for (int tickets = 0;;) {
            if (tickets == 0)
                tickets = AwaitTickets();
            if (tickets == kQuit)
                return;
            if (tickets == 0)
                continue;
            // Before it takes a ticket, so that the waking holds up no loop.
            if (tickets == mLoopTickets.load(std::memory_order_relaxed))
                Wake(tickets);
            if (!mTickets.compare_exchange_weak(tickets, tickets - 1, std::memory_order_acq_rel))
                continue; // tickets now holds what another thread left
            // The ticket holds the loop in place: its caller waits for this thread before it returns.
            mLoop.load(std::memory_order_relaxed)->Run();
            mFinished.fetch_add(1, std::memory_order_acq_rel);
            mFinished.notify_one();
            tickets = 0;
        }
    }

    std::mutex mCallerLock;
    std::vector<std::thread> mThreads;
    std::atomic<Loop*> mLoop { nullptr };
    std::atomic<int> mTickets { 0 };
    // The tickets a loop starts with.
    std::atomic<int> mLoopTickets { 0 };
    std::atomic<int> mFinished { 0 };
    std::atomic<int> mSleeping { 0 };
    // When the last loop's caller had seen its helpers end (the caller's alone), and the nanoseconds from then to the
    // start of the loop after it.
    std::chrono::steady_clock::time_point mLastEnd {};
    std::atomic<long long> mGap { 0 };
};

WorkerPool& Pool()
{
    static WorkerPool pool;
    return pool;
}

std::atomic<int> gWorkers { 0 };

void RunHere(long count, const std::function<void(long, long)>& work)
{
    if (count > 0)
        work(0, count);
}

} // namespace

int ParallelWorkers()
{
    int set = gWorkers;
    if (set > 0)
        return set;
    // Asked once, before the first loop: the pool's threads are made on the processors the process may use then.
    static const int processors = UsableProcessors();
    return processors;
}

void SetParallelWorkers(int count)
{
    gWorkers = std::max(0, count);
}

void ParallelFor(long count, long grain, const std::function<void(long begin, long end)>& work)
{
    grain = std::max(1L, grain);
    long threads = std::min<long>(ParallelWorkers(), (count + grain - 1) / grain);
    if (threads <= 1 || tInsideLoop)
        return RunHere(count, work);
    std::unique_lock<std::mutex> caller(Pool().CallerLock(), std::try_to_lock);
    if (!caller.owns_lock())
        return RunHere(count, work);
    Loop loop;
    loop.count = count;
    loop.pieces = std::min((count + grain - 1) / grain, threads * kPiecesPerThread);
    loop.pieceSize = std::max(grain, (count + loop.pieces - 1) / loop.pieces);
    loop.pieces = (count + loop.pieceSize - 1) / loop.pieceSize;
    loop.work = &work;
    Pool().Run(loop, int(threads - 1));
    if (loop.error)
        std::rethrow_exception(loop.error);
}

} // namespace toolbox
