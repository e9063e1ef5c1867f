/*
 * Wraps pthread_create: StartNativeThread packs the body and its argument into a heap Start, which
 * Run copies and frees on the new thread before calling the body.
 */
#include "toolbox/events/NativeThread.h"

#include <algorithm>
#include <climits>
#include <pthread.h>
#include <unistd.h>

namespace toolbox {

namespace {

struct Start {
    void (*body)(void*);
    void* argument;
};

void* Run(void* start)
{
    Start copy = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    copy.body(copy.argument);
    return nullptr;
}

// With 4096-byte pages 300000 becomes 303104, that is 74 pages; sizes below PTHREAD_STACK_MIN are
// raised to it first.
std::size_t PageRounded(std::size_t size)
{
    long page = sysconf(_SC_PAGESIZE);
    std::size_t unit = page > 0 ? std::size_t(page) : 4096;
    return (std::max<std::size_t>(size, PTHREAD_STACK_MIN) + unit - 1) / unit * unit;
}

} // namespace

bool StartNativeThread(std::size_t stackSize, void (*body)(void*), void* argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, PageRounded(stackSize));
    auto* start = new Start { body, argument };
    pthread_t thread;
    int result = pthread_create(&thread, &attributes, Run, start);
    pthread_attr_destroy(&attributes);
    // Run did not begin, so the Start is still owned here.
    if (result != 0)
        delete start;
    return result == 0;
}

} // namespace toolbox
