/*
 * Converts block headers between big-endian bytes and host fields, and tells image blocks from
 * others. The file version picks the layout in each case, so callers must pass the same version
 * throughout and a buffer of at least SizeFor(version) bytes.
 */
#include "files/LiffBlockHeader.h"

#include "toolbox/base/BigEndian.h"

using namespace toolbox;

bool LiffBlockHeader::IsImageBlock(SInt32 version) const
{
    // Tag and owner must both match; the old 'C' tag counts only up to version 2.
    if (version > kLiffPictureVersion)
        return tag == kLiffImageTag && owner == kLiffRawOwner;
    return (tag == kLiffImageTag || tag == kLiffOldImageTag) && owner == kLiffPictureOwner;
}

UInt64 LiffBlockHeader::LeadSize(SInt32 version) const
{
    return IsImageBlock(version) ? UInt64(kLiffLayerHeaderSize) : 0;
}

void LiffBlockHeader::Decode(const UInt8* bytes, SInt32 version)
{
    tag = LoadBE16(bytes);
    subID = LoadBE16(bytes + 2);
    if (version > kLiffPictureVersion) {
        next = LoadBE64(bytes + 4);
        owner = LoadBE32(bytes + 12);
        length = LoadBE64(bytes + 16);
    } else {
        next = LoadBE32(bytes + 4);
        owner = LoadBE32(bytes + 8);
        length = LoadBE32(bytes + 12);
    }
}

void LiffBlockHeader::Encode(UInt8* bytes, SInt32 version) const
{
    StoreBE16(bytes, tag);
    StoreBE16(bytes + 2, subID);
    if (version > kLiffPictureVersion) {
        StoreBE64(bytes + 4, next);
        StoreBE32(bytes + 12, owner);
        StoreBE64(bytes + 16, length);
    } else {
        // The small layout keeps just the low 32 bits of next and length, so both must lie below 4
        // GB.
        StoreBE32(bytes + 4, UInt32(next));
        StoreBE32(bytes + 8, owner);
        StoreBE32(bytes + 12, UInt32(length));
    }
}
