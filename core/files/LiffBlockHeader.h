#pragma once

// The header of one block of a LIFF file, in host order: 24 bytes from version 3 on (64-bit next and length),
// 16 bytes in version 2 and below.

#include "files/LiffFormat.h"

#include <cstddef>

struct LiffBlockHeader {
    static constexpr size_t kLargeSize = 24;
    static constexpr size_t kSmallSize = 16;
    static constexpr size_t kMostSize = kLargeSize;

    UInt16 tag = 0;
    UInt16 subID = 0;
    UInt64 next = 0;
    OSType owner = 0;
    UInt64 length = 0;

    static size_t SizeFor(SInt32 version) { return version > kLiffPictureVersion ? kLargeSize : kSmallSize; }
    // Whether the block holds a layer in a file of the version ('D' with raw pixels from version 3 on; 'C' or 'D'
    // with a picture before).
    bool IsImageBlock(SInt32 version) const;
    // The bytes between the header and the block's data: the layer header of an image block.
    UInt64 LeadSize(SInt32 version) const;

    void Decode(const UInt8* bytes, SInt32 version);
    void Encode(UInt8* bytes, SInt32 version) const;
};
