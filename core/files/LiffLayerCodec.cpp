#include "files/LiffLayerCodec.h"

#include "app/FailureReporting.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffColourTable.h"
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

// Where an image's raw bytes are in memory, how many, and how wide the words that are stored big-endian.
struct RawImage {
    UInt8* data;
    size_t size;
    int wordSize;
};

RawImage RawOf(CGWorld* image)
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

// The table a stored image carries: its own, or for direct pixels the pixel map's.
CTabHandle ColoursOf(CGWorld* image)
{
    if (CTabHandle colours = image->GetColours())
        return colours;
    PixMapHandle map = image->GetPixMap(false);
    return map ? (**map).pmTable : nullptr;
}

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

void Write(CDataFile& file, const void* bytes, size_t count)
{
    if (count)
        file.WriteSome(static_cast<char*>(const_cast<void*>(bytes)), (long long)count);
}

void WriteSize(CDataFile& file, UInt32 size)
{
    UInt8 bytes[kSizeField];
    StoreBE32(bytes, size);
    Write(file, bytes, sizeof bytes);
}

} // namespace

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
    CGWLocker locker(image, false);
    RawImage raw = RawOf(image);
    if (raw.size > 0xFFFFFFFFUL)
        FailLiff(kErrLiffNothingToSave, "an image is too large for a raw size of 32 bits");
    // Words go out big-endian: copied and swapped in one pass; other pixels are compressed where they lie.
    const UInt8* source = raw.data;
    LargeBuffer stored;
    if (raw.wordSize > 1 && !kHostIsBigEndian) {
        stored = NewBuffer(raw.size);
        if (raw.wordSize == 2)
            CopyBigEndian16(
                reinterpret_cast<const UInt16*>(raw.data), reinterpret_cast<UInt16*>(stored.get()), raw.size / 2);
        else
            CopyBigEndian32(
                reinterpret_cast<const UInt32*>(raw.data), reinterpret_cast<UInt32*>(stored.get()), raw.size / 4);
        source = stored.get();
    }
    CTabHandle colours = ColoursOf(image);
    QX_ASSERT(colours);
    std::vector<UInt8> table = LiffColourTable::Encode(colours);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    std::span<const UInt8> lut = deep ? deep->GetDeepLUT() : std::span<const UInt8>();
    if (deep)
        QX_ASSERT(!lut.empty());
    size_t lutSize = lut.size();

    LargeBuffer packed = NewBuffer(MLZOCompressor::WorstCaseSize(raw.size));
    MLZOCompressor compressor;
    size_t compressed = compressor.CompressInto(source, raw.size, packed.get());
    stored.reset();

    UInt64 length = kLiffPixelPrefixSize + compressed + kSizeField + table.size();
    if (deep)
        length += kSizeField + lutSize;
    LiffBlockHeader block;
    block.tag = kLiffImageTag;
    block.subID = 0;
    block.owner = kLiffRawOwner;
    block.length = length;
    block.next = UInt64(file.GetMark()) + LiffBlockHeader::kLargeSize + LiffLayerHeader::kSize + length;
    UInt8 record[LiffBlockHeader::kLargeSize + LiffLayerHeader::kSize + kLiffPixelPrefixSize];
    block.Encode(record, kCurrentLiffVersion);
    header.Encode(record + LiffBlockHeader::kLargeSize);
    UInt8* prefix = record + LiffBlockHeader::kLargeSize + LiffLayerHeader::kSize;
    Rect bounds;
    image->GetSize(&bounds);
    StoreBE32(prefix, UInt32(bounds.right - bounds.left));
    StoreBE32(prefix + 4, UInt32(bounds.bottom - bounds.top));
    StoreBE32(prefix + 8, UInt32(raw.size));
    StoreBE32(prefix + 12, UInt32(compressed));

    Write(file, record, sizeof record);
    Write(file, packed.get(), compressed);
    WriteSize(file, UInt32(table.size()));
    Write(file, table.data(), table.size());
    if (deep) {
        WriteSize(file, UInt32(lutSize));
        Write(file, lut.data(), lutSize);
    }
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
