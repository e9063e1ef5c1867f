#pragma once

// Bounds-checked big-endian reading of picture data, with the records pictures hold. Reading past the end
// answers zeros and marks the reader failed; nothing is ever read outside the bytes given.

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>

namespace toolbox {

class OpcodeReader : public BigEndianReader {
public:
    OpcodeReader(const UInt8* data, size_t size)
        : BigEndianReader(data, size)
    {
    }

    bool Failed() const { return !Ok(); }
    SInt8 SignedByte() { return SInt8(Byte()); }
    SInt16 Short() { return SInt16(Word()); }
    Point ReadPoint();
    RGBColor ReadColor();
    Pattern ReadPattern();
    // Moves to the next even position (from the start of the data).
    void AlignWord();
};

} // namespace toolbox
