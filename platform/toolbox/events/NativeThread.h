#pragma once

// Starts a detached native thread with a stack of its own.

#include <cstddef>

namespace toolbox {

// Runs body(argument) on a new detached thread whose stack holds at least stackSize bytes; false when the thread
// could not be made.
bool StartNativeThread(std::size_t stackSize, void (*body)(void*), void* argument);

} // namespace toolbox
