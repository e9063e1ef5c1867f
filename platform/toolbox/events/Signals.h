#pragma once

// POSIX signals taken on the main thread: a watched signal only notes itself and wakes the event wait;
// the handler runs from the event loop, where it may do anything the program does (post events, quit).

#include <initializer_list>

namespace toolbox {

using SignalHandler = void (*)(int signalNumber);

// Watches the signals (numbers below 32) with one handler from here on, and unblocks them.
void WatchSignals(std::initializer_list<int> signalNumbers, SignalHandler handler);
// Runs the handler once for each watched signal that came since the last call (WaitNextEvent calls it).
void DispatchCaughtSignals();
// The first watched signal that came, or 0: known at once, also to code that never reaches the event wait.
int FirstCaughtSignal();
// From the first watched signal on, the process has that long to end by itself; then it ends at once with the
// status 128 + the signal's number, wherever it is (the status a shell gives a process a signal ended).
void EndWithinAfterSignal(double seconds);

} // namespace toolbox
