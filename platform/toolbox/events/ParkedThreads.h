#pragma once

// Native threads that stay after the body they ran, parked for the next one: starting a body on a parked thread
// costs a wake-up instead of making a thread (and, when that thread ends, unmapping its stack, which on a virtual
// machine waits for every processor the process ran on). A parked thread's body starts on the processor of the
// thread that starts it, which is running, rather than on an idle one that the host of a virtual machine may be
// slow to wake; once the body runs it may move to any processor.

#include <cstddef>

namespace toolbox {

class ParkedThreads {
public:
    using Body = void (*)(void*);

    // Runs body(argument) on a parked thread whose stack holds at least stackSize bytes, else on a new thread;
    // false when no thread could be made.
    static bool Run(std::size_t stackSize, Body body, void* argument);
    // From inside a body: the thread may be given its next body from now on, which starts once this one has
    // returned.
    static void Release();
};

} // namespace toolbox
