#pragma once

// While it lives, the engine's storage refuses every block of at least the given size, as a machine short of
// memory would: the FFT library's allocator, which the engine's storage comes from, is stood in for by one that
// hands everything else on.

#include <cstddef>

class ShortMemory {
public:
    explicit ShortMemory(std::size_t refusedFrom);
    ~ShortMemory();
    ShortMemory(const ShortMemory&) = delete;
    ShortMemory& operator=(const ShortMemory&) = delete;

    // The blocks refused so far.
    static std::size_t Refused();
};
