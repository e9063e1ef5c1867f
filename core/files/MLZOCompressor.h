#pragma once

// LZO1X-1 compression of a block of bytes in one piece, into a handle or onto a data file.

#include "toolbox/base/MacTypes.h"

class CDataFile;

class MLZOCompressor {
public:
    // Initialises the LZO library (once per process is enough, but it is cheap).
    MLZOCompressor();

    // The largest output LZO1X-1 can produce from size bytes (the library's documented worst case).
    static unsigned long WorstCaseSize(unsigned long size);

    // The bytes compressed into a new handle of exactly the compressed length, which the caller owns. No
    // memory: failure -108.
    Handle CompressToMemory(const void* data, unsigned long size);
    // The work memory Compress needs.
    static unsigned long WorkSize();
    // Compresses into out (capacity at least WorstCaseSize(size)) with the given work memory; answers the
    // compressed length. Touches nothing else, so any thread may call it once the library is initialised.
    static unsigned long Compress(const void* data, unsigned long size, void* out, void* work) noexcept;
    // Compresses into out, whose capacity must be at least WorstCaseSize(size); answers the compressed length.
    unsigned long CompressInto(const void* data, unsigned long size, void* out);
    // CompressToMemory, then the compressed bytes written at the file's mark; answers their length.
    unsigned long CompressToFile(const void* data, unsigned long size, CDataFile& file);
};
