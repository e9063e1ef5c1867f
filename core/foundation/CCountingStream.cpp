#include "foundation/CCountingStream.h"

#include "foundation/FailureReporting.h"

#include <algorithm>

CCountingStream::CCountingStream(Boolean checkDuplicates)
    : CStream(checkDuplicates)
    , count(0)
    , position(0)
{
}

void CCountingStream::Open(StreamMode newMode)
{
    CStream::Open(newMode);
    count = 0;
    position = 0;
}

long CCountingStream::Position() const
{
    return position;
}

long CCountingStream::Size() const
{
    return count;
}

void CCountingStream::MoveTo(long newPosition)
{
    QX_ASSERT(newPosition <= count);
    position = SInt32(newPosition);
}

void CCountingStream::Truncate(long newSize)
{
    QX_ASSERT(newSize <= count);
    count = SInt32(newSize);
    position = std::min(position, count);
}

void CCountingStream::Advance(long n)
{
    position += SInt32(n);
    count = std::max(count, position);
}

void CCountingStream::PutRaw(const void*, long n)
{
    Advance(n);
}

void CCountingStream::GetRaw(void*, long)
{
    FailStream(kStreamNoMoreData);
}

long CCountingStream::GetThruN(void*, char, long)
{
    return 0;
}

void CCountingStream::Put(const void*, long n)
{
    Advance(n);
}

void CCountingStream::Get(void*, long)
{
}
