/*
 * Moves a layer's pixels between an image in memory and its block in a LIFF file. Writing goes
 * through a LiffPackedImage and reading through a LiffUnpackedImage; both take the place, size and
 * word width of the pixels from RawOf, so the two directions agree on what raw bytes are. File
 * access, table installation and the raising of failures stay on the calling thread, and the batch
 * form of ReadPixels spreads just the preparation of buffers and the decoding over the processors.
 */
#include "files/LiffLayerCodec.h"

#include "files/LiffBlockHeader.h"
#include "files/LiffColourTable.h"
#include "files/LiffPackedImage.h"
#include "files/LiffUnpackedImage.h"
#include "files/MLZOCompressor.h"
#include "files/MLZODecompressor.h"
#include "files/OwnedHandle.h"
#include "foundation/ByteOrder.h"
#include "foundation/CDataFile.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/LargeBuffer.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>

using namespace toolbox;

using RawImage = LiffLayerCodec::RawImage;

namespace {

// The most raw bytes read ahead of decoding at once: enough for every processor to take an image of a large
// document, without holding a huge one's compressed bytes many times over.
constexpr size_t kMostBytesAhead = size_t(1) << 30;

} // namespace

// The pointer returned leads straight into the image's storage, so a caller that follows it keeps
// the image locked meanwhile.
LiffLayerCodec::RawImage LiffLayerCodec::RawOf(CGWorld* image)
{
    // A deep image is stored by its 16-bit samples rather than by the pixels at its base address,
    // so this case must come before the depth is considered.
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(image)) {
        Handle samples = deep->GetPixels();
        QX_ASSERT(samples && *samples);
        return { reinterpret_cast<UInt8*>(*samples), size_t(deep->GetDeepBufSize()), 2 };
    }
    Rect bounds;
    image->GetSize(&bounds);
    short depth = image->GetDepth();
    // Row padding counts as raw bytes: 10 rows of 48 bytes at depth 32 give 480 bytes in words of
    // 4. Depths other than 16 and 32 give 1, which means nothing to swap.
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
    SwapWordsInPlace(data, count, RawOf(image).wordSize);
}

void LiffLayerCodec::SwapWordsInPlace(UInt8* data, size_t count, int wordSize)
{
    // Swapping twice restores the bytes, so one routine serves reading and writing. A trailing
    // part of a word is left as it is.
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
    // The swap works on the copy; the image is asked just for its word size.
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
    LiffUnpackedImage unpacked(file, entry, image);
    unpacked.ReadPacked(file);
    unpacked.InstallTables();
    // The image data file refreshes a deep image's display from its samples once they are all in.
    unpacked.Decode(false);
    // Decode cannot throw, so damage it found surfaces here, on the calling thread.
    unpacked.CheckDecoded();
}

void LiffLayerCodec::ReadPixels(
    CDataFile& file, const std::vector<const LiffIndexEntry*>& entries, const std::vector<CGWorld*>& images)
{
    QX_ASSERT(entries.size() == images.size());
    for (size_t first = 0; first < images.size();) {
        std::vector<std::unique_ptr<LiffUnpackedImage>> batch;
        size_t bytes = 0;
        size_t n = first;
        // A batch ends at one image per worker or at the byte limit, whichever comes first.
        for (; n < images.size() && long(batch.size()) < ParallelWorkers(); ++n) {
            QX_ASSERT(images[n] && entries[n]);
            bytes += size_t(entries[n]->blockLength);
            // The first image is taken whatever its size, or one above the limit could never be
            // read. With two of 600 million bytes each, the second passes the limit, and since n
            // is not advanced it opens the next batch.
            if (!batch.empty() && bytes > kMostBytesAhead)
                break;
            batch.push_back(std::make_unique<LiffUnpackedImage>(file, *entries[n], images[n]));
            // Decoding refreshes deep displays through the look-up table, so the tables go in
            // first.
            batch.back()->InstallTables();
        }
        LiffUnpackedImage::ReadAll(file, batch);
        LiffUnpackedImage::DecodeAll(batch);
        for (const auto& image : batch)
            image->CheckDecoded();
        // The batch goes out of scope here, which unlocks its images and frees their buffers
        // before the next is read.
        first = n;
    }
}
