/*
 * Runs bodies on reusable threads. Run hands the body to a parked Worker or makes a new one; Serve
 * loops on that thread, waiting for a body, running it and parking again. Release lets a body park
 * its thread early, and tAfter then keeps Serve from parking it twice. The park's lock guards the
 * idle list, a Worker's own lock its next body.
 */
#include "toolbox/events/ParkedThreads.h"

#include "toolbox/events/NativeThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <vector>

namespace toolbox {

namespace {

// The most threads kept parked; a thread whose body ends while as many wait ends too.
constexpr std::size_t kMostParked = 4;

// stackSize is the size asked for when the thread was made; anywhere is the affinity it started
// with, restored after a pin. A non-null body means work is waiting.
struct Worker {
    std::size_t stackSize = 0;
    pthread_t thread {};
    cpu_set_t anywhere {};
    std::mutex lock;
    std::condition_variable wake;
    ParkedThreads::Body body = nullptr;
    void* argument = nullptr;
    bool pinned = false;
};

struct Parking {
    std::mutex lock;
    std::vector<Worker*> idle;
};

// Never destroyed: parked threads wait on it to the end of the program.
Parking& ThePark()
{
    static Parking* parking = new Parking;
    return *parking;
}

// Park: Serve tries to park the thread after the body. Parked: Release already did. End: Release
// found the park full, so the thread ends after the body.
enum class After { Park, Parked, End };

thread_local Worker* tWorker = nullptr;
thread_local After tAfter = After::Park;

bool Park(Worker& worker)
{
    std::lock_guard hold(ThePark().lock);
    if (ThePark().idle.size() >= kMostParked)
        return false;
    ThePark().idle.push_back(&worker);
    return true;
}

Worker* TakeParked(std::size_t stackSize)
{
    std::lock_guard hold(ThePark().lock);
    auto& idle = ThePark().idle;
    // The thread parked last is taken first: its stack is the likeliest to be in the caches still.
    auto found = std::find_if(idle.rbegin(), idle.rend(), [&](Worker* w) { return w->stackSize >= stackSize; });
    if (found == idle.rend())
        return nullptr;
    Worker* worker = *found;
    // A reverse iterator's base is one past its element: with A, B, C idle and B found, base
    // points at C, and stepping on first makes it point at B.
    idle.erase(std::next(found).base());
    return worker;
}

void PinToThisProcessor(Worker& worker)
{
    const int processor = sched_getcpu();
    if (processor < 0 || processor >= CPU_SETSIZE)
        return;
    cpu_set_t here;
    CPU_ZERO(&here);
    CPU_SET(processor, &here);
    worker.pinned = pthread_setaffinity_np(worker.thread, sizeof here, &here) == 0;
}

void Serve(void* argument)
{
    auto* worker = static_cast<Worker*>(argument);
    worker->thread = pthread_self();
    if (pthread_getaffinity_np(worker->thread, sizeof worker->anywhere, &worker->anywhere) != 0)
        CPU_ZERO(&worker->anywhere);
    tWorker = worker;
    for (;;) {
        ParkedThreads::Body body;
        void* bodyArgument;
        bool pinned;
        {
            std::unique_lock hold(worker->lock);
            // The body may be set already, for a new thread or for one given its next body after
            // Release; testing before sleeping means no wake-up is lost.
            worker->wake.wait(hold, [&] { return worker->body != nullptr; });
            body = worker->body;
            bodyArgument = worker->argument;
            pinned = worker->pinned;
            worker->body = nullptr;
            worker->pinned = false;
        }
        if (pinned && CPU_COUNT(&worker->anywhere) > 0)
            pthread_setaffinity_np(worker->thread, sizeof worker->anywhere, &worker->anywhere);
        tAfter = After::Park;
        body(bodyArgument);
        // After Parked the worker must not be deleted: it is in the idle list or already taken for
        // its next body.
        if (tAfter == After::End || (tAfter == After::Park && !Park(*worker)))
            break;
    }
    delete worker;
}

} // namespace

bool ParkedThreads::Run(std::size_t stackSize, Body body, void* argument)
{
    if (Worker* worker = TakeParked(stackSize)) {
        std::lock_guard hold(worker->lock);
        // Pinned before the wake-up, so the thread wakes on this processor; Serve widens the
        // affinity again before running the body.
        PinToThisProcessor(*worker);
        worker->body = body;
        worker->argument = argument;
        worker->wake.notify_one();
        return true;
    }
    auto* made = new Worker;
    made->stackSize = stackSize;
    made->body = body;
    made->argument = argument;
    if (!StartNativeThread(stackSize, Serve, made)) {
        delete made;
        return false;
    }
    return true;
}

void ParkedThreads::Release()
{
    if (!tWorker || tAfter != After::Park)
        return;
    tAfter = Park(*tWorker) ? After::Parked : After::End;
}

} // namespace toolbox
