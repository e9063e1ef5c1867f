/*
 * Builds the list of images in a LIFF file without loading their pixels. Build walks the block
 * chain and hands each image block to ReadImage, which takes name and type from the layer header
 * and the size from the first bytes of the data. Version 2 and below store pictures, later
 * versions raw pixels, and the two differ in where the size lies and in how an unknown type is
 * treated.
 */
#include "files/LiffIndex.h"

#include "files/LiffBlockChain.h"
#include "files/LiffLayerHeader.h"
#include "foundation/CDataFile.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Files.h"

#include <cstring>

using namespace toolbox;

namespace {

// Width, height, raw size, compressed size, then at least the colour-table size.
constexpr UInt64 kLeastRawImage = kLiffPixelPrefixSize + 4;
// A picture's size word and frame.
constexpr UInt64 kPictureFrameSize = 10;
// The size word and frame, and at least one byte of picture after them.
constexpr UInt64 kLeastPicture = 11;

void Read(CDataFile& file, UInt64 position, UInt8* bytes, size_t count)
{
    file.SetMark((long long)position, fsFromStart);
    file.ReadSome(reinterpret_cast<char*>(bytes), (long long)count);
}

} // namespace

short DepthOfImageTypeCode(UInt32 code)
{
    // Indexed by the type code, so code 5 means 8 bits and code 8 means 32. Depth 0 marks an
    // unknown code.
    static const short depths[] = { 0, 1, 2, 4, 4, 8, 8, 16, 32 };
    if (code < sizeof depths / sizeof depths[0])
        return depths[code];
    return IsDeepImageTypeCode(code) ? short(code) : 0;
}

bool IsGreyImageTypeCode(UInt32 code)
{
    return code == 3 || code == 5 || IsDeepImageTypeCode(code);
}

LiffIndexEntry LiffIndex::ReadImage(CDataFile& file, SInt32 version, UInt64 position, UInt64 pixelOffset, UInt64 length)
{
    UInt8 layer[LiffLayerHeader::kSize];
    // The layer header ends exactly where the block's data begins, so it is found by stepping back
    // from there.
    Read(file, pixelOffset - LiffLayerHeader::kSize, layer, sizeof layer);
    LiffLayerHeader header;
    header.Decode(layer);
    LiffIndexEntry entry;
    entry.blockOffset = position;
    entry.pixelOffset = pixelOffset;
    entry.blockLength = length;
    entry.layerNumber = header.layerNumber;
    std::memcpy(entry.name, header.name, size_t(header.name[0]) + 1);
    entry.typeCode = header.imageTypeCode;
    long width = 0;
    long height = 0;
    if (version > kLiffPictureVersion) {
        if (length < kLeastRawImage)
            FailLiff(kErrLiffBadImageBlock, "an image block is too short for its pixel data");
        UInt8 size[8];
        Read(file, pixelOffset, size, sizeof size);
        width = long(LoadBE32(size));
        height = long(LoadBE32(size + 4));
    } else {
        if (length < kLeastPicture)
            FailLiff(kErrLiffBadImageBlock, "an image block is too short for its picture");
        UInt8 frame[kPictureFrameSize];
        Read(file, pixelOffset, frame, sizeof frame);
        // The frame follows the 2-byte size word as top, left, bottom, right. A left of 10 and a
        // right of 110 give a width of 100.
        width = long(LoadSignedBE16(frame + 8)) - LoadSignedBE16(frame + 4);
        height = long(LoadSignedBE16(frame + 6)) - LoadSignedBE16(frame + 2);
        // A picture with an unknown type code is kept under code 0, whereas a raw image with one
        // fails below.
        if (DepthOfImageTypeCode(entry.typeCode) == 0)
            entry.typeCode = 0;
    }
    // Checked before the narrowing to 16 bits, which would otherwise turn a large size into a
    // wrong one.
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        FailLiff(kErrLiffBadImageBlock, "an image's width or height is out of range");
    entry.width = SInt16(width);
    entry.height = SInt16(height);
    if (version > kLiffPictureVersion && DepthOfImageTypeCode(entry.typeCode) == 0)
        FailLiff(kErrLiffBadImageBlock, "an image block has an unknown image type");
    return entry;
}

void LiffIndex::Build(CDataFile& file, const LiffFileHeader& header)
{
    if (header.version > kLiffPictureVersion)
        QX_ASSERT(header.version == 5);
    entries.clear();
    LiffBlockChain chain(file, header.version);
    UInt64 position = kLiffFirstBlock;
    LiffBlockHeader block;
    // The count is tested first, so blocks after the last announced image are not read. A chain
    // that ends early leaves fewer entries than announced, without an error.
    while (Count() < header.imageCount && chain.ReadAt(position, block)) {
        if (block.IsImageBlock(header.version)) {
            if (header.version > kLiffPictureVersion && block.subID != 0)
                FailLiff(kErrLiffBadImageBlock, "an image block has a sub-id other than 0");
            entries.push_back(
                ReadImage(file, header.version, position, chain.DataOffset(position, block), block.length));
        }
        position = block.next;
    }
}
