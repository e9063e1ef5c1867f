#pragma once

// Large storage given back while other large storage is still in use is kept for the next block of the same
// size: every iteration of the deconvolution frees and makes the same work volumes, and fresh pages from the
// system cost more than the work done on them. Everything kept goes back to the system as soon as no large
// storage is in use, so an idle engine holds nothing.

#include <cstddef>

class XStorageCache {
public:
    // Storage of size bytes with the FFT library's alignment, or null when none can be had. Large storage begins
    // on a 2 MB boundary and is asked of the system on pages of 2 MB.
    static void* Take(std::size_t size);
    static void Give(void* data, std::size_t size) noexcept;

    // The bytes kept for reuse.
    static std::size_t KeptBytes();

    // Storage below this size is never kept.
    static constexpr std::size_t kLargeSize = std::size_t(1) << 20;
    // At most this many pieces are kept.
    static constexpr std::size_t kMaxKept = 8;
};
