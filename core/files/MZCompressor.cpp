/*
 * Deflates a block of bytes into a handle or onto a data file. Both ways start the stream, feed
 * input until none remains, then flush until a step yields nothing, and end the stream whether or
 * not a step failed. The stream and the work buffer are shared by these steps, so one object
 * handles one compression at a time.
 */
#include "files/MZCompressor.h"

#include "files/OwnedHandle.h"
#include "files/ZlibStream.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <algorithm>
#include <climits>

namespace {

constexpr unsigned long kWorkBufferSize = 65536;

// zlib counts in 32 bits: larger inputs go in pieces.
uInt Piece(unsigned long size)
{
    // With 5,000,000,000 bytes the first step is offered 4,294,967,295 and a later one the rest;
    // callers loop on what was really consumed.
    return uInt(std::min<unsigned long>(size, UINT_MAX));
}

} // namespace

MZCompressor::MZCompressor(long level)
    : workBuffer(nullptr)
    , level(SInt32(level))
{
    // This also nulls stream.state, which the other methods test to learn whether a deflateEnd is
    // due.
    zlib_stream::Clear(stream);
}

MZCompressor::~MZCompressor()
{
    if (stream.state)
        deflateEnd(&stream);
    ReleaseWorkBuffer();
}

void MZCompressor::ReleaseWorkBuffer()
{
    if (workBuffer)
        DisposeHandle(workBuffer);
    workBuffer = nullptr;
}

void MZCompressor::StartCompress()
{
    ReleaseWorkBuffer();
    workBuffer = NewHandleClear(Size(kWorkBufferSize));
    FailIfNull(workBuffer);
    // A stream left from an earlier start must be ended before Clear wipes its state pointer, or
    // zlib's memory for it would leak.
    if (stream.state)
        deflateEnd(&stream);
    zlib_stream::Clear(stream);
    zlib_stream::Check(deflateInit_(&stream, level, zlib_stream::kVersion, int(sizeof(z_stream))));
}

int MZCompressor::Step(int flush)
{
    return zlib_stream::Check(deflate(&stream, flush));
}

void MZCompressor::ContinueCompress(const unsigned char* input, unsigned long inputSize, unsigned char* output,
    unsigned long outputSize, unsigned long& consumed, unsigned long& produced)
{
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = Piece(inputSize);
    stream.next_out = output;
    stream.avail_out = Piece(outputSize);
    // The totals run from the start of the stream, so one step's share is the difference across
    // the call.
    uLong inBefore = stream.total_in;
    uLong outBefore = stream.total_out;
    Step(Z_NO_FLUSH);
    consumed = stream.total_in - inBefore;
    produced = stream.total_out - outBefore;
}

void MZCompressor::FlushCompress(unsigned char* output, unsigned long outputSize, unsigned long& produced)
{
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = output;
    stream.avail_out = Piece(outputSize);
    uLong outBefore = stream.total_out;
    Step(Z_FINISH);
    produced = stream.total_out - outBefore;
}

void MZCompressor::EndCompress()
{
    // deflateEnd nulls stream.state, so calling this again, or destroying the object afterwards,
    // does not end the stream twice.
    if (stream.state)
        deflateEnd(&stream);
    ReleaseWorkBuffer();
}

Handle MZCompressor::CompressToMemory(const void* data, unsigned long size)
{
    // This is only a first estimate: empty input gets 12 bytes, which keepRoom raises to 65,536
    // before the first flush.
    OwnedHandle out(NewHandleClear(Size(double(size) * 1.0001 + 12)));
    FailIfNull(out.get());
    StartCompress();
    try {
        const unsigned char* input = static_cast<const unsigned char*>(data);
        unsigned long remaining = size;
        unsigned long total = 0;
        // Guarantees a full 64 KB of free output before each step. Resizing may move the handle's
        // block, so the steps below dereference out again each time instead of keeping a pointer.
        auto keepRoom = [&] {
            if ((unsigned long)GetHandleSize(out.get()) - total < kWorkBufferSize) {
                SetHandleSize(out.get(), Size(total + kWorkBufferSize));
                FailIfOSErr(MemError());
            }
        };
        while (remaining > 0) {
            keepRoom();
            unsigned long consumed = 0;
            unsigned long produced = 0;
            ContinueCompress(input, remaining, reinterpret_cast<unsigned char*>(*out) + total,
                (unsigned long)GetHandleSize(out.get()) - total, consumed, produced);
            input += consumed;
            remaining -= consumed;
            total += produced;
        }
        // A finished stream answers further Z_FINISH steps with no output, which ends the loop.
        for (;;) {
            keepRoom();
            unsigned long produced = 0;
            FlushCompress(reinterpret_cast<unsigned char*>(*out) + total,
                (unsigned long)GetHandleSize(out.get()) - total, produced);
            total += produced;
            if (produced == 0)
                break;
        }
        SetHandleSize(out.get(), Size(total));
        FailIfOSErr(MemError());
    } catch (...) {
        EndCompress();
        throw;
    }
    EndCompress();
    return out.release();
}

unsigned long MZCompressor::CompressToFile(const void* data, unsigned long size, CDataFile& file)
{
    StartCompress();
    try {
        // This pointer holds as long as the work buffer is neither resized nor released, so
        // EndCompress must come after its last use.
        unsigned char* work = reinterpret_cast<unsigned char*>(*workBuffer);
        const unsigned char* input = static_cast<const unsigned char*>(data);
        unsigned long remaining = size;
        while (remaining > 0) {
            unsigned long consumed = 0;
            unsigned long produced = 0;
            ContinueCompress(input, remaining, work, kWorkBufferSize, consumed, produced);
            QX_ASSERT(consumed <= remaining);
            // Deflate may take input and hold its output back, so produced can be 0 here without
            // meaning the end.
            file.WriteSome(reinterpret_cast<char*>(work), (long long)produced);
            input += consumed;
            remaining -= consumed;
        }
        for (;;) {
            unsigned long produced = 0;
            FlushCompress(work, kWorkBufferSize, produced);
            if (produced == 0)
                break;
            file.WriteSome(reinterpret_cast<char*>(work), (long long)produced);
        }
    } catch (...) {
        EndCompress();
        throw;
    }
    // Covers the output of both loops, since StartCompress reset the counter.
    unsigned long total = stream.total_out;
    EndCompress();
    return total;
}
