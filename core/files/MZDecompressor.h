#pragma once

// zlib inflate behind handles and data files: in one call, or step by step as a stream.

#include "toolbox/base/MacTypes.h"

#include <zlib.h>

class CDataFile;

enum : unsigned long { kDecompressBufferIncrement = 65536 };

class MZDecompressor {
public:
    MZDecompressor();
    virtual ~MZDecompressor();
    MZDecompressor(const MZDecompressor&) = delete;
    MZDecompressor& operator=(const MZDecompressor&) = delete;

    void StartDecompress();
    void EndDecompress();
    // One inflate step without flushing: output advances by what was produced and outputSpace is left
    // holding the space that remains (also the answer). Damaged data fails.
    unsigned long ContinueDecompress(
        const unsigned char* input, unsigned long inputSize, unsigned char*& output, unsigned long& outputSpace);

    // Inflates the whole input into the output, which must then be exactly full (else an assertion fails).
    void DecompressFromMemory(
        const void* compressed, unsigned long compressedSize, void* output, unsigned long outputSize);
    // Reads compressedSize bytes at the file's mark through a buffer of at most 64 KB and inflates them into
    // the output, which must then be exactly full.
    void DecompressFromFile(CDataFile& file, unsigned long compressedSize, void* output, unsigned long outputSize);

private:
    z_stream stream;
    bool started = false;
};
