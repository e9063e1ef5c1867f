#include "foundation/CBufferedStream.h"

#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

CBufferedStream::CBufferedStream(long size, Boolean checkDuplicates)
    : CStream(checkDuplicates)
    , bufferStart(0)
    , bufferPos(0)
    , bufferSize(SInt32(size))
    , bufferCount(0)
    , buffer(nullptr)
    , dirty(false)
{
}

CBufferedStream::~CBufferedStream()
{
    if (buffer)
        DisposeHandle(buffer);
}

void CBufferedStream::Open(StreamMode newMode)
{
    CStream::Open(newMode);
    if (!buffer) {
        buffer = NewHandleCanFail(bufferSize);
        FailIfNull(buffer);
    }
    bufferPos = 0;
    bufferCount = 0;
    dirty = false;
}

void CBufferedStream::Close()
{
    if (mode >= kStreamWrite)
        Drain();
    CStream::Close();
}

long CBufferedStream::Position() const
{
    return bufferStart + bufferPos;
}

long CBufferedStream::Size() const
{
    return std::max(GetPhysicalSize(), long(bufferStart) + bufferCount);
}

void CBufferedStream::MoveTo(long pos)
{
    if (pos < 0 || pos > Size())
        FailStream(kStreamBadPosition);
    if (pos < bufferStart || pos > bufferStart + bufferCount)
        Bracket(pos);
    bufferPos = SInt32(pos - bufferStart);
}

void CBufferedStream::Truncate(long n)
{
    if (n < 0)
        FailStream(kStreamBadPosition);
    if (Position() > n)
        MoveTo(n);
    bufferCount = SInt32(std::clamp<long>(n - bufferStart, 0, bufferCount));
    SetPhysicalSize(n);
}

void CBufferedStream::PutRaw(const void* p, long n)
{
    const char* from = static_cast<const char*>(p);
    while (n > 0) {
        if (bufferPos >= bufferSize)
            Drain();
        // A buffer that cannot make room (no size, no growth) would otherwise never let the write end.
        if (bufferPos >= bufferSize)
            Failure(paramErr, 0);
        long chunk = std::min<long>(n, bufferSize - bufferPos);
        std::memcpy(*buffer + bufferPos, from, size_t(chunk));
        bufferPos += SInt32(chunk);
        from += chunk;
        n -= chunk;
        dirty = true;
        bufferCount = std::max(bufferCount, bufferPos);
    }
}

void CBufferedStream::GetRaw(void* p, long n)
{
    char* to = static_cast<char*>(p);
    while (n > 0) {
        if (bufferPos >= bufferCount)
            Fill();
        long chunk = std::min<long>(n, bufferCount - bufferPos);
        std::memcpy(to, *buffer + bufferPos, size_t(chunk));
        bufferPos += SInt32(chunk);
        to += chunk;
        n -= chunk;
    }
}

long CBufferedStream::GetThruN(void* p, char delimiter, long max)
{
    char* to = static_cast<char*>(p);
    long placed = 0;
    while (placed < max) {
        if (bufferPos >= bufferCount) {
            if (Position() >= Size()) {
                // The end: a text cut short gets its delimiter all the same.
                if (placed > 0)
                    to[placed++] = delimiter;
                return placed;
            }
            Fill();
        }
        char c = (*buffer)[bufferPos++];
        to[placed++] = c;
        if (c == delimiter)
            break;
    }
    return placed;
}

void CBufferedStream::SetBufferSize(long size)
{
    if (buffer) {
        ResizeHandleCanFail(buffer, size);
        OSErr err = MemError();
        if (err != noErr)
            Failure(err, 0);
    } else {
        buffer = NewHandleCanFail(size);
        if (!buffer)
            Failure(MemError() ? MemError() : -108, 0);
    }
    bufferSize = SInt32(size);
}

void CBufferedStream::Fill()
{
    FailStream(kStreamNoMoreData);
}

void CBufferedStream::Drain()
{
    bufferPos = 0;
}
