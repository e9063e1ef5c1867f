#pragma once

// Writes big-endian values one after another: appended to a byte vector, or into a buffer of fixed length
// whose end it checks. A write that does not fit writes nothing and fails, and every later write fails too,
// so a writer can write a whole record and test Ok() once.

#include "toolbox/base/MacTypes.h"

#include <cstddef>
#include <vector>

namespace toolbox {

class BigEndianWriter {
public:
    explicit BigEndianWriter(std::vector<UInt8>& out);
    BigEndianWriter(void* buffer, size_t length);

    bool Ok() const { return mOk; }
    // Bytes this writer has written.
    size_t Position() const { return mPosition; }
    // Room for count more bytes at the position (a vector grows to make it), or null (and a failed writer).
    UInt8* Take(size_t count);

    void Bytes(const void* bytes, size_t count);
    void Zeros(size_t count);
    void Byte(UInt8 value);
    void Word(UInt16 value);
    void Long(UInt32 value);
    void WriteRect(const Rect& r);

private:
    std::vector<UInt8>* mVector = nullptr;
    UInt8* mBuffer = nullptr;
    size_t mLength = 0;
    size_t mPosition = 0;
    bool mOk = true;
};

} // namespace toolbox
