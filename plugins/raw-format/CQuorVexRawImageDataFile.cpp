/*
 * Reads and writes raw stacks as a big-endian file header followed by one block per image, each a
 * fixed-size header and then its pixels. Loading starts in ReadFileHeader, which checks the count
 * and has IndexFile walk the blocks to fill mBlocks; later reads find their block there by index,
 * in any order. mHeaderInfo caches the header last read, and mHeaderIndex tells whose it is, or -1
 * for none. Saving needs SetImageCount before StartWrite, which writes the count, and then
 * ImageWrite for each layer, whose blocks follow one another at the file mark.
 */
#include "CQuorVexRawImageDataFile.h"

#include "RawFormatTexts.h"

#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSType kFileMagic = 'QXRW';
constexpr OSType kBlockMagic = 'rIMG';
constexpr UInt32 kVersion = 1;
constexpr short kGreyTableID = 40;
constexpr long kMostSide = 32767;
constexpr long kGreyTableMissing = -192;
// Offsets in a block header; those from kInfo on are in its information block.
enum : long { kBlockLength = 4, kWidth = 8, kHeight = 12, kInfo = 16 };
// The name is a length byte followed by its characters. It starts at 16 + 16 = 32 in the block
// header, so the longest, 255 characters, needs kBlockHeaderBytes to be at least 288.
enum : long { kDepth = 0, kSamples = 1, kBytesPerSample = 2, kStamp = 4, kName = 16 };

long BytesPerSample(long depth)
{
    return depth <= 8 ? 1 : depth <= 16 ? 2 : 3;
}

// An image of the depth and table as large as the source, holding the source's picture.
std::unique_ptr<CGWorld> CopyAtDepth(const CGWorld* source, short depth, CTabHandle colours)
{
    Rect bounds;
    source->GetSize(&bounds);
    auto copy = std::make_unique<CGWorld>(&bounds, depth, colours, 0);
    copy->Copy(source, 0);
    return copy;
}

} // namespace

CQuorVexRawImageDataFile::CQuorVexRawImageDataFile(CFileFilter* filter)
    : CRawImageDataFile(filter)
{
}

// ---- Reading ------------------------------------------------------------------------------------------------

long CQuorVexRawImageDataFile::ReadTheFileHeader()
{
    // A file that is too short, or has another mark or version, gives 0 just as an empty stack
    // does, so the caller needs one test for them all.
    if (GetLength() < kFileHeaderBytes)
        return 0;
    UInt8 header[kFileHeaderBytes];
    SetMark(0, fsFromStart);
    ReadSome(reinterpret_cast<char*>(header), kFileHeaderBytes);
    if (toolbox::LoadBE32(header) != kFileMagic || toolbox::LoadBE32(header + 4) != kVersion)
        return 0;
    return long(toolbox::LoadBE32(header + 8));
}

void CQuorVexRawImageDataFile::ReadFileHeader()
{
    mImageCount = ReadTheFileHeader();
    if (mImageCount == 0)
        RawFailure(kErrNoImagesInFile, kNotARawStack);
    // Before anything is made for them, the images must at least have room for their headers.
    if (mImageCount > (GetLength() - kFileHeaderBytes) / kBlockHeaderBytes)
        RawFailure(kErrBadImageBlock, kStackShorterThanCount);
    // Must come before IndexFile, which assigns to mBlocks by index and does not grow it.
    SetOffsetsStoreSize(mImageCount);
    if (!IndexFile())
        RawFailure(kErrBadImageBlock, kBlockPastEnd);
}

void CQuorVexRawImageDataFile::SetOffsetsStoreSize(long count)
{
    mBlocks.assign(size_t(count), Block { 0, 0 });
    mHeaderIndex = -1;
}

bool CQuorVexRawImageDataFile::IndexFile()
{
    const long long length = GetLength();
    long long position = kFileHeaderBytes;
    for (long n = 0; n < mImageCount; ++n) {
        if (length - position < kBlockHeaderBytes)
            RawFailure(kErrBadImageBlock, kStackShorterThanCount);
        SetMark(position, fsFromStart);
        // Cleared before the read, so that one failing partway leaves no index claiming
        // mHeaderInfo.
        mHeaderIndex = -1;
        const long pixelBytes = ReadAnImageHeader(mHeaderInfo);
        mHeaderIndex = int(n);
        mBlocks[size_t(n)] = Block { position, pixelBytes };
        // The stored block length, not the size worked out from the picture, leads to the next
        // block, so spare bytes after the pixels are stepped over.
        position += kBlockHeaderBytes + pixelBytes;
        if (position > length)
            RawFailure(kErrBadImageBlock, kBlockPastEnd);
    }
    return true;
}

// Reads from the current mark, so the caller sets it first, and returns the number of bytes the
// block holds after its header. The fields of info are filled only after the checks have passed.
long CQuorVexRawImageDataFile::ReadAnImageHeader(CFileImageInfo& info)
{
    UInt8 header[kBlockHeaderBytes];
    ReadSome(reinterpret_cast<char*>(header), kBlockHeaderBytes);
    if (toolbox::LoadBE32(header) != kBlockMagic)
        RawFailure(kErrBadImageBlock, kBlockWithoutMark);
    const UInt32 blockLength = toolbox::LoadBE32(header + kBlockLength);
    if (blockLength < UInt32(kBlockHeaderBytes))
        RawFailure(kErrBadImageBlock, kBlockShorterThanHeader);
    const long pixelBytes = long(blockLength) - kBlockHeaderBytes;
    // The sizes are stored in 32 bits, but an image's sides are 16-bit.
    const SInt32 width = toolbox::LoadSignedBE32(header + kWidth);
    const SInt32 height = toolbox::LoadSignedBE32(header + kHeight);
    if (width < 1 || height < 1 || width > kMostSide || height > kMostSide)
        RawFailure(kErrBadImageBlock, kImageSizeOutside);
    const UInt8* block = header + kInfo;
    long depth = SInt8(block[kDepth]);
    if (!IsRowDepth(depth))
        RawFailure(kErrBadImageBlock, kImageDepthUnknown);
    if (ComputePixLineInfo(width, height, depth) * height > pixelBytes)
        RawFailure(kErrBadImageBlock, kBlockShorterThanPixels);
    info.width = width;
    info.height = height;
    info.grey = depth < 24;
    info.depth = depth == 24 ? 32 : depth;
    info.samples = block[kSamples];
    info.name.SetFromPtr(reinterpret_cast<const char*>(block + kName + 1), block[kName]);
    return pixelBytes;
}

const CQuorVexRawImageDataFile::Block& CQuorVexRawImageDataFile::BlockOf(int index) const
{
    QX_ASSERT(index >= 0);
    QX_ASSERT(size_t(index) < mBlocks.size());
    return mBlocks[size_t(index)];
}

bool CQuorVexRawImageDataFile::ValidFile()
{
    return mImageCount != 0;
}

bool CQuorVexRawImageDataFile::StartRead(CLayerManager*)
{
    return true;
}

int CQuorVexRawImageDataFile::GetImageCount()
{
    return int(mImageCount);
}

void CQuorVexRawImageDataFile::GetImageInfo(CFileImageInfo* info, int index)
{
    // The file is read again only when the cached header belongs to another image, so asking twice
    // running for image 2 needs at most one read.
    if (index != mHeaderIndex) {
        SetMark(BlockOf(index).offset, fsFromStart);
        mHeaderIndex = -1;
        ReadAnImageHeader(mHeaderInfo);
        mHeaderIndex = index;
    }
    *info = mHeaderInfo;
}

void CQuorVexRawImageDataFile::ImageRead(CGWorld* image, int index, CFileImageInfo& info)
{
    // The pixels lie past the block header, and the mark must stand there before the base class
    // reads them.
    SetMark(BlockOf(index).offset + kBlockHeaderBytes, fsFromStart);
    CRawImageDataFile::ImageRead(image, index, info);
}

void CQuorVexRawImageDataFile::SetupLayer(CFileImageInfo&, int index, CLayer* layer)
{
    QX_ASSERT(index >= 0);
    QX_ASSERT(index < mImageCount);
    SetMark(BlockOf(index).offset + kTimeStampOffset, fsFromStart);
    UInt8 stamp[8];
    ReadSome(reinterpret_cast<char*>(stamp), sizeof stamp);
    const SInt64 microseconds = SInt64(toolbox::LoadBE64(stamp));
    // A stamp this old counts as none, and the layer keeps the one it has.
    if (microseconds <= kOldestTimeStamp)
        return;
    QX_ASSERT(layer);
    QX_ASSERT(layer->GetTimeStamp());
    layer->GetTimeStamp()->SetMicroseconds(microseconds);
}

// ---- Writing ------------------------------------------------------------------------------------------------

bool CQuorVexRawImageDataFile::SetImageCount(int count)
{
    mImageCount = count;
    return true;
}

// Nothing is kept here: each image's information goes into its block header when ImageWrite runs.
void CQuorVexRawImageDataFile::SetImageInfo(CFileImageInfo*, int)
{
}

bool CQuorVexRawImageDataFile::StartWrite(CLayerManager*)
{
    WriteTheFileHeader(mImageCount);
    return true;
}

void CQuorVexRawImageDataFile::WriteTheFileHeader(long count)
{
    UInt8 header[kFileHeaderBytes];
    toolbox::StoreBE32(header, kFileMagic);
    toolbox::StoreBE32(header + 4, kVersion);
    toolbox::StoreBE32(header + 8, UInt32(count));
    SetMark(0, fsFromStart);
    WriteSome(reinterpret_cast<char*>(header), kFileHeaderBytes);
}

// Returns null when the image can be written as it is. Otherwise it returns a converted copy and
// changes info to match: type 2 becomes 8-bit grey with one sample, type 4 becomes 32-bit with
// three. Types 5 and 8 to 16 pass unchanged; a type outside 1 to 16 fails.
std::unique_ptr<CGWorld> CQuorVexRawImageDataFile::StorableImage(const CGWorld* image, CFileImageInfo& info) const
{
    switch (image->GetQuorvexType()) {
    case 1:
    case 2:
    case 3: {
        CTabHandle grey = GetCTable(kGreyTableID);
        if (!grey)
            Failure(ResError() ? long(ResError()) : kGreyTableMissing, 0);
        std::unique_ptr<CGWorld> copy;
        try {
            copy = CopyAtDepth(image, 8, grey);
        } catch (...) {
            // The table belongs to this method, so it is disposed of here as well as after a
            // successful copy.
            DisposeCTable(grey);
            throw;
        }
        DisposeCTable(grey);
        info.samples = 1;
        info.depth = 8;
        info.grey = true;
        return copy;
    }
    case 4:
    case 6:
    case 7:
        info.samples = 3;
        info.depth = 32;
        info.grey = false;
        return CopyAtDepth(image, 32, nullptr);
    case 5:
    case 8:
        return nullptr;
    default:
        if (image->GetQuorvexType() >= 9 && image->GetQuorvexType() <= 16)
            return nullptr;
        RawFailure(kErrRawWrite, kLayerNotStorable);
    }
}

void CQuorVexRawImageDataFile::ImageWrite(CLayer* layer, int index)
{
    // The block header tells the layer's time stamp: the layer's image comes back through the framework.
    mWrittenLayer = layer;
    // Clears the pointer even when the write throws, so no later write can take its stamp from an
    // old layer.
    ScopeGuard forget([this] { mWrittenLayer = nullptr; });
    CRawImageDataFile::ImageWrite(layer, index);
}

void CQuorVexRawImageDataFile::ImageWrite(CGWorld* image, int index, CFileImageInfo& info)
{
    // Must run first: it may change the depth in info, from which both the row size and the block
    // header are made. The copy stays alive until the base class has written from it.
    std::unique_ptr<CGWorld> copy = StorableImage(image, info);
    CGWorld* written = copy ? copy.get() : image;
    const long pixelBytes = ComputePixLineInfo(info.width, info.height, info.depth) * info.height;
    WriteAnImageHeader(info, pixelBytes, mWrittenLayer);
    CRawImageDataFile::ImageWrite(written, index, info);
}

// Needs the layer for its time stamp, so an image has to be written through the ImageWrite that
// takes a layer and sets mWrittenLayer.
void CQuorVexRawImageDataFile::WriteAnImageHeader(CFileImageInfo& info, long pixelBytes, CLayer* layer)
{
    QX_ASSERT(layer);
    const CLayer& l = *layer;
    QX_ASSERT(l.GetTimeStamp());
    // Zeroed because some bytes are not set below, such as byte 3 of the information block and
    // those after the name.
    UInt8 header[kBlockHeaderBytes] = {};
    toolbox::StoreBE32(header, kBlockMagic);
    toolbox::StoreBE32(header + kBlockLength, UInt32(kBlockHeaderBytes + pixelBytes));
    toolbox::StoreBE32(header + kWidth, UInt32(info.width));
    toolbox::StoreBE32(header + kHeight, UInt32(info.height));
    UInt8* block = header + kInfo;
    block[kDepth] = UInt8(info.depth == 24 ? 32 : info.depth);
    block[kSamples] = UInt8(info.samples);
    block[kBytesPerSample] = UInt8(BytesPerSample(info.depth));
    SInt64 stamp = 0;
    l.GetTimeStamp()->GetMicroseconds(&stamp);
    toolbox::StoreBE64(block + kStamp, UInt64(stamp));
    Str255 name;
    info.name.GetPStr(name);
    // Copies the length byte with the characters, so a name of 6 characters takes 7 bytes.
    std::memcpy(block + kName, name, size_t(name[0]) + 1);
    WriteSome(reinterpret_cast<char*>(header), kBlockHeaderBytes);
}
