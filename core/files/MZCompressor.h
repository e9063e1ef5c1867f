#pragma once

// zlib deflate behind handles and data files: in one call, or step by step as a stream.

#include "toolbox/base/MacTypes.h"

#include <zlib.h>

class CDataFile;

class MZCompressor {
public:
    explicit MZCompressor(long level);
    ~MZCompressor();
    MZCompressor(const MZCompressor&) = delete;
    MZCompressor& operator=(const MZCompressor&) = delete;

    // (Re)allocates the 64 KB work buffer and starts deflate at the level.
    void StartCompress();
    // One deflate step without flushing; consumed and produced answer what it took and gave.
    void ContinueCompress(const unsigned char* input, unsigned long inputSize, unsigned char* output,
        unsigned long outputSize, unsigned long& consumed, unsigned long& produced);
    // One deflate step that finishes the stream, with no further input; produced answers what it gave.
    void FlushCompress(unsigned char* output, unsigned long outputSize, unsigned long& produced);
    // Ends deflate and releases the work buffer.
    void EndCompress();

    // The compressed bytes in a new handle of exactly their length, which the caller owns.
    Handle CompressToMemory(const void* data, unsigned long size);
    // Compresses through the work buffer onto the file at its mark; answers the compressed length.
    unsigned long CompressToFile(const void* data, unsigned long size, CDataFile& file);

private:
    // One deflate step with the flush mode; fails on a zlib error.
    int Step(int flush);
    void ReleaseWorkBuffer();

    Handle workBuffer;
    z_stream stream;
    SInt32 level;
};
