#pragma once

// Reads big-endian values from bytes whose length it checks: a read past the end fails and every later
// read fails too, so a parser can read a whole record and test Ok() once.

#include "toolbox/base/MacTypes.h"

#include <cstddef>

namespace toolbox {

class BigEndianReader {
public:
    BigEndianReader(const void* bytes, size_t length);

    bool Ok() const { return mOk; }
    size_t Position() const { return mPosition; }
    size_t Remaining() const { return mOk ? mLength - mPosition : 0; }
    // The bytes at the position, count of them, or null (and a failed reader) when fewer remain.
    const UInt8* Take(size_t count);
    void Skip(size_t count) { Take(count); }
    // Marks the data bad: every later read fails.
    void Fail() { mOk = false; }

    UInt8 Byte();
    UInt16 Word();
    UInt32 Long();
    Rect ReadRect();

private:
    const UInt8* mBytes;
    size_t mLength;
    size_t mPosition = 0;
    bool mOk = true;
};

} // namespace toolbox
