#include "toolbox/events/Signals.h"

#include "toolbox/events/EventQueue.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<unsigned> gCaughtSignals { 0 };
toolbox::SignalHandler gHandler = nullptr;

void NoteSignal(int signalNumber)
{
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
    unsigned caught = gCaughtSignals.exchange(0);
    for (int signalNumber = 1; caught && signalNumber < 32; ++signalNumber) {
        if (caught & (1u << signalNumber)) {
            caught &= ~(1u << signalNumber);
            if (gHandler)
                gHandler(signalNumber);
        }
    }
}

} // namespace toolbox
