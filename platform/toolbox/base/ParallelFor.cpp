#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

class WorkerPool {
public:
    ~WorkerPool()
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mQuitting = true;
        }
        mWake.notify_all();
        for (std::thread& thread : mThreads)
            thread.join();
    }

    // Runs the loop on the caller and up to helpers of the pool's threads.
    void Run(Loop& loop, int helpers)
    {
        std::unique_lock<std::mutex> guard(mLock);
        // Where the system gives no more threads, the loop runs on those there are (at worst the caller alone).
        try {
            while (int(mThreads.size()) < helpers)
                mThreads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            helpers = int(mThreads.size());
        }
        mLoop = &loop;
        mWanted = helpers;
        mBusy = 0;
        ++mGeneration;
        guard.unlock();
        // One wake-up a helper wanted: waking every thread of the pool costs each of them a trip through the
        // scheduler, which on a virtual machine is dearer than a small loop's work.
        for (int helper = 0; helper < helpers; ++helper)
            mWake.notify_one();
        loop.Run();
        guard.lock();
        // Helpers that never woke up for this loop are not waited for; those that took it are.
        mWanted = 0;
        mDone.wait(guard, [this] { return mBusy == 0; });
        mLoop = nullptr;
    }

    std::mutex& CallerLock() { return mCallerLock; }

private:
    void Serve()
    {
        unsigned long seen = 0;
        std::unique_lock<std::mutex> guard(mLock);
        for (;;) {
            mWake.wait(guard, [&] { return mQuitting || (mGeneration != seen && mWanted > 0); });
            if (mQuitting)
                return;
            seen = mGeneration;
            --mWanted;
            ++mBusy;
            Loop* loop = mLoop;
            guard.unlock();
            loop->Run();
            guard.lock();
            if (--mBusy == 0)
                mDone.notify_all();
        }
    }

    std::mutex mCallerLock;
    std::mutex mLock;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::vector<std::thread> mThreads;
    Loop* mLoop = nullptr;
    unsigned long mGeneration = 0;
    int mWanted = 0;
    int mBusy = 0;
    bool mQuitting = false;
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
    // The system is asked once: the answer does not change while we run, and asking costs a system call.
    static const int processors = int(std::max(1U, std::thread::hardware_concurrency()));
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
