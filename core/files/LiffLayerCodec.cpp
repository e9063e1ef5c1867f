#include "files/LiffLayerCodec.h"

#include "app/FailureReporting.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffColourTable.h"
#include "files/LiffPackedImage.h"
#include "files/MLZOCompressor.h"
#include "files/MLZODecompressor.h"
#include "files/OwnedHandle.h"
#include "foundation/ByteOrder.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/LargeBuffer.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>

using namespace toolbox;

namespace {

constexpr size_t kSizeField = 4;

using RawImage = LiffLayerCodec::RawImage;

LargeBuffer NewBuffer(size_t size)
{
    try {
        return LargeBuffer(size);
    } catch (const std::bad_alloc&) {
        FailIfNull(nullptr);
        throw;
    }
}

void ReadAt(CDataFile& file, UInt64 position, void* bytes, size_t count)
{
    file.SetMark((long long)position, fsFromStart);
    file.ReadSome(static_cast<char*>(bytes), (long long)count);
}

UInt32 ReadSizeAt(CDataFile& file, UInt64 position)
{
    UInt8 bytes[kSizeField];
    ReadAt(file, position, bytes, sizeof bytes);
    return LoadBE32(bytes);
}

} // namespace

LiffLayerCodec::RawImage LiffLayerCodec::RawOf(CGWorld* image)
{
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        Handle samples = deep->GetPixels();
        QX_ASSERT(samples && *samples);
        return { reinterpret_cast<UInt8*>(*samples), size_t(deep->GetDeepBufSize()), 2 };
    }
    Rect bounds;
    image->GetSize(&bounds);
    short depth = image->GetDepth();
    return { reinterpret_cast<UInt8*>(image->GetBaseAddress()),
        size_t(image->GetRowBytes()) * size_t(bounds.bottom - bounds.top), depth == 16 ? 2 : (depth == 32 ? 4 : 1) };
}

CTabHandle LiffLayerCodec::ColoursOf(CGWorld* image)
{
    if (CTabHandle colours = image->GetColours())
        return colours;
    PixMapHandle map = image->GetPixMap(false);
    return map ? (**map).pmTable : nullptr;
}

void LiffLayerCodec::SwapRawInPlace(CGWorld* image, UInt8* data, size_t count)
{
    int wordSize = RawOf(image).wordSize;
    if (wordSize == 2)
        BigEndianInPlace16(reinterpret_cast<UInt16*>(data), count / 2);
    else if (wordSize == 4)
        BigEndianInPlace32(reinterpret_cast<UInt32*>(data), count / 4);
}

void LiffLayerCodec::GetRawBytes(CGWorld* image, std::vector<UInt8>& raw)
{
    CGWLocker locker(image, false);
    RawImage source = RawOf(image);
    raw.assign(source.data, source.data + source.size);
    SwapRawInPlace(image, raw.data(), raw.size());
}

void LiffLayerCodec::WriteImageBlock(CDataFile& file, CLayer& layer, const LiffLayerHeader& header)
{
    CGWorld* image = layer.GetImage();
    QX_ASSERT(image);
    LiffPackedImage packed(image);
    packed.Compress();
    packed.WriteBlock(file, header);
}

void LiffLayerCodec::ReadPixels(CDataFile& file, const LiffIndexEntry& entry, CGWorld* image)
{
    QX_ASSERT(image);
    const UInt64 length = entry.blockLength;
    const UInt64 start = entry.pixelOffset;
    if (length < kLiffPixelPrefixSize + kSizeField)
        FailLiff(kErrLiffBadImageData, "an image block is too short for its pixel data");
    UInt8 prefix[kLiffPixelPrefixSize];
    ReadAt(file, start, prefix, sizeof prefix);
    UInt32 width = LoadBE32(prefix);
    UInt32 height = LoadBE32(prefix + 4);
    UInt64 rawSize = LoadBE32(prefix + 8);
    UInt64 compressed = LoadBE32(prefix + 12);

    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    QX_ASSERT(IsDeepImageTypeCode(entry.typeCode) == (deep != nullptr));
    CGWLocker locker(image, false);
    Rect bounds;
    image->GetSize(&bounds);
    if (width != UInt32(bounds.right - bounds.left) || height != UInt32(bounds.bottom - bounds.top))
        FailLiff(kErrLiffBadImageData, "an image block's size differs from its image's");
    RawImage target = RawOf(image);
    if (rawSize > target.size)
        FailLiff(kErrLiffBadImageData, "an image block's raw size is larger than its image");

    // Every size is checked against the block before anything is read into memory.
    UInt64 used = kLiffPixelPrefixSize;
    if (compressed > length - used - kSizeField)
        FailLiff(kErrLiffBadImageData, "an image's compressed size runs past its block");
    used += compressed;
    UInt64 tableSize = ReadSizeAt(file, start + used);
    used += kSizeField;
    if (tableSize > length - used)
        FailLiff(kErrLiffBadImageData, "an image's colour table runs past its block");
    UInt64 tableAt = start + used;
    used += tableSize;
    UInt64 lutAt = 0;
    if (deep) {
        if (length - used < kSizeField)
            FailLiff(kErrLiffBadImageData, "a deep grey image block has no look-up table");
        UInt64 lutSize = ReadSizeAt(file, start + used);
        used += kSizeField;
        if (lutSize != UInt64(deep->GetLUTSize()))
            FailLiff(kErrLiffBadImageData, "a deep look-up table's size is not that of its image's sample range");
        if (lutSize > length - used)
            FailLiff(kErrLiffBadImageData, "a deep look-up table runs past its block");
        lutAt = start + used;
    }

    LargeBuffer tableBytes = NewBuffer(size_t(tableSize));
    ReadAt(file, tableAt, tableBytes.get(), size_t(tableSize));
    CTabHandle colours = tableSize ? LiffColourTable::Decode(tableBytes.get(), size_t(tableSize)) : nullptr;
    OwnedHandle ownedColours(reinterpret_cast<Handle>(colours));
    OwnedHandle lut;
    if (deep) {
        lut.reset(NewHandle(deep->GetLUTSize()));
        FailIfNull(lut.get());
        HLock(lut.get());
        ReadAt(file, lutAt, *lut, size_t(deep->GetLUTSize()));
        HUnlock(lut.get());
    }

    LargeBuffer packed = NewBuffer(size_t(compressed));
    ReadAt(file, start + kLiffPixelPrefixSize, packed.get(), size_t(compressed));
    MLZODecompressor decompressor;
    size_t produced = decompressor.DecompressFromMemory(packed.get(), compressed, target.data, rawSize);
    if (produced != rawSize)
        FailLiff(kErrLiffBadImageData, "an image's pixels are shorter than its raw size");
    SwapRawInPlace(image, target.data, produced);
    if (colours && (image->GetDepth() <= 8 || deep))
        image->SetColours(colours, false);
    // The image data file refreshes a deep image's display from its samples once they are all in.
    if (deep)
        deep->SetDeepLUT(lut.get());
}
