/*
 * Turns bytes into values through Take, which alone checks the length and moves the position; once
 * it fails, the values read are zero.
 */
#include "toolbox/base/BigEndianReader.h"

#include "toolbox/base/BigEndian.h"

namespace toolbox {

BigEndianReader::BigEndianReader(const void* bytes, size_t length)
    : mBytes(static_cast<const UInt8*>(bytes))
    , mLength(bytes ? length : 0)
{
}

const UInt8* BigEndianReader::Take(size_t count)
{
    // The position never passes the length, so this subtraction cannot wrap, while position plus a
    // huge count could.
    if (!mOk || count > mLength - mPosition) {
        mOk = false;
        return nullptr;
    }
    const UInt8* start = mBytes + mPosition;
    mPosition += count;
    return start;
}

UInt8 BigEndianReader::Byte()
{
    const UInt8* p = Take(1);
    return p ? p[0] : 0;
}

UInt16 BigEndianReader::Word()
{
    const UInt8* p = Take(2);
    return p ? LoadBE16(p) : 0;
}

UInt32 BigEndianReader::Long()
{
    // Two separate reads: with only the bytes 12 34 left, the result is 0x12340000 and the reader
    // has failed.
    UInt32 high = Word();
    return (high << 16) | Word();
}

Rect BigEndianReader::ReadRect()
{
    Rect r;
    r.top = SInt16(Word());
    r.left = SInt16(Word());
    r.bottom = SInt16(Word());
    r.right = SInt16(Word());
    return r;
}

} // namespace toolbox
