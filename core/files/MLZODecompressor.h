#pragma once

// LZO1X decompression that checks its input and output bounds: damaged input never writes past the output.

#include "toolbox/base/MacTypes.h"

class CDataFile;

// The failure of damaged compressed data, or of data that does not fit the output (bad image data).
enum : OSErr { kErrBadCompressedData = 1014 };

class MLZODecompressor {
public:
    MLZODecompressor();

    // Decompresses into the output, whose capacity is outputSize, setting produced to the decompressed length;
    // false for damaged input or output that would not fit. Touches nothing else, so any thread may call it once
    // the library is initialised.
    static bool Decompress(const void* compressed, unsigned long compressedSize, void* output,
        unsigned long outputSize, unsigned long& produced) noexcept;
    // Decompresses into the output, whose capacity is outputSize; answers the decompressed length. Damaged
    // input or output that would not fit fails kErrBadCompressedData.
    unsigned long DecompressFromMemory(
        const void* compressed, unsigned long compressedSize, void* output, unsigned long outputSize);
    // Reads compressedSize bytes at the file's mark, then decompresses them as DecompressFromMemory.
    unsigned long DecompressFromFile(
        CDataFile& file, unsigned long compressedSize, void* output, unsigned long outputSize);
};
