/*
 * Turns a locked image into the bytes of one image block and writes them. The constructor gathers
 * the raw bytes and tables, Compress fills a private buffer, and WriteBlock puts out the headers,
 * the compressed pixels and the tables, in that order. Compress must come before WriteBlock, which
 * takes a missing result as lack of memory. The image's own pixels are briefly byte-swapped during
 * Compress, so nothing else may use them then.
 */
#include "files/LiffPackedImage.h"

#include "files/LZOLibrary.h"
#include "files/LiffBlockHeader.h"
#include "files/LiffColourTable.h"
#include "files/LiffLayerHeader.h"
#include "files/MLZOCompressor.h"
#include "foundation/ByteOrder.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"

#include <new>

using namespace toolbox;

namespace {

// Each table is preceded by its length as a 32-bit big-endian number.
constexpr size_t kSizeField = 4;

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

// The locker is the first member and so is initialised first: the address RawOf takes is that of
// an image already locked.
LiffPackedImage::LiffPackedImage(CGWorld* image)
    : fLocker(image, false)
    , fImage(image)
    , fRaw(LiffLayerCodec::RawOf(image))
{
    // The block has 32 bits for the raw size, so a larger image is refused before any work is done
    // on it.
    if (fRaw.size > 0xFFFFFFFFUL)
        FailLiff(kErrLiffNothingToSave, "an image is too large for a raw size of 32 bits");
    CTabHandle colours = LiffLayerCodec::ColoursOf(image);
    QX_ASSERT(colours);
    fTable = LiffColourTable::Encode(colours);
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        fDeep = true;
        fLUT = deep->GetDeepLUT();
        QX_ASSERT(!fLUT.empty());
    }
    // Done here, on the calling thread, so the library is ready before Compress runs on several
    // threads.
    InitLZOLibrary();
}

void LiffPackedImage::Compress() noexcept
{
    try {
        // Both buffers are allocated before the pixels are swapped. Running out of memory
        // therefore leaves the image in its own byte order.
        LargeBuffer work(MLZOCompressor::WorkSize());
        // A word size of 1 makes both swaps do nothing, as on a big-endian host.
        fPacked = LargeBuffer(MLZOCompressor::WorstCaseSize(fRaw.size));
        // Words go out big-endian: swapped where they lie for the compression and back afterwards, which
        // costs less than a copy in fresh memory. The image is locked, and nothing else reads it meanwhile.
        const int swapped = kHostIsBigEndian ? 1 : fRaw.wordSize;
        LiffLayerCodec::SwapWordsInPlace(fRaw.data, fRaw.size, swapped);
        fCompressed = MLZOCompressor::Compress(fRaw.data, fRaw.size, fPacked.get(), work.get());
        LiffLayerCodec::SwapWordsInPlace(fRaw.data, fRaw.size, swapped);
        fDone = true;
    } catch (const std::bad_alloc&) {
        // An exception must not leave a noexcept method, so the failure is kept as fDone being
        // false.
        fPacked.reset();
        fDone = false;
    }
}

void LiffPackedImage::CompressAll(const std::vector<std::unique_ptr<LiffPackedImage>>& images)
{
    ParallelFor(long(images.size()), 1, [&](long begin, long end) {
        for (long n = begin; n < end; ++n)
            images[size_t(n)]->Compress();
    });
}

void LiffPackedImage::WriteBlock(CDataFile& file, const LiffLayerHeader& header) const
{
    if (!fDone)
        Failure(memFullErr, 0);
    // The length covers what follows the layer header: the prefix, the pixels, and each table with
    // its size field. With 1000 compressed bytes and a table of 500, that is the prefix plus 1504.
    // It must match the writes below byte for byte, because the next block's position depends on
    // it.
    UInt64 length = kLiffPixelPrefixSize + fCompressed + kSizeField + fTable.size();
    if (fDeep)
        length += kSizeField + fLUT.size();
    LiffBlockHeader block;
    block.tag = kLiffImageTag;
    block.subID = 0;
    block.owner = kLiffRawOwner;
    block.length = length;
    // An absolute file position, worked out while the mark is still at the start of this block.
    block.next = UInt64(file.GetMark()) + LiffBlockHeader::kLargeSize + LiffLayerHeader::kSize + length;
    UInt8 record[LiffBlockHeader::kLargeSize + LiffLayerHeader::kSize + kLiffPixelPrefixSize];
    block.Encode(record, kCurrentLiffVersion);
    header.Encode(record + LiffBlockHeader::kLargeSize);
    UInt8* prefix = record + LiffBlockHeader::kLargeSize + LiffLayerHeader::kSize;
    Rect bounds;
    fImage->GetSize(&bounds);
    StoreBE32(prefix, UInt32(bounds.right - bounds.left));
    StoreBE32(prefix + 4, UInt32(bounds.bottom - bounds.top));
    StoreBE32(prefix + 8, UInt32(fRaw.size));
    StoreBE32(prefix + 12, UInt32(fCompressed));

    // The two headers and the prefix lie next to each other in one record and go out in a single
    // write.
    Write(file, record, sizeof record);
    Write(file, fPacked.get(), fCompressed);
    WriteSize(file, UInt32(fTable.size()));
    Write(file, fTable.data(), fTable.size());
    if (fDeep) {
        WriteSize(file, UInt32(fLUT.size()));
        Write(file, fLUT.data(), fLUT.size());
    }
}
