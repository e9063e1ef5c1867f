/*
 * Every write asks Take for room and then fills it, so the choice between growing vector and fixed
 * buffer is made in Take alone.
 */
#include "toolbox/base/BigEndianWriter.h"

#include "toolbox/base/BigEndian.h"

#include <cstring>

namespace toolbox {

BigEndianWriter::BigEndianWriter(std::vector<UInt8>& out)
    : mVector(&out)
{
}

BigEndianWriter::BigEndianWriter(void* buffer, size_t length)
    : mBuffer(static_cast<UInt8*>(buffer))
    , mLength(buffer ? length : 0)
{
}

UInt8* BigEndianWriter::Take(size_t count)
{
    if (!mOk)
        return nullptr;
    if (mVector) {
        size_t end = mVector->size();
        // Growing may move the vector's storage, so a pointer from an earlier Take must not be
        // used after this.
        mVector->resize(end + count);
        mPosition += count;
        return mVector->data() + end;
    }
    if (count > mLength - mPosition) {
        mOk = false;
        return nullptr;
    }
    mPosition += count;
    return mBuffer + mPosition - count;
}

void BigEndianWriter::Bytes(const void* bytes, size_t count)
{
    // A count of zero skips the copy, so bytes may then be null.
    if (UInt8* p = Take(count); p && count)
        std::memcpy(p, bytes, count);
}

void BigEndianWriter::Zeros(size_t count)
{
    if (UInt8* p = Take(count); p && count)
        std::memset(p, 0, count);
}

void BigEndianWriter::Byte(UInt8 value)
{
    if (UInt8* p = Take(1))
        *p = value;
}

void BigEndianWriter::Word(UInt16 value)
{
    if (UInt8* p = Take(2))
        StoreBE16(p, value);
}

void BigEndianWriter::Long(UInt32 value)
{
    if (UInt8* p = Take(4))
        StoreBE32(p, value);
}

void BigEndianWriter::WriteRect(const Rect& r)
{
    // Each coordinate takes its own room: with 6 bytes left, top, left and bottom are written
    // before right fails.
    Word(UInt16(r.top));
    Word(UInt16(r.left));
    Word(UInt16(r.bottom));
    Word(UInt16(r.right));
}

} // namespace toolbox
