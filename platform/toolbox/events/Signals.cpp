/*
 * Turns POSIX signals into work for the event loop. The handler that WatchSignals installs notes
 * the first number, sets one bit per signal and wakes the shared event queue;
 * DispatchCaughtSignals later takes those bits and calls the registered function on its own
 * caller's stack. EndWithinAfterSignal adds a detached thread that waits on a semaphore for the
 * first signal.
 */
#include "toolbox/events/Signals.h"

#include "toolbox/events/EventQueue.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<unsigned> gCaughtSignals { 0 };
toolbox::SignalHandler gHandler = nullptr;
std::atomic<int> gFirstSignal { 0 };
// Posted by the first signal when the process must end within a time; sem_post may be called in a handler.
sem_t gDeadlineStart;
std::atomic<bool> gDeadlineSet { false };

void NoteSignal(int signalNumber)
{
    int none = 0;
    if (gFirstSignal.compare_exchange_strong(none, signalNumber) && gDeadlineSet.load())
        sem_post(&gDeadlineStart);
    // Bit n stands for signal n, so 15 sets 0x8000. A signal that comes twice before a dispatch
    // leaves one bit. The bit is set before the wake so that the woken loop finds it.
    gCaughtSignals.fetch_or(1u << signalNumber);
    toolbox::EventQueue::Shared().WakeFromSignal();
}

} // namespace

namespace toolbox {

void WatchSignals(std::initializer_list<int> signalNumbers, SignalHandler handler)
{
    static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler may only touch lock-free state");
    EventQueue::Shared(); // made now, never inside a handler
    gHandler = handler;
    sigset_t watched;
    sigemptyset(&watched);
    for (int signalNumber : signalNumbers) {
        // Numbers outside 1 to 31 have no usable bit in the 32-bit mask and are passed over
        // silently.
        if (signalNumber <= 0 || signalNumber >= 32)
            continue;
        struct sigaction action = {};
        action.sa_handler = NoteSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
        sigaddset(&watched, signalNumber);
    }
    // Whoever started the program may have blocked them until it could take them.
    sigprocmask(SIG_UNBLOCK, &watched, nullptr);
}

void DispatchCaughtSignals()
{
    // Taking and clearing the bits in one step leaves a signal that arrives during the loop for
    // the next call.
    unsigned caught = gCaughtSignals.exchange(0);
    for (int signalNumber = 1; caught && signalNumber < 32; ++signalNumber) {
        if (caught & (1u << signalNumber)) {
            caught &= ~(1u << signalNumber);
            if (gHandler)
                gHandler(signalNumber);
        }
    }
}

int FirstCaughtSignal()
{
    return gFirstSignal.load();
}

void EndWithinAfterSignal(double seconds)
{
    if (gDeadlineSet.exchange(true))
        return;
    sem_init(&gDeadlineStart, 0, 0);
    std::thread([seconds] {
        // sem_wait also returns when a signal interrupts it, so a failed wait is tried again.
        while (sem_wait(&gDeadlineStart) != 0) { }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // _exit runs no destructors or atexit functions, so nothing there can hold up the end;
        // signal 15 gives status 143.
        _exit(128 + gFirstSignal.load());
    }).detach();
}

} // namespace toolbox
