#include "foundation/CHandleStream.h"

#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

CHandleStream::CHandleStream(Handle h, long size, Boolean checkDuplicates)
    : CBufferedStream(h ? GetHandleSize(h) : 0, checkDuplicates)
    , blockSize(SInt32(size))
{
    buffer = h;
}

CHandleStream::~CHandleStream()
{
    // The handle belongs to the caller.
    buffer = nullptr;
}

void CHandleStream::Open(StreamMode newMode)
{
    if (!buffer)
        bufferSize = blockSize;
    CBufferedStream::Open(newMode);
    bufferSize = SInt32(GetHandleSize(buffer));
    bufferStart = 0;
    bufferCount = SInt32(InitialCount(newMode));
}

long CHandleStream::InitialCount(StreamMode newMode) const
{
    return newMode == kStreamWrite ? 0 : bufferSize;
}

void CHandleStream::Close()
{
    if (mode >= kStreamWrite)
        SetPhysicalSize(Size());
    // Skips the buffered close: draining would grow the handle again.
    CStream::Close();
}

void CHandleStream::Drain()
{
    SetPhysicalSize(long(bufferSize) + blockSize);
}

void CHandleStream::Bracket(long)
{
}

long CHandleStream::GetPhysicalSize() const
{
    return bufferCount;
}

void CHandleStream::SetPhysicalSize(long size)
{
    ResizeHandleCanFail(buffer, size);
    FailIfOSErr(MemError());
    bufferSize = SInt32(size);
    if (bufferCount > bufferSize)
        bufferCount = bufferSize;
}

void CHandleStream::DisposeAll()
{
    if (buffer)
        DisposeHandle(buffer);
    buffer = nullptr;
    delete this;
}

void CHandleStream::SetBlockSize(long size)
{
    blockSize = SInt32(size);
}

Handle CHandleStream::GetStreamHandle()
{
    Close();
    return buffer;
}
